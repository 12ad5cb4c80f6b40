/*
 * Builds Form1's controls, fills its option lists, loads the dictionary tables and converts the
 * input pane into the output pane. The constructor calls createControls, createFileMenu and
 * initialise in that order. initialise writes the busy animation and the skin into the resource
 * folder, reads the animation into memory for four QMovie objects, and applies the skin when it
 * loads. Convert and the import in Menu.cpp share beginWork, yieldToWindow and endWork: busy_
 * turns away a second start, the controls are disabled, the bars move, and events are processed
 * whenever 15 ms have passed. unload acts once, from closeEvent or the destructor, and its
 * unloaded_ flag also stops a running conversion's output.
 */
#include "client/window/MainWindow.hpp"

#include "client/window/Logging.hpp"
#include "client/window/ResourceFiles.hpp"
#include "client/window/RichText.hpp"

#include "client/convert/Pieces.hpp"
#include "client/ui/Author.hpp"
#include "platform/Fonts.hpp"
#include "platform/Twips.hpp"

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMovie>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace client {

namespace {

using platform::px;
using platform::songFont;
using platform::twipsRect;

/// A check box whose caption wraps onto a second line when it is wider than
/// the box, as "是否只转汉字" must in its 65 pixels.
class WrappingCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    // Clearing the caption from the option makes drawControl paint only the indicator; the caption
    // is then drawn by hand into the contents rectangle with TextWordWrap, so it can break onto a
    // second line, and in disabled colours when isEnabled is false.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QRect textRect = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
        option.text.clear();
        painter.drawControl(QStyle::CE_CheckBox, option);
        painter.drawItemText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, palette(), isEnabled(),
                             text(), QPalette::WindowText);
    }
};

/// A drop-down list whose items are drawn like any list's, so the skin's
/// highlight colours reach them, and whose drop-down is as wide as its widest
/// item: "上拼音下汉字" is wider than its box.
class OptionList : public QComboBox {
public:
    explicit OptionList(QWidget* parent)
        : QComboBox(parent)
    {
        setItemDelegate(new QStyledItemDelegate(this));
    }

    void showPopup() override
    {
        QAbstractItemView* items = view();
        // A scroll bar appears only when there are more items than maxVisibleItems, so only then
        // is its width reserved: Text3 with 18 entries against Qt's default of 10 visible items
        // reserves it, while the three option lists do not.
        const int scrollBar = count() > maxVisibleItems() ? items->verticalScrollBar()->sizeHint().width() : 0;
        // The width is set on the view before QComboBox::showPopup sizes the popup from it: the
        // widest item in column 0, plus the frame on both sides, plus any scroll bar.
        items->setMinimumWidth(items->sizeHintForColumn(0) + 2 * items->frameWidth() + scrollBar);
        QComboBox::showPopup();
    }
};

struct BusyBarPlace {
    int left;
    int width;
};
// The count must match Frame3, a_jd and busyMovies_, which createControls indexes with the same i;
// the last bar is narrower than the other three.
constexpr std::array<BusyBarPlace, 4> kBusyBars = {{{240, 3100}, {3200, 3100}, {6170, 3100}, {8320, 2985}}};
constexpr int kBusyBarTop = 3120;
constexpr int kBusyBarHeight = 200;

/// Animations larger than this are not read.
constexpr qint64 kMaxBusyAnimationBytes = 1 << 20;

/// How long long work runs before it lets the window process its messages:
/// often enough for the busy bars' frames of 30 ms.
constexpr qint64 kYieldMilliseconds = 15;

/// The size of the pieces a conversion is cut into, in characters of the
/// filtered text: a few milliseconds of work each.
constexpr std::size_t kPieceLength = 1 << 16;

} // namespace

QString windowCaption()
{
    return QStringLiteral("Marvisten   V1.2      作者：墨川工作室  电话：%1").arg(ui::kAuthorPhone);
}

