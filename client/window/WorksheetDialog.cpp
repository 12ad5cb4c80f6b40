/*
 * Keeps the practice-sheet options between runs and lets the user edit them in a form.
 * loadWorksheetOptions reads each option from the settings group and keeps the struct's default
 * for any value that is missing or does not parse; saveWorksheetOptions writes them back under the
 * same keys. The dialog fills its controls from a WorksheetOptions value, and options() rebuilds
 * one from those controls. Choice lists carry each enum value as an int in their item data. The
 * grey travels as a packed colour integer but is shown to the user as a single grey level.
 */
#include "client/window/WorksheetDialog.hpp"

#include "platform/Fonts.hpp"

#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>

#include <cmath>

namespace client {

namespace {

// Upper bound for the copies spin box and for a copies value read back from settings; a stored
// value above it is ignored.
constexpr int kMostCopies = 1000; // as many as the command line takes

// The faces the dialog offers besides the style's own; each is mapped to an
// installed face of its kind (docs/fonts.md).
constexpr const char16_t* kFaces[] = {platform::kKaiFace, platform::kSongFace, u"黑体", u"仿宋", u"微软雅黑"};

// The header's item data: the style decides, or it is on, or off.
enum HeaderChoice { HeaderByStyle = 0, HeaderOn = 1, HeaderOff = 2 };

// Settings keys, in the group "Worksheet". Choices are stored by their
// command-line names, the grey as "#rrggbb", the header as "on" or "off".
const QString kGroup = QStringLiteral("Worksheet");
// Each key is relative to kGroup: saveWorksheetOptions enters the group, while
// loadWorksheetOptions prefixes the group name itself.
const QString kStyle = QStringLiteral("style");
const QString kSquares = QStringLiteral("squares");
const QString kFace = QStringLiteral("face");
const QString kCopies = QStringLiteral("copies");
const QString kHeader = QStringLiteral("header");
const QString kTitle = QStringLiteral("title");
const QString kPaper = QStringLiteral("paper");
const QString kGrey = QStringLiteral("grey");

// Turns a choice's command-line name into the string stored in settings, passing the length
// explicitly so the view need not end in a NUL.
QString nameOf(std::string_view name)
{
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

// Looks the stored string up as the command-line name of a T choice; a missing key reads as an
// empty string, and any name that choiceNamed does not accept yields fallback.
template <typename T> T choiceIn(const QSettings& settings, const QString& key, T fallback)
{
    return sheet::choiceNamed<T>(settings.value(key).toString().toStdString()).value_or(fallback);
}

// A COLORREF holds red in its low byte.
QColor colourOf(std::int32_t colorRef)
{
    return QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
}

// Packs a colour back into the same layout: red in bits 0-7, green in 8-15, blue in 16-23, so
// #102030 gives 0x302010.
std::int32_t colorRefOf(const QColor& colour)
{
    return colour.red() | colour.green() << 8 | colour.blue() << 16;
}

// Reduces a packed colour to one level, the rounded mean of its channels: red 10, green 20, blue
// 31 gives 61/3 = 20.33, so 20. A true grey gives its own channel value.
int greyLevel(std::int32_t colorRef)
{
    const QColor colour = colourOf(colorRef);
    return int(std::lround((colour.red() + colour.green() + colour.blue()) / 3.0));
}

// Lists every choice of T with its label, storing the enum value as int item data, then selects
// the item holding value; if none holds it, findData gives -1 and the box has no current item.
template <typename T> QComboBox* choiceList(const char* name, T value, QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    for (const sheet::Choice<T>& choice : sheet::choices<T>())
        list->addItem(sheet::choiceLabel(choice.value), QVariant::fromValue(int(choice.value)));
    list->setCurrentIndex(list->findData(int(value)));
    return list;
}

// Casts the int item data that choiceList stored back to the enum.
template <typename T> T chosen(const QComboBox* list)
{
    return T(list->currentData().toInt());
}

} // namespace

// Native-format, per-user settings under fixed organisation and application names; the caller owns
// the returned object.
std::unique_ptr<QSettings> openWindowSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Marvisten"),
                                       QStringLiteral("CLIENT"));
}

sheet::WorksheetOptions loadWorksheetOptions(const QSettings& settings)
{
    // QSettings reads a group through prefixed keys; a const one cannot
    // enter the group itself.
    const auto key = [](const QString& name) { return kGroup + QLatin1Char('/') + name; };
    // Starts from the struct's defaults, so each option below overwrites its default only when the
    // stored value checks out.
    sheet::WorksheetOptions options;
    options.style = choiceIn(settings, key(kStyle), options.style);
    options.squares = choiceIn(settings, key(kSquares), options.squares);
    options.paper = choiceIn(settings, key(kPaper), options.paper);
    options.face = settings.value(key(kFace)).toString();
    options.title = settings.value(key(kTitle)).toString();

    bool isNumber = false;
    // Read as text and parsed, so the int that saveWorksheetOptions stores and a hand-edited
    // string both work; "12" gives 12, while "-1", "1001" or "abc" keep the default.
    const int copies = settings.value(key(kCopies)).toString().toInt(&isNumber);
    if (isNumber && copies >= 0 && copies <= kMostCopies)
        options.copies = copies;

    // Only the exact strings "on" and "off" set the header; anything else, an absent key included,
    // leaves it unset so the style decides.
    const QString header = settings.value(key(kHeader)).toString();
    if (header == QLatin1String("on") || header == QLatin1String("off"))
        options.header = header == QLatin1String("on");

    // QColor::fromString accepts the "#rrggbb" form written by saveWorksheetOptions; anything it
    // cannot parse keeps the default grey.
    const QColor grey = QColor::fromString(settings.value(key(kGrey)).toString());
    if (grey.isValid())
        options.grey = colorRefOf(grey);
    return options;
}

