// Form1: its controls, its initialisation, the Convert routine with its busy
// bars, and the resource files it writes and deletes.

#include "tests/window/Readability.hpp"
#include "tests/window/WindowFixture.hpp"

#include "client/convert/Pieces.hpp"
#include "client/window/ResourceFiles.hpp"

#include "platform/Fonts.hpp"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <cmath>
#include <map>
#include <span>

using namespace client;

namespace {

/// Counts how often the watched widgets are shown and what the other
/// controls' state is at that moment.
class ShowWatcher : public QObject {
public:
    // Keeps a reference to the fixture, so the fixture must outlive the watcher and every frame it
    // is installed on.
    explicit ShowWatcher(const WindowFixture& fixture)
        : fixture_(fixture)
    {
    }

    // Counts Show events from every object the watcher filters. The tests install it on the four
    // Frame3 bars, so one conversion that shows each bar once gives 4.
    int shows = 0;
    // Starts true and is only ever ANDed, so one Show with a wrong control state makes it false
    // for good. If no Show arrives at all, it stays true.
    bool controlsDisabledWhileShown = true;

    // Returns false so the Show still reaches the frame: the watcher only observes and never
    // swallows events.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            ++shows;
            // These six controls can change an option or start another conversion, so each must be
            // disabled while a bar is on screen.
            for (const char* name : {"Combo1", "Combo2", "Combo3", "Text3", "Check1", "Command1"})
                controlsDisabledWhileShown &= !fixture_.control<QWidget>(name)->isEnabled();
            // The input pane must be disabled while the output pane stays enabled, because the
            // result is still being written into it.
            controlsDisabledWhileShown &= !fixture_.input()->isEnabled() && fixture_.output()->isEnabled();
        }
        return false;
    }

private:
    const WindowFixture& fixture_;
};

// Reads through the Qt resource system (the ":/" prefix). A resource that cannot be opened yields
// an empty array, not an error.
QByteArray resourceBytes(const QString& name)
{
    QFile resource(QStringLiteral(":/") + name);
    return resource.open(QIODevice::ReadOnly) ? resource.readAll() : QByteArray();
}

// Reads a file from disk the same way. A missing or unreadable file yields empty bytes, so a
// comparison against it fails rather than aborting.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Holds Hanzi, full-width punctuation, Latin letters with a space, CRLF line ends and one empty
// line. The Hanzi filter, the line breaking and the per-line count all have something in it to act
// on.
const QString kSample = QStringLiteral("我爱国，好！\r\nab 中文\r\n\r\n行人银行");

/// Watches long work in the window: how often the event loop ran and how many
/// frames the first busy bar showed while the pane was being written (it is
/// read-only meanwhile), whether the controls that could start more work were
/// disabled at each frame, and what the output pane held when the bars went
/// away.
class WorkWatcher : public QObject {
public:
    // Wires three observers. A Hide filter on Frame3_0 records the output, a frame counter on the
    // first bar's movie counts frames, and a zero-interval timer counts event-loop passes. The
    // last two count only while the watched pane is read-only, which is how the writing phase is
    // told apart from the rest.
    WorkWatcher(const WindowFixture& fixture, QPlainTextEdit* written)
        : fixture_(fixture)
    {
        // Only the first bar frame is watched, on the assumption that all four bars hide together.
        fixture.control<QFrame>("Frame3_0")->installEventFilter(this);
        // Needs a_jd_0 to have a movie. With no resource folder the label has none (see
        // missingResourceFolderStillOpens), so this watcher needs a fixture whose resource files
        // were written.
        connect(fixture.control<QLabel>("a_jd_0")->movie(), &QMovie::frameChanged, this, [this, written] {
            // Frames painted before or after the pane is being written are not counted.
            if (!written->isReadOnly())
                return;
            ++frames;
            for (const char* name : {"Combo1", "Combo2", "Combo3", "Text3", "Check1", "Command1"})
                controlsDisabled &= !fixture_.control<QWidget>(name)->isEnabled();
            controlsDisabled &= !fixture_.input()->isEnabled() && fixture_.output()->isEnabled();
        });
        // A zero-interval timer fires once per pass of the event loop when it is idle. Counting
        // its timeouts while the pane is read-only shows that the loop kept running during the
        // long work.
        connect(&turns_, &QTimer::timeout, this, [this, written] {
            if (written->isReadOnly())
                ++turns;
        });
        turns_.start(0);
    }

    // Event-loop passes seen while the watched pane was read-only.
    int turns = 0;
    // First-bar movie frames seen while the watched pane was read-only.
    int frames = 0;
    bool controlsDisabled = true;
    // Overwritten on each Hide, so it holds the output pane's text at the last time the first bar
    // was hidden.
    QString outputWhenBarsHid;

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            outputWhenBarsHid = fixture_.outputText();
        return false;
    }