// A Tool window with a customised title bar that carries only a title and a close button, so it
// has no minimise or maximise button.
Form1::Form1(DialogHost& dialogs, const QString& resourceFolder, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , dialogs_(dialogs)
    , resourceFolder_(resourceFolder)
{
    setObjectName(QStringLiteral("Form1"));
    setAttribute(Qt::WA_QuitOnClose); // a tool window would not end the program otherwise
    setWindowTitle(windowCaption());
    // The window cannot be resized; every control below sits at a fixed position inside it.
    setFixedSize(px(11520), px(6960));
    // Centred on the primary screen's work area; without a primary screen the window keeps Qt's
    // default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // The order matters: initialise fills the lists and sets up the panes that createControls
    // makes.
    createControls();
    createFileMenu();
    initialise();
}

Form1::~Form1()
{
    // After a close, unloaded_ makes this call return at once; it still covers a window destroyed
    // without a close event.
    unload();
}

QComboBox* Form1::createList(const char* name, int left, int top, int width, int height)
{
    auto* list = new OptionList(this);
    list->setObjectName(QLatin1String(name));
    list->setEditable(false);
    list->setGeometry(twipsRect(left, top, width, height));
    list->setFont(songFont(9));
    // Every change of choice reconverts at once; the fills in initialise and fillCharactersPerLine
    // block these signals so they do not.
    connect(list, &QComboBox::currentIndexChanged, this, [this] { Convert(); });
    return list;
}

void Form1::createControls()
{
    // Each caption's text and left edge; all four share the top, width and height given below.
    const std::array<std::pair<const char*, int>, 4> labels = {
        {{"声调", 480}, {"显示", 2760}, {"大小写", 5040}, {"横列", 7440}}};
    for (size_t i = 0; i < labels.size(); ++i) {
        QLabel* label = new QLabel(QString::fromUtf8(labels[i].first), this);
        label->setObjectName(QStringLiteral("SkinLabel%1").arg(i + 1));
        label->setGeometry(twipsRect(labels[i].second, 360, 615, 255));
        label->setAlignment(Qt::AlignCenter);
        ui::markSkinLabel(label);
        SkinLabel[i] = label;
    }

    Combo1 = createList("Combo1", 1080, 300, 1335, 300);
    Combo2 = createList("Combo2", 3360, 300, 1335, 300);
    Combo3 = createList("Combo3", 5760, 300, 1335, 300);
    Text3 = createList("Text3", 8040, 300, 615, 330);
    Text3->setFont(songFont(10.5));

    Check1 = new WrappingCheckBox(QStringLiteral("是否只转汉字"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(twipsRect(9000, 240, 975, 375));
    Check1->setFont(songFont(9));
    // Ticked at start, matching Text3 starting enabled; the handler keeps Text3 usable only while
    // Check1 is ticked and reconverts on each toggle.
    Check1->setChecked(true);
    connect(Check1, &QCheckBox::toggled, this, [this](bool ticked) {
        Text3->setEnabled(ticked);
        Convert();
    });

    Command1 = new QPushButton(QStringLiteral("转换"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipsRect(10200, 300, 855, 300));
    Command1->setFont(songFont(9));
    connect(Command1, &QPushButton::clicked, this, &Form1::Convert);

    // Both panes take the same offset inside their group box and differ only in height; a
    // right-click hands the pane to openFileMenu, which records it as the active pane.
    auto makePane = [this](QGroupBox* frame, const char* name, int height) {
        auto* pane = new QPlainTextEdit(frame);
        pane->setObjectName(QLatin1String(name));
        pane->setGeometry(twipsRect(120, 240, 11055, height));
        pane->setFont(songFont(10.5));
        pane->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(pane, &QWidget::customContextMenuRequested, this,
                [this, pane](const QPoint& position) { openFileMenu(pane, position); });
        return pane;
    };

    Frame1 = new QGroupBox(QStringLiteral("待转换内容"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twipsRect(120, 600, 11295, 2535));
    text4 = makePane(Frame1, "text4", 2175);

    for (size_t i = 0; i < kBusyBars.size(); ++i) {
        auto* frame = new QFrame(this);
        frame->setObjectName(QStringLiteral("Frame3_%1").arg(i));
        frame->setGeometry(twipsRect(kBusyBars[i].left, kBusyBarTop, kBusyBars[i].width, kBusyBarHeight));
        frame->setFrameShape(QFrame::NoFrame);
        frame->hide();
        auto* picture = new QLabel(frame);
        picture->setObjectName(QStringLiteral("a_jd_%1").arg(i));
        // The picture starts left of and above its frame and is wider than it, so the frame clips
        // its edges.
        picture->setGeometry(twipsRect(-100, -40, 3300, 285));
        picture->hide();
        Frame3[i] = frame;
        a_jd[i] = picture;
    }

    Frame2 = new QGroupBox(QStringLiteral("转换后内容"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(twipsRect(120, 3360, 11295, 3495));
    text5 = makePane(Frame2, "text5", 3135);

    // The busy bars stand between the two frames, above both of them.
    for (QFrame* frame : Frame3)
        frame->raise();

    // Parented to the window, so Qt deletes it with the window, after unload has removed the skin.
    Skn_ = new Skin(this);
    Skn_->setObjectName(QStringLiteral("Skn"));
}

void Form1::initialise()
{
    GridLineColor_ = sheet::kDefaultGridLineColor;

    // Offers 1 to 18 characters per line, with 18 chosen.
    fillCharactersPerLine(18);

    ActivePane_ = Pane::None;

    MdlRichText::SetWordWrap(text4);
    MdlRichText::SetWordWrap(text5);

    {
        // Without the blockers each addItem and setCurrentIndex would emit currentIndexChanged and
        // run Convert before the converter exists.
        const QSignalBlocker block1(Combo1), block2(Combo2), block3(Combo3);
        Combo1->addItem(QStringLiteral("拼音带声调"), QVariant::fromValue(convert::Tone::Marks));
        Combo1->addItem(QStringLiteral("拼音无声调"), QVariant::fromValue(convert::Tone::None));
        Combo2->addItem(QStringLiteral("只显示拼音"), QVariant::fromValue(convert::Layout::PinyinOnly));
        Combo2->addItem(QStringLiteral("上拼音下汉字"), QVariant::fromValue(convert::Layout::PinyinAbove));
        Combo3->addItem(QStringLiteral("首字母大写"), QVariant::fromValue(convert::LetterCase::FirstUpper));
        Combo3->addItem(QStringLiteral("全部大写"), QVariant::fromValue(convert::LetterCase::Upper));
        Combo3->addItem(QStringLiteral("全部小写"), QVariant::fromValue(convert::LetterCase::Lower));
        for (QComboBox* list : {Combo1, Combo2, Combo3})
            list->setCurrentIndex(0);
    }

    // If the embedded tables fail to load, the error goes only to the log and tables_ keeps its
    // default value; the converter and the syllable list are still built from it.
    try {
        tables_ = convert::DictionaryTables::loadEmbedded();
    } catch (const std::exception& e) {
        qCDebug(lcClient) << "dictionary tables not loaded:" << e.what();
    }
    converter_ = std::make_unique<convert::Converter>(tables_);
    for (const std::u16string_view syllable : tables_.syllables())
        syllables_.append(QString::fromUtf16(syllable.data(), qsizetype(syllable.size())));
    // tabStopsMeasured_ starts empty, so this first call measures both panes.
    setTabStops();

    // The results are not checked: a file that could not be written shows up below as an animation
    // or a skin that does not load.
    ExtractResourceFile(QString::fromUtf16(kBusyResource), resourceFolder_, QString::fromUtf16(kBusyFileName));
    ExtractResourceFile(QString::fromUtf16(kSkinResource), resourceFolder_, QString::fromUtf16(kSkinFileName));

    loadBusyAnimation();

    if (Skn_->LoadSkin(resourceFolder_ + QLatin1Char('/') + QString::fromUtf16(kSkinFileName)))
        Skn_->ApplySkin(this);
}

void Form1::loadBusyAnimation()
{
    // The bars play the file's bytes from memory: another copy of the program
    // started from the same folder deletes the file when it closes.
    const QString busyPath = resourceFolder_ + QLatin1Char('/') + QString::fromUtf16(kBusyFileName);
    QFile file(busyPath);
    // Without the file no movie is made; busyMovies_ stays null and ShowBusy shows the bars
    // without animation.
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcClient) << "busy animation not readable:" << busyPath << file.errorString();
        return;
    }
    busyAnimation_ = file.read(kMaxBusyAnimationBytes);
    for (size_t i = 0; i < a_jd.size(); ++i) {
        // The movie belongs to its label and the buffer to the movie, so deleting a movie also
        // deletes its buffer; all four buffers read the same busyAnimation_ bytes.
        auto* movie = new QMovie(a_jd[i]);
        auto* bytes = new QBuffer(&busyAnimation_, movie);
        bytes->open(QIODevice::ReadOnly);
        movie->setDevice(bytes);
        // Qt cannot read a movie from a device a second time (the next
        // conversion starts the bars from their first frame again): the
        // frames are kept once read, under a megabyte for each bar.
        movie->setCacheMode(QMovie::CacheAll);
        // An unreadable animation leaves that bar's slot null and its label without a movie; the
        // remaining bars are still tried.
        if (!movie->isValid()) {
            qCDebug(lcClient) << "busy animation not readable:" << busyPath;
            delete movie;
            continue;
        }
        a_jd[i]->setMovie(movie);
        busyMovies_[i] = movie;
    }
}

void Form1::unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    for (size_t i = 0; i < a_jd.size(); ++i) {
        // The label lets go of the movie before it is deleted, so it keeps no pointer to it.
        a_jd[i]->setMovie(nullptr);
        delete busyMovies_[i];
        busyMovies_[i] = nullptr;
    }
    deleteResourceFile(resourceFolder_, QString::fromUtf16(kBusyFileName));
    deleteResourceFile(resourceFolder_, QString::fromUtf16(kSkinFileName));
    Skn_->RemoveSkin(this);
}

void Form1::closeEvent(QCloseEvent* event)
{
    // The unloaded_ flag set here is what a conversion or import, running under processEvents,
    // checks to stop writing.
    unload();
    event->accept();
}

void Form1::fillCharactersPerLine(int count)
{
    // The blocker keeps the clear and refill from reconverting. With count 18 the items are "1" to
    // "18" holding 1 to 18, and index 17 selects 18; a count below 1 leaves the list empty, and
    // charactersPerLineChosen then reads 0.
    const QSignalBlocker block(Text3);
    Text3->clear();
    for (int n = 1; n <= count; ++n)
        Text3->addItem(QString::number(n), n);
    Text3->setCurrentIndex(Text3->count() - 1);
}

convert::Tone Form1::tone() const
{
    return Combo1->currentData().value<convert::Tone>();
}

convert::Layout Form1::layout() const
{
    return Combo2->currentData().value<convert::Layout>();
}

convert::LetterCase Form1::letterCase() const
{
    return Combo3->currentData().value<convert::LetterCase>();
}

int Form1::charactersPerLineChosen() const
{
    return Text3->currentData().toInt();
}

bool Form1::printGrid() const
{
    return PrintGrid->isChecked();
}

QPlainTextEdit* Form1::activePaneWidget() const
{
    // Pane::None, before the first right-click, gives nullptr, which each popup command checks.
    switch (ActivePane_) {
    case Pane::Input:
        return text4;
    case Pane::Output:
        return text5;
    case Pane::None:
        break;
    }
    return nullptr;
}

void Form1::SetControlsEnabled(bool enabled)
{
    // Text3 is left out: its enabled state also depends on Check1, so beginWork and endWork handle
    // it themselves.
    for (QWidget* control : std::initializer_list<QWidget*>{Combo1, Combo2, Combo3, text4, Check1, Command1})
        control->setEnabled(enabled);
}

void Form1::ShowBusy(bool busy)
{
    for (size_t i = 0; i < a_jd.size(); ++i) {
        a_jd[i]->setVisible(busy);
        // A bar whose movie failed is shown without animation; start after stop plays the movie
        // again from its first frame.
        if (QMovie* movie = busyMovies_[i]) {
            if (busy)
                movie->start();
            else
                movie->stop();
        }
        Frame3[i]->setVisible(busy);
    }
}

void Form1::setTabStops()
{
    // Measuring every syllable takes a while: only a new font or letter case does it again.
    const convert::LetterCase shownCase = letterCase();
    const std::array<QPlainTextEdit*, 2> panes{text4, text5};
    for (size_t i = 0; i < panes.size(); ++i) {
        QPlainTextEdit* pane = panes[i];
        // The key joins the font's key, a slash and the letter case's integer value; a pane whose
        // stored key matches is skipped.
        const QString measured = pane->font().key() + QLatin1Char('/') + QString::number(int(shownCase));
        if (tabStopsMeasured_[i] == measured)
            continue;
        // FirstUpper measures the syllables as the tables hold them; Upper and Lower measure them
        // in the case the output will show.
        QStringList shown = syllables_;
        for (QString& syllable : shown) {
            if (shownCase == convert::LetterCase::Upper)
                syllable = syllable.toUpper();
            else if (shownCase == convert::LetterCase::Lower)
                syllable = syllable.toLower();
        }
        pane->setTabStopDistance(tabStopFor(pane->font(), shown));
        tabStopsMeasured_[i] = measured;
    }
}

void Form1::beginWork()
{
    // busy_ is set before processEvents, so Convert and the popup menu, reached from events
    // handled during the work, return at once.
    busy_ = true;
    SetControlsEnabled(false);
    Text3->setEnabled(false);
    ShowBusy(true);
    // Lets the bars appear before the work starts; the timer starts afterwards, so the first yield
    // comes 15 ms into the work.
    QCoreApplication::processEvents();
    sinceYield_.start();
}

void Form1::endWork()
{
    // Text3 comes back only when Check1 is ticked, the rule its toggled handler keeps.
    if (Check1->isChecked())
        Text3->setEnabled(true);
    SetControlsEnabled(true);
    // Events queued during the work are handled while busy_ is still set, so a queued click that
    // reaches Convert returns at once; only then are the bars hidden and busy_ cleared.
    QCoreApplication::processEvents();
    ShowBusy(false);
    busy_ = false;
}

void Form1::yieldToWindow()
{
    // With 10 ms elapsed it returns at once; at 15 ms or more it processes events and restarts the
    // timer.
    if (sinceYield_.elapsed() < kYieldMilliseconds)
        return;
    QCoreApplication::processEvents();
    sinceYield_.start();
}

convert::ConvertOptions Form1::convertOptions() const
{
    convert::ConvertOptions options;
    options.tone = tone();
    options.layout = layout();
    options.perLine = charactersPerLineChosen();
    options.letterCase = letterCase();
    options.hanziOnly = Check1->isChecked();
    return options;
}

void Form1::Convert()
{
    if (busy_)
        return; // the work under way ends first; the controls that start a conversion are disabled meanwhile
    // The output pane is emptied even when there is nothing to convert.
    setPaneText(text5, QString());
    const convert::ConvertOptions options = convertOptions();
    QString input = paneText(text4);
    if (input.isEmpty())
        return;
    const convert::WideString source = convert::conversionSource(
        std::u16string_view(reinterpret_cast<const char16_t*>(input.utf16()), std::size_t(input.size())), options);
    input = QString(); // a book's worth of memory, no longer needed
    // When only Chinese characters are kept and none are found, the output stays empty and the
    // bars never show; without that filter an empty source is still converted.
    if (source.empty() && options.hanziOnly)
        return;

    beginWork();
    // The letter case may have changed since the last measure; setTabStops remeasures only a pane
    // whose key changed.
    setTabStops();
    {
        // The writer lives in its own scope, so it is destroyed before endWork, while the window
        // is still busy.
        PaneWriter writer(text5, [this] { yieldToWindow(); });
        // The source goes out in pieces of kPieceLength characters, each appended and followed by
        // a yield; returning false once unloaded_ is set stops the remaining pieces.
        convert::convertInPieces(*converter_, source, options, kPieceLength, [&](std::u16string_view part) {
            writer.append(QStringView(part.data(), qsizetype(part.size())));
            yieldToWindow();
            return !unloaded_; // a window closed meanwhile needs no more output
        });
    }
    endWork();
}

} // namespace client
