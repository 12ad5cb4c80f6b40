/*
 * Translates the program's file, colour and font requests into Qt's own non-native dialogs, and
 * the user's answers back into the request types. File filters become Qt name filters through
 * qtNameFilter. Font heights become point sizes at 0.75 points per unit, and back again. Colours
 * cross as ColorRef through toQColor and toColorRef. The font request uses a private dialog that
 * embeds a QFontDialog and adds a colour button, so font and colour are accepted together. A
 * cancelled dialog gives an empty string or nullopt.
 */
#include "QtDialogHost.hpp"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace client {

namespace {

/// Qt's font dialog with a colour button below it: the text colour is one of
/// the font's effects the user chooses along with it.
class FontAndColorDialog : public QDialog {
public:
    FontAndColorDialog(QWidget* owner, const QFont& font, const QColor& color)
        : QDialog(owner), fontPart_(new QFontDialog(font, this)), color_(color)
    {
        // Qt::Widget turns the QFontDialog into a plain child widget of this dialog rather than a
        // window of its own; NoButtons leaves the button box below as the only OK and Cancel.
        fontPart_->setWindowFlags(Qt::Widget);
        fontPart_->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
        colorButton_ = new QPushButton(tr("颜色..."), this);
        showColor();
        // A cancelled colour picker returns an invalid colour, which keeps the previous one; the
        // choice reaches the caller only if the outer dialog is then accepted.
        connect(colorButton_, &QPushButton::clicked, this, [this] {
            const QColor chosen = QColorDialog::getColor(color_, this, QString(),
                                                         QColorDialog::DontUseNativeDialog);
            if (chosen.isValid()) {
                color_ = chosen;
                showColor();
            }
        });
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(fontPart_);
        layout->addWidget(colorButton_, 0, Qt::AlignLeft);
        layout->addWidget(buttons);
        setWindowTitle(tr("字体"));
    }

    QFont font() const { return fontPart_->currentFont(); }
    QColor color() const { return color_; }

private:
    // Paints a 16 by 16 swatch of color_ as the button's icon; it runs at construction and after
    // each accepted colour.
    void showColor()
    {
        QPixmap swatch(16, 16);
        swatch.fill(color_);
        colorButton_->setIcon(swatch);
    }

    QFontDialog* fontPart_;
    QPushButton* colorButton_ = nullptr;
    QColor color_;
};

// faceName is a fixed array; std::find stops at the first NUL or at the array's end, so the family
// is read from at most the whole array. A height or weight of 0 or less keeps QFont's default, and
// weights are clamped to Qt's range of 1 to 1000.
QFont fontOf(const LogFont& logFont)
{
    QFont font;
    const auto end = std::find(logFont.faceName.begin(), logFont.faceName.end(), '\0');
    font.setFamily(Mdl_comdialog::BytesToText(QByteArrayView(logFont.faceName.data(),
                                                              end - logFont.faceName.begin())));
    if (logFont.height > 0)
        font.setPointSizeF(pointSizeOfHeight(logFont.height));
    if (logFont.weight > 0)
        font.setWeight(QFont::Weight(std::clamp(logFont.weight, 1, 1000)));
    font.setItalic(logFont.italic);
    font.setUnderline(logFont.underline);
    font.setStrikeOut(logFont.strikeOut);
    return font;
}

}  // namespace

// With the description "Text" and the pattern "*.txt;*.log", the result is "Text (*.txt *.log)". A
// description that already ends with "(*.txt *.log)" is returned unchanged, so the patterns do not
// appear twice.
QString qtNameFilter(const FileFilter& filter)
{
    QString patterns = filter.pattern;
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    const QString bracketed = QLatin1Char('(') + patterns + QLatin1Char(')');
    if (filter.description.endsWith(bracketed))
        return filter.description;
    return filter.description + QLatin1Char(' ') + bracketed;
}

// Height 14 gives 10.5 points; fontDialog divides by 0.75 to go the other way.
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
    // The overwrite question is switched off exactly when the request does not ask for it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    QStringList nameFilters;
    for (const FileFilter& filter : request.filters)
        nameFilters.append(qtNameFilter(filter));
    dialog.setNameFilters(nameFilters);
    // filterIndex counts from 1; a value of 0 or one past the list leaves Qt's default filter
    // selected.
    if (request.filterIndex >= 1 && request.filterIndex <= nameFilters.size())
        dialog.selectNameFilter(nameFilters[request.filterIndex - 1]);
    dialog.setDefaultSuffix(request.defaultExtension);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    // A cancelled dialog and an accepted one with no selected file both give an empty string.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

std::optional<ColorRef> QtDialogHost::colorDialog(QWidget* owner, const ColorDialogRequest& request)
{
    // These are QColorDialog's static custom colours, so they are set before the dialog opens.
    for (int i = 0; i < int(request.customColors.size()); ++i)
        QColorDialog::setCustomColor(i, toQColor(request.customColors[size_t(i)]));
    const QColor chosen = QColorDialog::getColor(toQColor(request.initial), owner, QString(),
                                                 QColorDialog::DontUseNativeDialog);
    if (!chosen.isValid())
        return std::nullopt;
    return toColorRef(chosen);
}

std::optional<FontDialogResult> QtDialogHost::fontDialog(QWidget* owner, const FontDialogRequest& request)
{
    FontAndColorDialog dialog(owner, fontOf(request.logFont), toQColor(request.color));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QFont font = dialog.font();
    FontDialogResult result;
    // For 10.5 points, pointSizeTenths is 105 and the height is 10.5 / 0.75 = 14, the inverse of
    // pointSizeOfHeight.
    result.pointSizeTenths = int(std::nearbyint(font.pointSizeF() * 10));
    result.logFont.height = int(std::nearbyint(font.pointSizeF() / 0.75));
    result.logFont.weight = font.weight();
    result.logFont.italic = font.italic();
    result.logFont.underline = font.underline();
    result.logFont.strikeOut = font.strikeOut();
    // The span leaves out faceName's last byte, so the family never writes into it.
    Mdl_comdialog::TextToBytes(font.family(),
                               std::span(result.logFont.faceName).first(result.logFont.faceName.size() - 1));
    result.color = toColorRef(dialog.color());
    return result;
}

}  // namespace client