private:
    const WindowFixture& fixture_;
    // Owned by the watcher and started in the constructor, so it keeps counting until the watcher
    // is destroyed.
    QTimer turns_;
};

/// The left edges of the cells of every line of the pane, as laid out.
QList<QList<qreal>> cellEdges(QPlainTextEdit* pane)
{
    // One list of x positions per block, one position per cell.
    QList<QList<qreal>> lines;
    // Each block is one paragraph. Both panes use NoWrap, so each block lays out as a single line
    // and lineAt(0) covers the whole paragraph.
    for (QTextBlock block = pane->document()->firstBlock(); block.isValid(); block = block.next()) {
        pane->document()->documentLayout()->blockBoundingRect(block); // lays the line out
        const QTextLine line = block.layout()->lineAt(0);
        // The first cell begins at cursor position 0.
        QList<qreal> edges{line.cursorToX(0)};
        const QString text = block.text();
        // A tab at index i starts a new cell at i + 1. A trailing tab adds no edge because i + 1 <
        // size fails, so "a\tb\t" gives edges at positions 0 and 2 only.
        for (qsizetype i = text.indexOf(QLatin1Char('\t')); i >= 0 && i + 1 < text.size();
             i = text.indexOf(QLatin1Char('\t'), i + 1))
            edges.append(line.cursorToX(int(i + 1)));
        lines.append(edges);
    }
    return lines;
}

} // namespace

// Each slot is one Qt Test case. The _data slots fill rows, and the matching slot runs once per
// row.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before any window is built, so font lookups in every test go through the
    // installed aliases.
    void initTestCase() { platform::installFontAliases(); }
    // Destroys the window shared by outputIsConvertInput rows after the last test.
    void cleanupTestCase() { sharedWindow_.reset(); }
    void controls_data();
    void controls();
    void window();
    void initialState();
    void convertOnOptionChange_data();
    void convertOnOptionChange();
    void outputIsConvertInput_data();
    void outputIsConvertInput();
    void nothingToConvert_data();
    void nothingToConvert();
    void busyBarsWhileConverting();
    void conversionInPieces_data();
    void conversionInPieces();
    void paneWriter_data();
    void paneWriter();
    void longWorkKeepsWindowPainted();
    void tabStopsKeepColumnsStraight_data();
    void tabStopsKeepColumnsStraight();
    void optionListsReadable_data();
    void optionListsReadable();
    void twoCopiesFromOneFolder();
    void check1SwitchesText3();
    void resourceFilesReplacedAndDeleted();
    void missingResourceFolderStillOpens();

private:
    // Created lazily by the first outputIsConvertInput row and reused by the rest, which avoids
    // building 72 windows.
    std::unique_ptr<WindowFixture> sharedWindow_;
};

void MainWindowTest::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<double>("points"); // 0: the font is not the window's to set

    // Rectangles are in parent coordinates. For example, text4 at (8, 16) lies inside Frame1, and
    // the a_jd pictures at (-7, -3) start left of and above their parent's origin.
    QTest::newRow("SkinLabel1") << "SkinLabel1"
                                << "QLabel" << QRect(32, 24, 41, 17) << "声调" << 0.0;
    QTest::newRow("Combo1") << "Combo1"
                            << "QComboBox" << QRect(72, 20, 89, 20) << "" << 9.0;
    QTest::newRow("SkinLabel2") << "SkinLabel2"
                                << "QLabel" << QRect(184, 24, 41, 17) << "显示" << 0.0;
    QTest::newRow("Combo2") << "Combo2"
                            << "QComboBox" << QRect(224, 20, 89, 20) << "" << 9.0;
    QTest::newRow("SkinLabel3") << "SkinLabel3"
                                << "QLabel" << QRect(336, 24, 41, 17) << "大小写" << 0.0;
    QTest::newRow("Combo3") << "Combo3"
                            << "QComboBox" << QRect(384, 20, 89, 20) << "" << 9.0;
    QTest::newRow("SkinLabel4") << "SkinLabel4"
                                << "QLabel" << QRect(496, 24, 41, 17) << "横列" << 0.0;
    QTest::newRow("Text3") << "Text3"
                           << "QComboBox" << QRect(536, 20, 41, 22) << "" << 10.5;
    QTest::newRow("Check1") << "Check1"
                            << "QCheckBox" << QRect(600, 16, 65, 25) << "是否只转汉字" << 9.0;
    QTest::newRow("Command1") << "Command1"
                              << "QPushButton" << QRect(680, 20, 57, 20) << "转换" << 9.0;
    QTest::newRow("Frame1") << "Frame1"
                            << "QGroupBox" << QRect(8, 40, 753, 169) << "待转换内容" << 0.0;
    QTest::newRow("text4") << "text4"
                           << "QPlainTextEdit" << QRect(8, 16, 737, 145) << "" << 10.5;
    // The four bars run from x 16 to 754 (555 + 199), and each overlaps its neighbour. For
    // example, Frame3_0 ends at 223 and Frame3_1 starts at 213.
    QTest::newRow("Frame3_0") << "Frame3_0"
                              << "QFrame" << QRect(16, 208, 207, 13) << "" << 0.0;
    QTest::newRow("Frame3_1") << "Frame3_1"
                              << "QFrame" << QRect(213, 208, 207, 13) << "" << 0.0;
    QTest::newRow("Frame3_2") << "Frame3_2"
                              << "QFrame" << QRect(411, 208, 207, 13) << "" << 0.0;
    QTest::newRow("Frame3_3") << "Frame3_3"
                              << "QFrame" << QRect(555, 208, 199, 13) << "" << 0.0;
    QTest::newRow("a_jd_0") << "a_jd_0"
                            << "QLabel" << QRect(-7, -3, 220, 19) << "" << 0.0;
    QTest::newRow("a_jd_3") << "a_jd_3"
                            << "QLabel" << QRect(-7, -3, 220, 19) << "" << 0.0;
    QTest::newRow("Frame2") << "Frame2"
                            << "QGroupBox" << QRect(8, 224, 753, 233) << "转换后内容" << 0.0;
    QTest::newRow("text5") << "text5"
                           << "QPlainTextEdit" << QRect(8, 16, 737, 209) << "" << 10.5;
}

