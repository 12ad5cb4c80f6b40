#pragma once
// The dialogs of DialogHost shown with Qt's own dialogs.

#include "client/window/Dialogs.hpp"

#include "platform/QtMessageHost.hpp"

namespace client {

class QtDialogHost final : public DialogHost, public platform::QtMessageHost {
public:
    QString fileDialog(QWidget* owner, const FileDialogRequest& request) override;
    std::optional<ColorRef> colorDialog(QWidget* owner, const ColorDialogRequest& request) override;
    std::optional<FontDialogResult> fontDialog(QWidget* owner, const FontDialogRequest& request) override;
};

/// The name filter Qt shows for an entry: the description alone when it already
/// ends with its patterns in brackets (u"文本文件(*.txt)"), else the description
/// followed by them: {"Text", "*.txt;*.text"} gives u"Text (*.txt *.text)".
QString qtNameFilter(const FileFilter& filter);

/// The point size shown for a LOGFONT height: three quarters of it (14 -> 10.5).
double pointSizeOfHeight(int height);

} // namespace client
