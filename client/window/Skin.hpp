#pragma once
// The window skin: a Qt style sheet read from a file, applied to a window and
// removed from it again. Labels marked with markSkinLabel() take the skin's
// label look (the style sheet selects them as QLabel[skinLabel="true"]).

#include "client/ui/WindowSkin.hpp"

#include <QObject>
#include <QString>

class QLabel;
class QWidget;

namespace client {

class Skin : public QObject, public ui::WindowSkin {
    Q_OBJECT
public:
    /// Style sheets larger than this are refused.
    static constexpr qint64 kMaxSkinBytes = 1 << 20;

    using QObject::QObject;

    /// Reads the style sheet (UTF-8 text). False, with the skin left as it was,
    /// when the file cannot be read, is too large or is not UTF-8.
    bool LoadSkin(const QString& path);

    /// Gives the window and all its children the loaded look; without a loaded
    /// skin nothing changes.
    void ApplySkin(QWidget* window) const override;

    /// Returns the window to Qt's own look.
    void RemoveSkin(QWidget* window) const override;

    QString styleSheet() const { return styleSheet_; }

private:
    QString styleSheet_;
};

} // namespace client