void MainWindowTest::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QRect, place);
    QFETCH(QString, caption);
    QFETCH(double, points);

    WindowFixture f;
    // findChild searches all descendants by object name, so controls nested in group boxes or
    // frames are found too.
    QWidget* control = f.window->findChild<QWidget*>(name);
    QVERIFY2(control, qPrintable(name));
    // inherits() matches the class or any subclass, so a subclass of the listed kind also passes.
    QVERIFY(control->inherits(kind.toLatin1()));
    QCOMPARE(control->geometry(), place);
    // Labels with an empty caption, such as the busy pictures, get no text check.
    if (auto* label = qobject_cast<QLabel*>(control); label && !caption.isEmpty())
        QCOMPARE(label->text(), caption);
    // QAbstractButton covers both Check1 and Command1. Combo boxes and frames match none of these
    // casts, so their caption column is not checked.
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        QCOMPARE(button->text(), caption);
    if (auto* frame = qobject_cast<QGroupBox*>(control))
        QCOMPARE(frame->title(), caption);
    // A value of 0 skips the font check entirely.
    if (points > 0) {
        QCOMPARE(control->font().family(), QStringLiteral("宋体"));
        QCOMPARE(control->font().pointSizeF(), points);
    }
}

void MainWindowTest::window()
{
    WindowFixture f;
    // Equal minimum and maximum sizes make the window fixed at 768 by 464.
    QCOMPARE(f.window->size(), QSize(768, 464));
    QCOMPARE(f.window->minimumSize(), f.window->maximumSize());
    // The title must begin with the prefix and also carry more text after it.
    QVERIFY(f.window->windowTitle().startsWith(QStringLiteral("Marvisten   V1.2      ")));
    QVERIFY(f.window->windowTitle().size() > QStringLiteral("Marvisten   V1.2      ").size());
    const Qt::WindowFlags flags = f.window->windowFlags();
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    // Closing this window ends the application's event loop.
    QVERIFY(f.window->testAttribute(Qt::WA_QuitOnClose));
    for (const char* name : {"Combo1", "Combo2", "Combo3", "Text3"})
        QVERIFY(!f.control<QComboBox>(name)->isEditable());
}

