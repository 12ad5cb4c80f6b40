/*
 * A font dialog built from Qt widgets: family, style and editable size choices, underline and
 * strike-out boxes and a colour button, above a sample label. Every control change calls
 * showSample, which rebuilds the font through chosenFont and shows it in the chosen colour. The
 * colour button keeps its colour in color_ and refreshes both its swatch and the sample. Once the
 * dialog is accepted, chosenFont and the kept colour hold the user's choice.
 */
#include "client/window/FontDialog.hpp"

#include "platform/Fonts.hpp"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace client {

namespace {

// What an entry of the style list sets, kept as its item data.
struct FaceStyle {
    bool bold = false;
    bool italic = false;
    friend bool operator==(const FaceStyle&, const FaceStyle&) = default;
};

QString sizeText(double points)
{
    // Up to four significant digits, so 10.5 shows as "10.5" and 72 as "72", matching the list
    // entries.
    return QString::number(points, 'g', 4);
}

} // namespace

QList<double> FontDialog::standardSizes()
{
    return {5, 5.5, 6.5, 7.5, 8, 9, 10, 10.5, 11, 12, 14, 15, 16, 18, 20, 22, 24, 26, 28, 36, 42, 48, 72};
}

// A font given in pixels has no point size (pointSizeF is then not positive), so the dialog starts
// on 10.5 points instead; initialSize_ is also the fallback of chosenSize.
FontDialog::FontDialog(QWidget* owner, const QFont& font, const QColor& color)
    : QDialog(owner)
    , shownFamily_(platform::resolvedFamily(font.family()))
    , initialSize_(font.pointSizeF() > 0 ? font.pointSizeF() : 10.5)
    , color_(color)
{
    setObjectName(QStringLiteral("FontDialog"));
    setWindowTitle(QStringLiteral("字体"));

    family_ = new QFontComboBox(this);
    family_->setObjectName(QStringLiteral("family"));
    family_->setCurrentFont(QFont(shownFamily_));

    style_ = new QComboBox(this);
    style_->setObjectName(QStringLiteral("style"));
    style_->addItem(QStringLiteral("常规"), QVariant::fromValue(FaceStyle{false, false}));
    style_->addItem(QStringLiteral("斜体"), QVariant::fromValue(FaceStyle{false, true}));
    style_->addItem(QStringLiteral("粗体"), QVariant::fromValue(FaceStyle{true, false}));
    style_->addItem(QStringLiteral("粗斜体"), QVariant::fromValue(FaceStyle{true, true}));
    // The font's bold and italic pick one of the four entries by equal item data; the signals are
    // connected only later, so no sample is drawn yet.
    style_->setCurrentIndex(style_->findData(QVariant::fromValue(FaceStyle{font.bold(), font.italic()})));

    size_ = new QComboBox(this);
    size_->setObjectName(QStringLiteral("size"));
    size_->setEditable(true);
    for (const double points : standardSizes())
        size_->addItem(sizeText(points));
    // Typed sizes are held to 1 to 1638 with one decimal, but the edit text may still be partial,
    // which chosenSize handles.
    size_->setValidator(new QDoubleValidator(1, 1638, 1, size_));
    size_->setEditText(sizeText(initialSize_));

    underline_ = new QCheckBox(QStringLiteral("下划线"), this);
    underline_->setObjectName(QStringLiteral("underline"));
    underline_->setChecked(font.underline());
    strikeOut_ = new QCheckBox(QStringLiteral("删除线"), this);
    strikeOut_->setObjectName(QStringLiteral("strikeOut"));
    strikeOut_->setChecked(font.strikeOut());
    colorButton_ = new QPushButton(QStringLiteral("颜色..."), this);
    colorButton_->setObjectName(QStringLiteral("color"));
    // This runs before sample_ exists; showSample's check lets that first call pass without a
    // sample.
    showColor();

    sample_ = new QLabel(QStringLiteral("汉字 Hànzì AaBbYyZz"), this);
    sample_->setObjectName(QStringLiteral("sample"));
    sample_->setAlignment(Qt::AlignCenter);
    sample_->setMinimumSize(260, 70);
    sample_->setFrameShape(QFrame::StyledPanel);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* choices = new QFormLayout;
    choices->addRow(QStringLiteral("字体(&F):"), family_);
    choices->addRow(QStringLiteral("字形(&Y):"), style_);
    choices->addRow(QStringLiteral("大小(&S):"), size_);
    auto* effects = new QHBoxLayout;
    effects->addWidget(underline_);
    effects->addWidget(strikeOut_);
    effects->addStretch();
    effects->addWidget(colorButton_);
    choices->addRow(QStringLiteral("效果:"), effects);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(sample_);
    layout->addWidget(buttons);

    connect(colorButton_, &QPushButton::clicked, this, [this] {
        // An invalid colour means the picker was cancelled, and the current colour stays.
        const QColor chosen = QColorDialog::getColor(color_, this, QString(), QColorDialog::DontUseNativeDialog);
        if (chosen.isValid()) {
            color_ = chosen;
            showColor();
        }
    });
    connect(family_, &QFontComboBox::currentFontChanged, this, &FontDialog::showSample);
    connect(style_, &QComboBox::currentIndexChanged, this, &FontDialog::showSample);
    connect(size_, &QComboBox::currentTextChanged, this, &FontDialog::showSample);
    connect(underline_, &QCheckBox::toggled, this, &FontDialog::showSample);
    connect(strikeOut_, &QCheckBox::toggled, this, &FontDialog::showSample);
    // The first sample, since the setup above ran before any change signal was connected.
    showSample();
}

double FontDialog::chosenSize() const
{
    bool ok = false;
    const double points = size_->currentText().toDouble(&ok);
    // Text that is not a number, or is below 1, falls back to the starting size, so "abc" or an
    // empty box gives initialSize_.
    return ok && points >= 1 ? points : initialSize_;
}

QFont FontDialog::chosenFont() const
{
    // The font is built from the family alone, so anything of the font passed in that the dialog
    // does not show is not carried into the result.
    QFont font(family_->currentFont().family());
    font.setPointSizeF(chosenSize());
    const FaceStyle style = style_->currentData().value<FaceStyle>();
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(underline_->isChecked());
    font.setStrikeOut(strikeOut_->isChecked());
    return font;
}

void FontDialog::showColor()
{
    QPixmap swatch(16, 16);
    swatch.fill(color_);
    colorButton_->setIcon(swatch);
    showSample();
}

void FontDialog::showSample()
{
    if (!sample_)
        return;
    QFont shown = chosenFont();
    shown.setPointSizeF(std::min(shown.pointSizeF(), 36.0)); // a sample, not the whole of a poster size
    sample_->setFont(shown);
    QPalette palette = sample_->palette();
    palette.setColor(QPalette::WindowText, color_);
    sample_->setPalette(palette);
}

} // namespace client
