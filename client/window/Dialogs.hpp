#pragma once
// The common dialogs the main window needs (open and save a file, pick a
// colour, pick a font) and the two GBK conversions that go with them.
//
// Each wrapper fills a request the way the dialog's record is filled, asks a
// DialogHost to show it and hands back the user's choice; a cancelled dialog
// gives an empty path or false. QtDialogHost shows the real Qt dialogs; tests
// give the wrappers a scripted host instead.

#include "client/window/ColorRef.hpp"

#include "platform/MessageHost.hpp"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

class QFont;
class QPlainTextEdit;
class QWidget;

namespace client {

/// One entry of a file dialog's type list: u"文本文件(*.txt)" for u"*.txt".
struct FileFilter {
    QString description;
    QString pattern; // one or more patterns separated by ';'
    bool operator==(const FileFilter&) const = default;
};

struct FileDialogRequest {
    bool open = true; // false: the save dialog
    QString title;
    QString fileName; // shown in the name box at the start
    QList<FileFilter> filters;
    int filterIndex = 1;      // the entry chosen at the start, counted from 1
    QString initialFolder;    // empty: the dialog's own choice
    QString defaultExtension; // added to a typed name without one, e.g. "txt"
    bool fileMustExist = false;
    bool overwritePrompt = false; // ask before an existing file is replaced
};

struct ColorDialogRequest {
    ColorRef initial = 0;
    std::array<ColorRef, 16> customColors{};
};

/// A font as the font dialog takes and returns it: the ANSI form, its face
/// name in GBK bytes (the page engine's fonts carry wide face names).
struct AnsiLogFont {
    int height = 0; // character height in pixels
    int weight = 0; // 0 default, 400 normal, 700 bold
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::array<char, 32> faceName{}; // GBK, always ended by a NUL
};

struct FontDialogRequest {
    AnsiLogFont logFont;
    int pointSizeTenths = 0; // the size the dialog starts on (105 for 10.5 points); 0: from logFont.height
    ColorRef color = 0;
};

struct FontDialogResult {
    AnsiLogFont logFont;
    int pointSizeTenths = 0; // 105 for 10.5 points
    ColorRef color = 0;
};

using platform::MessageIcon;

/// Shows the dialogs and message boxes; every call is modal.
class DialogHost : public virtual platform::MessageHost {
public:
    /// The chosen path, or an empty string when cancelled.
    virtual QString fileDialog(QWidget* owner, const FileDialogRequest& request) = 0;
    virtual std::optional<ColorRef> colorDialog(QWidget* owner, const ColorDialogRequest& request) = 0;
    virtual std::optional<FontDialogResult> fontDialog(QWidget* owner, const FontDialogRequest& request) = 0;
};

namespace Mdl_comdialog {

inline constexpr std::int16_t kOpenMode = 1;
inline constexpr std::int16_t kSaveMode = 2; // any value other than kOpenMode saves

/// Shows the open dialog (mode 1) or the save dialog (any other mode) and
/// returns the chosen path, with defaultExtension added where the user typed
/// none; empty when cancelled. filter holds pairs of description and pattern,
/// each ended by a NUL, e.g. u"文本文件(*.txt)\0*.txt\0"_s. The open dialog takes
/// only an existing file; the save dialog asks before it replaces one.
QString ShowFileDialog(DialogHost& host, QWidget* owner, std::int16_t mode, const QString& title,
                       const QString& defaultName, const QString& filter, const QString& initialFolder,
                       const QString& defaultExtension);

/// The colour dialog, starting from its own default (not from color) with a
/// fresh set of black custom colours. A chosen colour is written to color and
/// the result is true; a cancel leaves color alone and gives false.
bool ShowColorDialog(DialogHost& host, QWidget* owner, ColorRef& color);

/// The font dialog, started from the pane's font and the colour of its text.
/// When confirmed, the choice is set on the pane's font (bold, italic,
/// underline, face name, size, strike-out, in this order), the whole text takes
/// the chosen colour and stays selected, and the result is true. When cancelled
/// the font stays as it was and the result is false.
bool ShowFontDialog(DialogHost& host, QWidget* owner, QPlainTextEdit* pane);

/// The dialog's record for a font: a 10.5-point bold "宋体" gives height 14,
/// weight 700 and the face name "宋体" in GBK.
AnsiLogFont logFontOf(const QFont& font);

/// The face name of the record, up to its first NUL, decoded from GBK.
QString faceNameOf(const AnsiLogFont& logFont);

/// The pairs of a NUL-separated filter list: u"A\0*.a\0B\0*.b\0"_s gives
/// {{"A", "*.a"}, {"B", "*.b"}}; an unpaired last description is dropped.
QList<FileFilter> parseFilter(const QString& filter);

/// Decodes GBK: BytesToText("\xCE\xC4") == u"文".
QString BytesToText(QByteArrayView bytes);

/// Encodes text in GBK into bytes from its first element on, copying at most
/// bytes.size() bytes and leaving the rest of bytes as it was.
void TextToBytes(const QString& text, std::span<char> bytes);

} // namespace Mdl_comdialog

} // namespace client