void MainWindowTest::initialState()
{
    WindowFixture f;
    // Collects every item text of one combo box, in order.
    auto items = [&](const char* name) {
        QStringList texts;
        const QComboBox* list = f.control<QComboBox>(name);
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        return texts;
    };
    QCOMPARE(items("Combo1"), (QStringList{"拼音带声调", "拼音无声调"}));
    QCOMPARE(items("Combo2"), (QStringList{"只显示拼音", "上拼音下汉字"}));
    QCOMPARE(items("Combo3"), (QStringList{"首字母大写", "全部大写", "全部小写"}));
    QStringList oneTo18;
    for (int n = 1; n <= 18; ++n)
        oneTo18 << QString::number(n);
    // Text3 lists 1 to 18 and starts on "18", which is index 17.
    QCOMPARE(items("Text3"), oneTo18);
    QCOMPARE(f.control<QComboBox>("Text3")->currentText(), QStringLiteral("18"));
    for (const char* name : {"Combo1", "Combo2", "Combo3"})
        QCOMPARE(f.control<QComboBox>(name)->currentIndex(), 0);
    // The layout reported by the window matches Combo2's first item.
    QCOMPARE(f.window->layout(), convert::Layout::PinyinOnly);

    QVERIFY(f.control<QCheckBox>("Check1")->isChecked());
    QVERIFY(f.control<QComboBox>("Text3")->isEnabled());
    QCOMPARE(f.window->GridLineColor(), ColorRef(0xFFFFDF));
    QCOMPARE(f.window->ActivePane(), Pane::None);
    QVERIFY(f.window->printGrid());
    QCOMPARE(f.input()->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(f.output()->lineWrapMode(), QPlainTextEdit::NoWrap);
    QVERIFY(f.outputText().isEmpty());

    // The window's style sheet is exactly the one loaded by Skn(), and it is not empty.
    QVERIFY(!f.window->Skn().styleSheet().isEmpty());
    QCOMPARE(f.window->styleSheet(), f.window->Skn().styleSheet());
    // Each of the four bars has a hidden frame and a hidden picture whose movie is valid, has more
    // than one frame, and matches the 220 by 19 picture label.
    for (int i = 0; i < 4; ++i) {
        const QString index = QString::number(i);
        auto* frame = f.window->findChild<QFrame*>(QStringLiteral("Frame3_") + index);
        auto* picture = f.window->findChild<QLabel*>(QStringLiteral("a_jd_") + index);
        QVERIFY(frame && picture);
        QVERIFY(frame->isHidden());
        QVERIFY(picture->isHidden());
        QVERIFY(picture->movie());
        QVERIFY(picture->movie()->isValid());
        // The movie has not started yet, so it must jump to frame 0 before currentImage() holds a
        // real frame.
        QVERIFY(picture->movie()->jumpToFrame(0));
        QCOMPARE(picture->movie()->currentImage().size(), QSize(220, 19));
        QVERIFY(picture->movie()->frameCount() > 1);
    }
}

// 6 changes times 2 filter states gives 12 rows.
void MainWindowTest::convertOnOptionChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("hanziOnly");
    for (const bool filter : {true, false}) {
        const char* suffix = filter ? ", filter on" : ", filter off";
        for (const char* change : {"toneless", "pinyin above", "upper case", "lower case", "2 per line", "Command1"})
            QTest::newRow(qPrintable(QString::fromLatin1(change) + QLatin1String(suffix)))
                << QString::fromLatin1(change) << filter;
    }
}

// Each row makes one change and expects the window to reconvert by itself, replacing the stale
// output.
void MainWindowTest::convertOnOptionChange()
{
    QFETCH(QString, change);
    QFETCH(bool, hanziOnly);

    WindowFixture f;
    f.control<QCheckBox>("Check1")->setChecked(hanziOnly);
    setPaneText(f.input(), kSample);
    // The stale text makes sure the comparison sees a fresh conversion and not leftover output.
    setPaneText(f.output(), QStringLiteral("stale"));

    // Starts from default options with only the filter set, then mirrors the single change made to
    // the window.
    convert::ConvertOptions options;
    options.hanziOnly = hanziOnly;
    if (change == QLatin1String("toneless")) {
        f.choose("Combo1", convert::Tone::None);
        options.tone = convert::Tone::None;
    } else if (change == QLatin1String("pinyin above")) {
        f.choose("Combo2", convert::Layout::PinyinAbove);
        options.layout = convert::Layout::PinyinAbove;
    } else if (change == QLatin1String("upper case")) {
        f.choose("Combo3", convert::LetterCase::Upper);
        options.letterCase = convert::LetterCase::Upper;
    } else if (change == QLatin1String("lower case")) {
        f.choose("Combo3", convert::LetterCase::Lower);
        options.letterCase = convert::LetterCase::Lower;
    } else if (change == QLatin1String("2 per line")) {
        // Index 1 of Text3 is "2".
        f.control<QComboBox>("Text3")->setCurrentIndex(1);
        options.perLine = 2;
    } else {
        // Clicking Command1 changes no option, so the expected output uses the defaults plus the
        // filter.
        QTest::mouseClick(f.control<QPushButton>("Command1"), Qt::LeftButton);
    }

    const QString expected = expectedOutput(paneText(f.input()), options);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(f.outputText(), expected);
    // The sample must be one that the option changes, or the test would not see it ignored.
    const bool optionUsed = change != QLatin1String("Command1") && (hanziOnly || change != QLatin1String("2 per line"));
    if (optionUsed)
        QVERIFY(expected != expectedOutput(paneText(f.input()), {.hanziOnly = hanziOnly}));
}