// Writes every option inside the group. An unset header removes the key instead of writing a
// value, and loadWorksheetOptions reads that absence back as unset.
void saveWorksheetOptions(QSettings& settings, const sheet::WorksheetOptions& options)
{
    settings.beginGroup(kGroup);
    settings.setValue(kStyle, nameOf(sheet::choiceName(options.style)));
    settings.setValue(kSquares, nameOf(sheet::choiceName(options.squares)));
    settings.setValue(kPaper, nameOf(sheet::choiceName(options.paper)));
    settings.setValue(kFace, options.face);
    settings.setValue(kTitle, options.title);
    settings.setValue(kCopies, options.copies);
    if (options.header)
        settings.setValue(kHeader, *options.header ? QStringLiteral("on") : QStringLiteral("off"));
    else
        settings.remove(kHeader);
    // Stored through QColor::name() after unpacking, so 0x302010 is written as "#102030".
    settings.setValue(kGrey, colourOf(options.grey).name());
    settings.endGroup();
}

// Fills each control from options and keeps the incoming colour in shownGrey_, so that options()
// can return it unchanged when the grey level is left alone.
WorksheetDialog::WorksheetDialog(const sheet::WorksheetOptions& options, QWidget* parent)
    : QDialog(parent)
    , shownGrey_(options.grey)
{
    setObjectName(QStringLiteral("WorksheetDialog"));
    setWindowTitle(QStringLiteral("练习纸样式"));

    style_ = choiceList("style", options.style, this);
    squares_ = choiceList("squares", options.squares, this);
    paper_ = choiceList("paper", options.paper, this);

    face_ = new QComboBox(this);
    face_->setObjectName(QStringLiteral("face"));
    face_->addItem(QStringLiteral("按样式（原样用窗格的字体，其他用楷体）"), QString());
    for (const char16_t* face : kFaces)
        face_->addItem(QString::fromUtf16(face), QString::fromUtf16(face));
    // A face from settings that is not among the listed ones is appended, so the findData below
    // finds the current face and options() returns it unchanged.
    if (face_->findData(options.face) < 0)
        face_->addItem(options.face, options.face); // a face named elsewhere stays as it is
    face_->setCurrentIndex(face_->findData(options.face));

    copies_ = new QSpinBox(this);
    copies_->setObjectName(QStringLiteral("copies"));
    // Zero is an accepted count; setSpecialValueText shows the given label in place of the digit
    // 0.
    copies_->setRange(0, kMostCopies);
    copies_->setSpecialValueText(QStringLiteral("半行"));
    copies_->setValue(options.copies);

    header_ = new QComboBox(this);
    header_->setObjectName(QStringLiteral("header"));
    header_->addItem(QStringLiteral("按样式（原样没有，其他都有）"), int(HeaderByStyle));
    header_->addItem(QStringLiteral("有"), int(HeaderOn));
    header_->addItem(QStringLiteral("没有"), int(HeaderOff));
    // Unset maps to HeaderByStyle, true to HeaderOn and false to HeaderOff; options() maps them
    // back.
    header_->setCurrentIndex(header_->findData(int(!options.header   ? HeaderByStyle
                                                   : *options.header ? HeaderOn
                                                                     : HeaderOff)));

    title_ = new QLineEdit(options.title, this);
    title_->setObjectName(QStringLiteral("title"));

    grey_ = new QSpinBox(this);
    grey_->setObjectName(QStringLiteral("grey"));
    grey_->setRange(0, 255);
    // The spin box holds only a level, so a colour that is not a grey is shown as the mean of its
    // channels.
    grey_->setValue(greyLevel(options.grey));
    grey_->setToolTip(QStringLiteral("描红字和字帖临摹字的灰度：0 为黑，255 为白"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The form is the dialog's layout; the row order here is the order the user sees.
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("样式"), style_);
    form->addRow(QStringLiteral("格子"), squares_);
    form->addRow(QStringLiteral("字体"), face_);
    form->addRow(QStringLiteral("字帖临摹个数"), copies_);
    form->addRow(QStringLiteral("页眉页脚"), header_);
    form->addRow(QStringLiteral("标题"), title_);
    form->addRow(QStringLiteral("纸张"), paper_);
    form->addRow(QStringLiteral("描红灰度"), grey_);
    form->addRow(buttons);
}

// Builds a fresh value from the controls, so any field not set here keeps the struct's default.
sheet::WorksheetOptions WorksheetDialog::options() const
{
    sheet::WorksheetOptions options;
    options.style = chosen<sheet::WorksheetStyle>(style_);
    options.squares = chosen<sheet::SquareKind>(squares_);
    options.paper = chosen<sheet::PaperSize>(paper_);
    // Takes the item data rather than the label, so each listed face gives its name and the first
    // item gives the data it was added with.
    options.face = face_->currentData().toString();
    options.copies = copies_->value();
    // HeaderByStyle leaves header unset; the other two set it to whether HeaderOn was picked.
    switch (HeaderChoice(header_->currentData().toInt())) {
    case HeaderByStyle:
        break;
    case HeaderOn:
    case HeaderOff:
        options.header = header_->currentData().toInt() == HeaderOn;
        break;
    }
    options.title = title_->text();
    const int level = grey_->value();
    // If the spin box still shows the level of the colour the dialog opened with, that colour is
    // returned as it was, so a tint survives. Otherwise the level goes into all three channels, so
    // 128 gives 0x808080.
    options.grey = level == greyLevel(shownGrey_) ? shownGrey_ : level | level << 8 | level << 16;
    return options;
}

} // namespace client
