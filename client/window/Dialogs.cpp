/*
 * Wraps the open, save, colour and font dialogs: each fills a request record, hands it to a
 * DialogHost and turns the answer into a path, a colour or a changed pane font, with logFontOf and
 * faceNameOf moving the font through GBK.
 */
#include "client/window/Dialogs.hpp"

#include "client/window/RichText.hpp"

#include "client/convert/Encoding.hpp"
#include "platform/Rounding.hpp"

#include <QFont>
#include <QPlainTextEdit>

#include <algorithm>
#include <cstring>

namespace client::Mdl_comdialog {

using platform::roundEven;

QString faceNameOf(const AnsiLogFont& logFont)
{
    // The face name need not fill its 32 bytes; only the bytes before the first NUL are decoded,
    // or all 32 when there is none.
    const auto end = std::find(logFont.faceName.begin(), logFont.faceName.end(), '\0');
    return BytesToText(QByteArrayView(logFont.faceName.data(), end - logFont.faceName.begin()));
}

QList<FileFilter> parseFilter(const QString& filter)
{
    const QStringList parts = filter.split(QChar(u'\0'));
    QList<FileFilter> filters;
    // A list ending in NUL splits into its parts plus one empty last part: "A", "*.a", "" gives
    // one pair, and the empty part never starts another.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break; // the closing NUL of the list
        filters.append({parts[i], parts[i + 1]});
    }
    return filters;
}

QString ShowFileDialog(DialogHost& host, QWidget* owner, std::int16_t mode, const QString& title,
                       const QString& defaultName, const QString& filter, const QString& initialFolder,
                       const QString& defaultExtension)
{
    FileDialogRequest request;
    // Any mode other than kOpenMode gives the save dialog, and this one flag then decides both the
    // must-exist and the overwrite checks.
    request.open = mode == kOpenMode;
    request.title = title;
    request.fileName = defaultName;
    request.filters = parseFilter(filter);
    request.filterIndex = 1;
    request.initialFolder = initialFolder;
    request.defaultExtension = defaultExtension;
    request.fileMustExist = request.open;
    request.overwritePrompt = !request.open;
    return host.fileDialog(owner, request);
}

bool ShowColorDialog(DialogHost& host, QWidget* owner, ColorRef& color)
{
    ColorDialogRequest request; // starts from black with 16 black custom colours
    const std::optional<ColorRef> chosen = host.colorDialog(owner, request);
    if (!chosen)
        return false;
    color = *chosen;
    return true;
}

AnsiLogFont logFontOf(const QFont& font)
{
    AnsiLogFont logFont;
    const double size = font.pointSizeF();
    // The height is the size plus a third of its rounded size: 12 points give 12 + 4 = 16, and 14
    // points give 14 + 4.67, which rounds to 19.
    logFont.height = roundEven(size + roundEven(size) / 3.0);
    logFont.weight = font.bold() ? 700 : 0;
    logFont.italic = font.italic();
    logFont.underline = font.underline();
    logFont.strikeOut = font.strikeOut();
    // Only the first 31 bytes take the encoded name, so the last byte keeps the NUL that
    // faceNameOf stops at.
    TextToBytes(font.family(), std::span(logFont.faceName).first(logFont.faceName.size() - 1));
    return logFont;
}

bool ShowFontDialog(DialogHost& host, QWidget* owner, QPlainTextEdit* pane)
{
    FontDialogRequest request;
    request.logFont = logFontOf(pane->font());
    // The height alone does not give every size back (14 points are 19 pixels,
    // which are 14.25 points): the dialog starts on the pane's own size.
    request.pointSizeTenths = roundEven(pane->font().pointSizeF() * 10);

    // The text colour is read through a selection of the whole text, which is collapsed again
    // before the modal dialog opens.
    selectAllText(pane);
    request.color = toColorRef(selectionColor(pane));
    collapseSelection(pane);

    const std::optional<FontDialogResult> chosen = host.fontDialog(owner, request);
    if (!chosen)
        return false;

    const AnsiLogFont& result = chosen->logFont;
    QFont font = pane->font();
    font.setBold(result.weight >= 700);
    font.setItalic(result.italic);
    font.setUnderline(result.underline);
    font.setFamily(faceNameOf(result));
    // A size of 0 or less from the host keeps the pane's point size.
    if (chosen->pointSizeTenths > 0)
        font.setPointSizeF(chosen->pointSizeTenths / 10.0);
    font.setStrikeOut(result.strikeOut);
    pane->setFont(font);

    selectAllText(pane);
    setSelectionColor(pane, toQColor(chosen->color));
    return true;
}

QString BytesToText(QByteArrayView bytes)
{
    const convert::WideString text = convert::decodeGbk(std::string_view(bytes.data(), size_t(bytes.size())));
    return QString::fromStdU16String(text);
}

void TextToBytes(const QString& text, std::span<char> bytes)
{
    const std::string encoded = convert::encodeGbk(text.toStdU16String());
    std::memcpy(bytes.data(), encoded.data(), std::min(bytes.size(), encoded.size()));
}

} // namespace client::Mdl_comdialog