void MainWindowTest::outputIsConvertInput_data()
{
    using convert::Layout, convert::Tone, convert::LetterCase;
    QTest::addColumn<convert::ConvertOptions>("options");
    // Used only to build row names.
    const std::map<LetterCase, const char*> caseNames = {
        {LetterCase::FirstUpper, "first upper"}, {LetterCase::Upper, "upper"}, {LetterCase::Lower, "lower"}};
    // 2 × 2 × 2 × 3 × 3 gives 72 rows.
    for (const bool hanziOnly : {true, false})
        for (const Tone tone : {Tone::Marks, Tone::None})
            for (const Layout layout : {Layout::PinyinOnly, Layout::PinyinAbove})
                for (const LetterCase letterCase : {LetterCase::FirstUpper, LetterCase::Upper, LetterCase::Lower})
                    for (const int perLine : {1, 3, 18}) {
                        // The first arg() call fills %1 to %4 with strings, and the second fills
                        // %5 with the count.
                        const QString name =
                            QStringLiteral("%1, %2, %3, %4, %5 per line")
                                .arg(hanziOnly ? "filter on" : "filter off", tone == Tone::Marks ? "tones" : "toneless",
                                     layout == Layout::PinyinOnly ? "pinyin only" : "pinyin above",
                                     caseNames.at(letterCase))
                                .arg(perLine);
                        QTest::newRow(qPrintable(name)) << convert::ConvertOptions{.tone = tone,
                                                                                   .layout = layout,
                                                                                   .perLine = perLine,
                                                                                   .letterCase = letterCase,
                                                                                   .hanziOnly = hanziOnly};
                    }
}

void MainWindowTest::outputIsConvertInput()
{
    QFETCH(convert::ConvertOptions, options);
    // One window for every row: each row sets every option anew.
    if (!sharedWindow_) {
        // The input is set once. Each row resets only the options and the output.
        sharedWindow_ = std::make_unique<WindowFixture>();
        setPaneText(sharedWindow_->input(), kSample);
    }
    WindowFixture& f = *sharedWindow_;
    f.choose("Combo1", options.tone);
    f.choose("Combo2", options.layout);
    f.choose("Combo3", options.letterCase);
    f.control<QCheckBox>("Check1")->setChecked(options.hanziOnly);
    // Text3 is chosen by its number, not by its index.
    f.choose("Text3", options.perLine);
    // Stale output ensures the click produced the text that is compared.
    setPaneText(f.output(), QStringLiteral("stale"));

    QTest::mouseClick(f.control<QPushButton>("Command1"), Qt::LeftButton);

    QCOMPARE(f.outputText(), expectedOutput(kSample, options));
}

// The first row has no input at all. The second row keeps nothing once the default Hanzi filter
// runs.
void MainWindowTest::nothingToConvert_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("empty input") << QString();
    // Latin letters, digits, full-width punctuation and other symbols, none of which the filter
    // keeps.
    QTest::newRow("emptied by the filter") << QStringLiteral("abc 123，。！\r\nⅰ①ㄅ");
}

// When nothing is left to convert, the stale output is cleared, no bar is ever shown, and every
// control ends enabled.
void MainWindowTest::nothingToConvert()
{
    QFETCH(QString, input);
    WindowFixture f;
    f.window->show(); // hidden windows send their children no show events
    ShowWatcher watcher(f);
    for (const char* name : {"Frame3_0", "Frame3_1", "Frame3_2", "Frame3_3"})
        f.control<QFrame>(name)->installEventFilter(&watcher);
    setPaneText(f.input(), input);
    setPaneText(f.output(), QStringLiteral("stale"));

    QTest::mouseClick(f.control<QPushButton>("Command1"), Qt::LeftButton);

    // The output is emptied even though no conversion ran.
    QVERIFY(f.outputText().isEmpty());
    QCOMPARE(watcher.shows, 0);
    for (const char* name : {"Combo1", "Combo2", "Combo3", "Text3", "Check1", "Command1"})
        QVERIFY(f.control<QWidget>(name)->isEnabled());
}

// One conversion must show each of the four bars exactly once, with the controls locked the whole
// time. Afterwards the bars are hidden again, the controls are re-enabled and the animation is
// stopped.
void MainWindowTest::busyBarsWhileConverting()
{
    WindowFixture f;
    f.window->show(); // hidden windows send their children no show events
    ShowWatcher watcher(f);
    for (const char* name : {"Frame3_0", "Frame3_1", "Frame3_2", "Frame3_3"})
        f.control<QFrame>(name)->installEventFilter(&watcher);
    setPaneText(f.input(), kSample);

    QTest::mouseClick(f.control<QPushButton>("Command1"), Qt::LeftButton);

    // One Show per bar frame.
    QCOMPARE(watcher.shows, 4);
    QVERIFY(watcher.controlsDisabledWhileShown);
    for (const char* name : {"Frame3_0", "Frame3_1", "Frame3_2", "Frame3_3"})
        QVERIFY(!f.control<QFrame>(name)->isVisible());
    for (const char* name : {"Combo1", "Combo2", "Combo3", "Text3", "Check1", "Command1"})
        QVERIFY(f.control<QWidget>(name)->isEnabled());
    QVERIFY(f.input()->isEnabled());
    // The busy animation is not left running after the conversion.
    QCOMPARE(f.control<QLabel>("a_jd_0")->movie()->state(), QMovie::NotRunning);
    f.window->close();
}

