/*
 * Shows the file, colour and font dialogs of DialogHost with Qt's non-native dialogs, turning each
 * request into dialog settings and each accepted answer back into the request's own types. A font
 * request carries a LOGFONT-style record: fontOf builds the starting QFont from it, and fontDialog
 * writes the chosen font back as tenths of a point, a height at 0.75 points per unit, a weight and
 * the style flags. A cancelled dialog gives an empty string or std::nullopt.
 */
#include "client/window/QtDialogHost.hpp"

#include "client/window/FontDialog.hpp"

#include "platform/Rounding.hpp"

#include <QColorDialog>
#include <QFileDialog>

#include <algorithm>

namespace client {

namespace {

QFont fontOf(const FontDialogRequest& request)
{
    const AnsiLogFont& logFont = request.logFont;
    QFont font(Mdl_comdialog::faceNameOf(logFont));
    // The size comes from pointSizeTenths when it is positive, else from the height; with neither,
    // the font keeps Qt's default size.
    if (request.pointSizeTenths > 0)
        font.setPointSizeF(request.pointSizeTenths / 10.0);
    else if (logFont.height > 0)
        font.setPointSizeF(pointSizeOfHeight(logFont.height));
    // Clamped to 1..1000, the range QFont's weight takes; a weight of 0 or below leaves the
    // default weight.
    if (logFont.weight > 0)
        font.setWeight(QFont::Weight(std::clamp(logFont.weight, 1, 1000)));
    font.setItalic(logFont.italic);
    font.setUnderline(logFont.underline);
    font.setStrikeOut(logFont.strikeOut);
    return font;
}

} // namespace

QString qtNameFilter(const FileFilter& filter)
{
    QString patterns = filter.pattern;
    // Qt separates the patterns of one name filter with blanks, so "*.txt;*.text" becomes "*.txt
    // *.text" before it is compared and appended.
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    const QString bracketed = QLatin1Char('(') + patterns + QLatin1Char(')');
    if (filter.description.endsWith(bracketed))
        return filter.description;
    return filter.description + QLatin1Char(' ') + bracketed;
}

double pointSizeOfHeight(int height)
{
    return height * 0.75;
}

QString QtDialogHost::fileDialog(QWidget* owner, const FileDialogRequest& request)
{
    QFileDialog dialog(owner, request.title, request.initialFolder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The option is the inverse of the request: with overwritePrompt false, Qt is told not to
    // confirm overwriting.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    QStringList nameFilters;
    for (const FileFilter& filter : request.filters)
        nameFilters.append(qtNameFilter(filter));
    dialog.setNameFilters(nameFilters);
    // filterIndex is one-based; an index of 0 or past the end leaves the dialog's default
    // selection.
    if (request.filterIndex >= 1 && request.filterIndex <= nameFilters.size())
        dialog.selectNameFilter(nameFilters[request.filterIndex - 1]);
    dialog.setDefaultSuffix(request.defaultExtension);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    // A cancelled dialog gives an empty string, so an empty result means no file was chosen.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

std::optional<ColorRef> QtDialogHost::colorDialog(QWidget* owner, const ColorDialogRequest& request)
{
    // QColorDialog's custom colours are static slots shared by every colour dialog, so entry i
    // goes into slot i and stays there for later dialogs.
    for (int i = 0; i < int(request.customColors.size()); ++i)
        QColorDialog::setCustomColor(i, toQColor(request.customColors[size_t(i)]));
    const QColor chosen =
        QColorDialog::getColor(toQColor(request.initial), owner, QString(), QColorDialog::DontUseNativeDialog);
    // getColor returns an invalid colour when the dialog is cancelled.
    if (!chosen.isValid())
        return std::nullopt;
    return toColorRef(chosen);
}

std::optional<FontDialogResult> QtDialogHost::fontDialog(QWidget* owner, const FontDialogRequest& request)
{
    FontDialog dialog(owner, fontOf(request), toQColor(request.color));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QFont font = dialog.chosenFont();
    FontDialogResult result;
    // Both values are rounded with roundEven: 10.5 points gives 105 tenths and a height of 10.5 /
    // 0.75 = 14.
    result.pointSizeTenths = platform::roundEven(font.pointSizeF() * 10);
    result.logFont.height = platform::roundEven(font.pointSizeF() / 0.75);
    // Only two weights come back: fonts Qt counts as bold become 700, all others 400.
    result.logFont.weight = font.bold() ? 700 : 400;
    result.logFont.italic = font.italic();
    result.logFont.underline = font.underline();
    result.logFont.strikeOut = font.strikeOut();
    // The face the dialog started on stays under its own name ("宋体"), not
    // under the name of the installed font it stands for.
    if (font.family() == dialog.shownFamily())
        result.logFont.faceName = request.logFont.faceName;
    else
        Mdl_comdialog::TextToBytes(font.family(),
                                   std::span(result.logFont.faceName).first(result.logFont.faceName.size() - 1));
    result.color = toColorRef(dialog.chosenColor());
    return result;
}

} // namespace client