// Each click on Check1 toggles Text3's enabled state and triggers a reconversion with the new
// filter setting.
void MainWindowTest::check1SwitchesText3()
{
    WindowFixture f;
    setPaneText(f.input(), kSample);
    auto* check = f.control<QCheckBox>("Check1");
    auto* text3 = f.control<QComboBox>("Text3");

    QTest::mouseClick(check, Qt::LeftButton);
    QVERIFY(!check->isChecked());
    QVERIFY(!text3->isEnabled());
    // With the filter off, Text3 is disabled, and the expected output uses defaults apart from the
    // filter.
    QCOMPARE(f.outputText(), expectedOutput(paneText(f.input()), {.hanziOnly = false}));

    QTest::mouseClick(check, Qt::LeftButton);
    QVERIFY(check->isChecked());
    QVERIFY(text3->isEnabled());
    QCOMPARE(f.outputText(), expectedOutput(paneText(f.input()), {.hanziOnly = true}));
}

// Leftover files in the resource folder must be replaced with the embedded resources' bytes.
// Closing the window must then delete both files and drop the style sheet.
void MainWindowTest::resourceFilesReplacedAndDeleted()
{
    QTemporaryDir folder;
    const QString busy = folder.filePath(QStringLiteral("mochuan1.dll"));
    const QString skin = folder.filePath(QStringLiteral("mochuan2.dll"));
    for (const QString& path : {busy, skin}) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old content is not empty, so any of it left in place after the write would make the
        // byte comparison fail.
        old.write("left over from an earlier run, longer than nothing");
    }

    ScriptedDialogs dialogs;
    Form1 window(dialogs, folder.path());
    QCOMPARE(fileBytes(busy), resourceBytes(QStringLiteral("LOGWITGIF")));
    QCOMPARE(fileBytes(skin), resourceBytes(QStringLiteral("MAC")));
    // The written busy file is checked to begin with the GIF89a header.
    QVERIFY(fileBytes(busy).startsWith("GIF89a"));
    QVERIFY(!window.styleSheet().isEmpty());

    // The window is shown so that close() acts on a visible window.
    window.show();
    QVERIFY(window.close());
    // Both files are gone once close() has returned.
    QVERIFY(!QFile::exists(busy));
    QVERIFY(!QFile::exists(skin));
    QVERIFY(window.styleSheet().isEmpty());
}

// When the resource folder does not exist, the window still builds without a style sheet or a
// movie, and a conversion still produces the default result.
void MainWindowTest::missingResourceFolderStillOpens()
{
    QTemporaryDir parent;
    ScriptedDialogs dialogs;
    Form1 window(dialogs, parent.filePath(QStringLiteral("no such folder")));
    QVERIFY(window.styleSheet().isEmpty());
    QVERIFY(!window.findChild<QLabel*>(QStringLiteral("a_jd_0"))->movie());
    setPaneText(window.inputPane(), kSample);
    // Convert() is called directly, with no click, and must still work with no busy animation.
    window.Convert();
    QCOMPARE(paneText(window.outputPane()), expectedOutput(kSample, {}));
    QVERIFY(window.close());
}

// Six option sets for the piecewise conversion.
void MainWindowTest::conversionInPieces_data()
{
    QTest::addColumn<convert::ConvertOptions>("options");
    using convert::Layout, convert::Tone, convert::LetterCase;
    QTest::newRow("pinyin only, 18") << convert::ConvertOptions{};
    QTest::newRow("pinyin above, 18") << convert::ConvertOptions{.layout = Layout::PinyinAbove};
    QTest::newRow("above, toneless, 1") << convert::ConvertOptions{
        .tone = Tone::None, .layout = Layout::PinyinAbove, .perLine = 1};
    QTest::newRow("only, 7, upper") << convert::ConvertOptions{.perLine = 7, .letterCase = LetterCase::Upper};
    // A per-line count larger than any line of the text, so no line is ever broken.
    QTest::newRow("above, one line") << convert::ConvertOptions{.layout = Layout::PinyinAbove, .perLine = 100000};
    QTest::newRow("no filter") << convert::ConvertOptions{.layout = Layout::PinyinAbove, .hanziOnly = false};
}

// Converting the text in pieces of 1000 and joining the pieces in order must give the same text as
// converting it whole.
void MainWindowTest::conversionInPieces()
{
    QFETCH(convert::ConvertOptions, options);
    // Static, so the embedded tables are loaded once for all rows.
    static const convert::DictionaryTables tables = convert::DictionaryTables::loadEmbedded();
    const convert::Converter converter(tables);
    const std::u16string input = faqText().toStdU16String();
    std::u16string output;
    convert::convertInPieces(converter, convert::conversionSource(input, options), options, 1000,
                             [&](std::u16string_view part) {
                                 output += part;
                                 return true;
                             });
    QCOMPARE(QString::fromStdU16String(output), expectedOutput(faqText(), options));
}

// Tests how appended text is joined, in particular line ends that are split across two appends.
void MainWindowTest::paneWriter_data()
{
    QTest::addColumn<QStringList>("appends");
    QTest::addColumn<QString>("expected");
    QTest::newRow("lines") << QStringList{"a\r\nb", "\r\nc"} << "a\r\nb\r\nc";
    // A CR at the end of one append and an LF at the start of the next still form a single CRLF.
    QTest::newRow("CR LF split") << QStringList{"a\r", "\nb"} << "a\r\nb";
    // A lone CR and a lone LF each become CRLF, including a CR at the very end.
    QTest::newRow("lone CR, LF") << QStringList{"a\r", "b\n", "c\r"} << "a\r\nb\r\nc\r\n";
    // Empty appends add nothing.
    QTest::newRow("empty appends") << QStringList{"", "a", ""} << "a";
    // 300000 plus 100000 × 5 UTF-16 units gives 800000 characters in all.
    QTest::newRow("long line, long text")
        << QStringList{QString(300000, QLatin1Char('x')), QStringLiteral("汉字\t\r\n").repeated(100000)}
        << QString(300000, QLatin1Char('x')) + QStringLiteral("汉字\t\r\n").repeated(100000);
}

// The writer replaces the pane's old text and keeps the pane read-only while it exists. After it
// is destroyed, the pane is editable again, with no undo history but with undo still enabled.
void MainWindowTest::paneWriter()
{
    QFETCH(QStringList, appends);
    QFETCH(QString, expected);
    QPlainTextEdit pane;
    setPaneText(&pane, QStringLiteral("old"));
    int yields = 0;
    {
        // The callback counts the yields the writer makes while it works.
        PaneWriter writer(&pane, [&] { ++yields; });
        QVERIFY(pane.isReadOnly());
        for (const QString& text : appends)
            writer.append(text);
    }
    QCOMPARE(paneText(&pane), expected);
    QVERIFY(!pane.isReadOnly());
    QVERIFY(!pane.document()->isUndoAvailable());
    QVERIFY(pane.document()->isUndoRedoEnabled());
    // Requires at least one yield per 2^17 characters. For example, 800000 >> 17 = 6, and the
    // short rows need none.
    QVERIFY(yields >= int(expected.size() >> 17));
}

// Imports and then converts a large text. The window must keep painting the busy bar and running
// its event loop during both, with the controls locked.
void MainWindowTest::longWorkKeepsWindowPainted()
{
    WindowFixture f;
    f.window->show();
    const QString text = faqText().repeated(24); // 4 MB: some hundred milliseconds of work, or more
    const QString path = f.folder.filePath(QStringLiteral("long.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();
    // The file dialog will answer with this path.
    f.dialogs.fileAnswers.push_back(path);

    // Watches the input pane, which is read-only while the import writes into it.
    WorkWatcher import(f, f.input());
    f.control<QAction>("ImpTxt")->trigger();
    // The import turns LF line ends into CRLF.
    QCOMPARE(paneText(f.input()), QString(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    // At least 5 event-loop passes and 2 bar frames are required while writing.
    QVERIFY2(import.turns >= 5 && import.frames >= 2,
             qPrintable(QStringLiteral("%1 turns, %2 frames").arg(import.turns).arg(import.frames)));
    QVERIFY(import.controlsDisabled);

    // The first watcher still exists, but it counts only while the input pane is read-only.
    WorkWatcher conversion(f, f.output());
    QTest::mouseClick(f.control<QPushButton>("Command1"), Qt::LeftButton);
    const QString expected = expectedOutput(text, {});
    QCOMPARE(f.outputText(), expected);
    QCOMPARE(conversion.outputWhenBarsHid, expected); // the bars stay until the result is shown
    QVERIFY2(conversion.turns >= 5 && conversion.frames >= 2,
             qPrintable(QStringLiteral("%1 turns, %2 frames").arg(conversion.turns).arg(conversion.frames)));
    QVERIFY(conversion.controlsDisabled);
    // The output pane is editable again once the conversion is done.
    QVERIFY(!f.output()->isReadOnly());
    for (const char* name : {"Combo1", "Combo2", "Combo3", "Text3", "Check1", "Command1"})
        QVERIFY(f.control<QWidget>(name)->isEnabled());
    f.window->close();
}

// 4 font sizes × 2 letter cases gives 8 rows.
void MainWindowTest::tabStopsKeepColumnsStraight_data()
{
    QTest::addColumn<int>("tenths");
    QTest::addColumn<convert::LetterCase>("letterCase");
    for (const int tenths : {105, 120, 160, 260}) {
        QTest::addRow("%d tenths", tenths) << tenths << convert::LetterCase::FirstUpper;
        QTest::addRow("%d tenths, upper case", tenths) << tenths << convert::LetterCase::Upper;
    }
}

// A wide and a narrow syllable can share a column. Tab stops must put each cell at the same x on
// every line, at every font size, and in upper case too.
void MainWindowTest::tabStopsKeepColumnsStraight()
{
    QFETCH(int, tenths);
    QFETCH(convert::LetterCase, letterCase);
    WindowFixture f;
    // Wide syllables (Chuáng, Shuāng, Zhuàng...) beside narrow ones (Lì, Yī).
    setPaneText(f.input(), QStringLiteral("床双装窗霜闯\r\n立一庄创爽撞\r\n光广逛壮霜床"));
    f.choose("Combo2", convert::Layout::PinyinAbove);
    f.choose("Combo3", letterCase);
    FontDialogResult choice;
    choice.pointSizeTenths = tenths;
    choice.logFont.weight = 400;
    // Copies the face name into the first 31 entries of faceName.
    Mdl_comdialog::TextToBytes(QStringLiteral("宋体"), std::span(choice.logFont.faceName).first(31));
    f.dialogs.fontAnswers.push_back(choice);
    // The queued font answer is applied through the FontSize action.
    f.control<QAction>("FontSize")->trigger();
    f.control<QComboBox>("Text3")->setCurrentIndex(4); // 5 a line

    const QList<QList<qreal>> lines = cellEdges(f.output());
    // 18 characters at 5 a line make rows of 5, 5, 5 and 3. Each row is a pinyin line over a
    // character line.
    QCOMPARE(lines.size(), 8); // four pairs of a pinyin line and a character line
    for (const QList<qreal>& line : lines)
        QCOMPARE(line, lines.front().first(line.size())); // the last pair holds fewer cells
    // Both panes use the same tab stop distance.
    QCOMPARE(f.input()->tabStopDistance(), f.output()->tabStopDistance());
}

void MainWindowTest::optionListsReadable_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"Combo1", "Combo2", "Combo3", "Text3"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Opens the popup and checks that each item's visible rectangle is at least as wide as it wants to
// be.
void MainWindowTest::optionListsReadable()
{
    QFETCH(QString, name);
    WindowFixture f;
    f.window->show();
    auto* list = f.control<QComboBox>(qPrintable(name));
    list->showPopup();
    QAbstractItemView* items = list->view();
    // Waits until the popup is actually visible.
    QTRY_VERIFY(items->isVisible());

    for (int row = 0; row < list->count(); ++row) {
        const QModelIndex index = items->model()->index(row, 0);
        QVERIFY2(items->visualRect(index).width() >= items->sizeHintForIndex(index).width(),
                 qPrintable(list->itemText(row))); // the whole caption shows
    }

    list->hidePopup();

    // The highlighted item: its text must stand out from its background.
    const Highlight highlight = measureHighlight(list, list->count() - 1);
    // The highlighted last item's text must reach a contrast ratio of at least 4.5 against its
    // background.
    QVERIFY2(
        highlight.textContrast >= 4.5,
        qPrintable(QStringLiteral("contrast %1 on %2").arg(highlight.textContrast).arg(highlight.background.name())));
}

// Two windows share one resource folder. Closing the second deletes the files, yet the first
// window's busy animation must still be valid and must run again.
void MainWindowTest::twoCopiesFromOneFolder()
{
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    Form1 first(dialogs, folder.path());
    {
        Form1 second(dialogs, folder.path());
        second.show();
        second.close(); // deletes the resource files both copies wrote
    }
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("mochuan1.dll"))));

    first.show();
    QMovie* movie = first.findChild<QLabel*>(QStringLiteral("a_jd_0"))->movie();
    QVERIFY(movie && movie->isValid());
    int frames = 0;
    // Counts only frames that are full size, 220 by 19.
    connect(movie, &QMovie::frameChanged, this, [&] {
        if (movie->currentImage().size() == QSize(220, 19))
            ++frames;
    });
    // The second run starts the animation afresh from its first frame, as the
    // next conversion does.
    for (int run = 0; run < 2; ++run) {
        frames = 0;
        first.ShowBusy(true);
        // Waits until at least three frames have been shown in this run.
        QTRY_VERIFY(frames >= 3);
        first.ShowBusy(false);
    }
    first.close();
}

// Creates the application and runs every private slot in order. The moc include is needed because
// the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
