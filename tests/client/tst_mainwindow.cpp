// Form1: its controls, its initialisation, the Convert routine with its busy
// bars, and the resource files it writes and deletes.

#include "WindowFixture.hpp"

#include <ResourceFiles.hpp>

#include <platform/Fonts.hpp>

#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMovie>
#include <QPushButton>

using namespace client;

namespace {

/// Counts how often the watched widgets are shown and what the other
/// controls' state is at that moment.
class ShowWatcher : public QObject {
public:
    // The fixture is held by reference and must outlive the watcher, as it does in the tests that
    // use it.
    explicit ShowWatcher(const WindowFixture& fixture) : fixture_(fixture) {}

    // Counts Show events over all watched widgets, so four busy frames shown once each make 4.
    int shows = 0;
    // Starts true and is only ever and-ed, so one show with any control enabled leaves it false
    // for good.
    bool controlsDisabledWhileShown = true;

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            ++shows;
            // The option controls and the button must all be disabled while a busy bar is visible.
            for (const char* name : {"Combo1", "Combo2", "Combo3", "Text3", "Check1", "Command1"})
                controlsDisabledWhileShown &= !fixture_.control<QWidget>(name)->isEnabled();
            // The input pane is disabled while a busy bar is visible, yet the output pane stays
            // enabled.
            controlsDisabledWhileShown &= !fixture_.input()->isEnabled() && fixture_.output()->isEnabled();
        }
        // Returning false lets the Show event reach the frame as usual.
        return false;
    }

private:
    const WindowFixture& fixture_;
};

QByteArray resourceBytes(const QString& name)
{
    QFile resource(QStringLiteral(":/") + name);
    // Reads a file from the embedded Qt resources; empty when the name is not found.
    return resource.open(QIODevice::ReadOnly) ? resource.readAll() : QByteArray();
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // Empty for a missing file too, so a comparison with non-empty resource bytes fails after a
    // deletion.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Chinese text and full-width punctuation, Latin letters, a space, CRLF line ends and one empty
// line.
const QString kSample = QStringLiteral("我爱国，好！\r\nab 中文\r\n\r\n行人银行");

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every test; the controls test expects the family 宋体 on the fonts the window
    // sets.
    void initTestCase() { platform::installFontAliases(); }
    void controls_data();
    void controls();
    void window();
    void initialState();
    void convertOnOptionChange_data();
    void convertOnOptionChange();
    void nothingToConvert_data();
    void nothingToConvert();
    void busyBarsWhileConverting();
    void check1SwitchesText3();
    void resourceFilesReplacedAndDeleted();
    void missingResourceFolderStillOpens();
};

// Geometry is relative to each control's parent, so text4 and text5 sit at (8, 16) inside their
// group boxes and the busy pictures at (-7, -3) inside their frames.
void MainWindowTest::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<double>("points");  // 0: the font is not the window's to set

    QTest::newRow("SkinLabel1") << "SkinLabel1" << "QLabel" << QRect(32, 24, 41, 17) << "声调" << 0.0;
    QTest::newRow("Combo1") << "Combo1" << "QComboBox" << QRect(72, 20, 89, 20) << "" << 9.0;
    QTest::newRow("SkinLabel2") << "SkinLabel2" << "QLabel" << QRect(184, 24, 41, 17) << "显示" << 0.0;
    QTest::newRow("Combo2") << "Combo2" << "QComboBox" << QRect(224, 20, 89, 20) << "" << 9.0;
    QTest::newRow("SkinLabel3") << "SkinLabel3" << "QLabel" << QRect(336, 24, 41, 17) << "大小写" << 0.0;
    QTest::newRow("Combo3") << "Combo3" << "QComboBox" << QRect(384, 20, 89, 20) << "" << 9.0;
    QTest::newRow("SkinLabel4") << "SkinLabel4" << "QLabel" << QRect(496, 24, 41, 17) << "横列" << 0.0;
    QTest::newRow("Text3") << "Text3" << "QComboBox" << QRect(536, 20, 41, 22) << "" << 10.5;
    QTest::newRow("Check1") << "Check1" << "QCheckBox" << QRect(600, 16, 65, 25) << "是否只转汉字" << 9.0;
    QTest::newRow("Command1") << "Command1" << "QPushButton" << QRect(680, 20, 57, 20) << "转换" << 9.0;
    QTest::newRow("Frame1") << "Frame1" << "QGroupBox" << QRect(8, 40, 753, 169) << "待转换内容" << 0.0;
    QTest::newRow("text4") << "text4" << "QPlainTextEdit" << QRect(8, 16, 737, 145) << "" << 10.5;
    QTest::newRow("Frame3_0") << "Frame3_0" << "QFrame" << QRect(16, 208, 207, 13) << "" << 0.0;
    QTest::newRow("Frame3_1") << "Frame3_1" << "QFrame" << QRect(213, 208, 207, 13) << "" << 0.0;
    QTest::newRow("Frame3_2") << "Frame3_2" << "QFrame" << QRect(411, 208, 207, 13) << "" << 0.0;
    QTest::newRow("Frame3_3") << "Frame3_3" << "QFrame" << QRect(555, 208, 199, 13) << "" << 0.0;
    QTest::newRow("a_jd_0") << "a_jd_0" << "QLabel" << QRect(-7, -3, 220, 19) << "" << 0.0;
    QTest::newRow("a_jd_3") << "a_jd_3" << "QLabel" << QRect(-7, -3, 220, 19) << "" << 0.0;
    QTest::newRow("Frame2") << "Frame2" << "QGroupBox" << QRect(8, 224, 753, 233) << "转换后内容" << 0.0;
    QTest::newRow("text5") << "text5" << "QPlainTextEdit" << QRect(8, 16, 737, 209) << "" << 10.5;
}

void MainWindowTest::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QRect, place);
    QFETCH(QString, caption);
    QFETCH(double, points);

    WindowFixture f;
    // findChild searches all descendants, so controls inside the group boxes and frames are found
    // too.
    QWidget* control = f.window->findChild<QWidget*>(name);
    QVERIFY2(control, qPrintable(name));
    QVERIFY(control->inherits(kind.toLatin1()));
    QCOMPARE(control->geometry(), place);
    // A label with an empty expected caption, such as a busy picture, has its text left unchecked.
    if (auto* label = qobject_cast<QLabel*>(control); label && !caption.isEmpty())
        QCOMPARE(label->text(), caption);
    // QCheckBox is a QAbstractButton as well, so Check1's caption is checked here.
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        QCOMPARE(button->text(), caption);
    if (auto* frame = qobject_cast<QGroupBox*>(control))
        QCOMPARE(frame->title(), caption);
    // Only rows with a size greater than 0 check family and size.
    if (points > 0) {
        QCOMPARE(control->font().family(), QStringLiteral("宋体"));
        QCOMPARE(control->font().pointSizeF(), points);
    }
}

void MainWindowTest::window()
{
    WindowFixture f;
    QCOMPARE(f.window->size(), QSize(768, 464));
    // Equal minimum and maximum sizes keep the window from being resized.
    QCOMPARE(f.window->minimumSize(), f.window->maximumSize());
    // The title starts with this exact prefix, spaces included, and has more text after it.
    QVERIFY(f.window->windowTitle().startsWith(QStringLiteral("Marvisten   V1.2      ")));
    QVERIFY(f.window->windowTitle().size() > QStringLiteral("Marvisten   V1.2      ").size());
    const Qt::WindowFlags flags = f.window->windowFlags();
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(f.window->testAttribute(Qt::WA_QuitOnClose));
    // None of the lists, Text3 included, accepts typed text.
    for (const char* name : {"Combo1", "Combo2", "Combo3", "Text3"})
        QVERIFY(!f.control<QComboBox>(name)->isEditable());
}

void MainWindowTest::initialState()
{
    WindowFixture f;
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
    QCOMPARE(items("Text3"), oneTo18);
    // The per-line count starts at its last item, 18.
    QCOMPARE(f.control<QComboBox>("Text3")->currentText(), QStringLiteral("18"));
    for (const char* name : {"Combo1", "Combo2", "Combo3"})
        QCOMPARE(f.control<QComboBox>(name)->currentIndex(), 0);
    // Combo2's first item, pinyin only, is the window's layout at start.
    QCOMPARE(f.window->layout(), convert::Layout::PinyinOnly);

    QVERIFY(f.control<QCheckBox>("Check1")->isChecked());
    QVERIFY(f.control<QComboBox>("Text3")->isEnabled());
    // The default grid colour, active pane 0, and grid printing on.
    QCOMPARE(f.window->GridLineColor(), ColorRef(0xFFFFDF));
    QCOMPARE(f.window->ActivePane(), std::int16_t(0));
    QVERIFY(f.window->printGrid());
    QCOMPARE(f.input()->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(f.output()->lineWrapMode(), QPlainTextEdit::NoWrap);
    QVERIFY(f.outputText().isEmpty());

    // The skin's style sheet is loaded and applied to the whole window.
    QVERIFY(!f.window->Skn().styleSheet().isEmpty());
    QCOMPARE(f.window->styleSheet(), f.window->Skn().styleSheet());
    for (int i = 0; i < 4; ++i) {
        const QString index = QString::number(i);
        auto* frame = f.window->findChild<QFrame*>(QStringLiteral("Frame3_") + index);
        auto* picture = f.window->findChild<QLabel*>(QStringLiteral("a_jd_") + index);
        QVERIFY(frame && picture);
        QVERIFY(frame->isHidden());
        QVERIFY(picture->isHidden());
        QVERIFY(picture->movie());
        QVERIFY(picture->movie()->isValid());
        QVERIFY(picture->movie()->jumpToFrame(0));
        // Each busy picture holds an animation of more than one frame, each 220 by 19 like the
        // label it sits in.
        QCOMPARE(picture->movie()->currentImage().size(), QSize(220, 19));
        QVERIFY(picture->movie()->frameCount() > 1);
    }
}

void MainWindowTest::convertOnOptionChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("hanziOnly");
    // Six changes under both filter states make twelve rows.
    for (const bool filter : {true, false}) {
        const char* suffix = filter ? ", filter on" : ", filter off";
        for (const char* change : {"toneless", "pinyin above", "upper case", "lower case", "2 per line", "Command1"})
            QTest::newRow(qPrintable(QString::fromLatin1(change) + QLatin1String(suffix))) << QString::fromLatin1(change)
                                                                                            << filter;
    }
}

void MainWindowTest::convertOnOptionChange()
{
    QFETCH(QString, change);
    QFETCH(bool, hanziOnly);

    WindowFixture f;
    // Check1 is set before the text goes in, so the changed option is the only change after that.
    f.control<QCheckBox>("Check1")->setChecked(hanziOnly);
    setPaneText(f.input(), kSample);
    // Stale output must be replaced, not added to.
    setPaneText(f.output(), QStringLiteral("stale"));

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
        // Item 1 of Text3 is "2".
        f.control<QComboBox>("Text3")->setCurrentIndex(1);
        options.perLine = 2;
    } else {
        QTest::mouseClick(f.control<QPushButton>("Command1"), Qt::LeftButton);
    }

    // The window's result must equal the engine's for the input pane's text, since a combo change
    // alone converts again.
    const QString expected = expectedOutput(paneText(f.input()), options);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(f.outputText(), expected);
    // The sample must be one that the option changes, or the test would not see it ignored.
    const bool optionUsed = change != QLatin1String("Command1") && (hanziOnly || change != QLatin1String("2 per line"));
    if (optionUsed)
        QVERIFY(expected != expectedOutput(paneText(f.input()), {.hanziOnly = hanziOnly}));
}

void MainWindowTest::nothingToConvert_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("empty input") << QString();
    // Letters, digits, punctuation, a Roman numeral, a circled digit and a bopomofo letter: with
    // Check1 checked by default, the filter keeps none of them.
    QTest::newRow("emptied by the filter") << QStringLiteral("abc 123，。！\r\nⅰ①ㄅ");
}

void MainWindowTest::nothingToConvert()
{
    QFETCH(QString, input);
    WindowFixture f;
    f.window->show();  // hidden windows send their children no show events
    ShowWatcher watcher(f);
    for (const char* name : {"Frame3_0", "Frame3_1", "Frame3_2", "Frame3_3"})
        f.control<QFrame>(name)->installEventFilter(&watcher);
    setPaneText(f.input(), input);
    setPaneText(f.output(), QStringLiteral("stale"));

    QTest::mouseClick(f.control<QPushButton>("Command1"), Qt::LeftButton);

    // The stale output is cleared, though nothing was converted.
    QVERIFY(f.outputText().isEmpty());
    // With nothing to convert, no busy bar appears.
    QCOMPARE(watcher.shows, 0);
    for (const char* name : {"Combo1", "Combo2", "Combo3", "Text3", "Check1", "Command1"})
        QVERIFY(f.control<QWidget>(name)->isEnabled());
}

void MainWindowTest::busyBarsWhileConverting()
{
    WindowFixture f;
    f.window->show();  // hidden windows send their children no show events
    ShowWatcher watcher(f);
    for (const char* name : {"Frame3_0", "Frame3_1", "Frame3_2", "Frame3_3"})
        f.control<QFrame>(name)->installEventFilter(&watcher);
    setPaneText(f.input(), kSample);

    QTest::mouseClick(f.control<QPushButton>("Command1"), Qt::LeftButton);

    // Each of the four busy frames is shown once during a conversion.
    QCOMPARE(watcher.shows, 4);
    QVERIFY(watcher.controlsDisabledWhileShown);
    // After the conversion the frames are hidden again, the controls enabled and the animation
    // stopped.
    for (const char* name : {"Frame3_0", "Frame3_1", "Frame3_2", "Frame3_3"})
        QVERIFY(!f.control<QFrame>(name)->isVisible());
    for (const char* name : {"Combo1", "Combo2", "Combo3", "Text3", "Check1", "Command1"})
        QVERIFY(f.control<QWidget>(name)->isEnabled());
    QVERIFY(f.input()->isEnabled());
    QCOMPARE(f.control<QLabel>("a_jd_0")->movie()->state(), QMovie::NotRunning);
    f.window->close();
}

void MainWindowTest::check1SwitchesText3()
{
    WindowFixture f;
    setPaneText(f.input(), kSample);
    auto* check = f.control<QCheckBox>("Check1");
    auto* text3 = f.control<QComboBox>("Text3");

    // Each click converts again and switches Text3 on or off with Check1.
    QTest::mouseClick(check, Qt::LeftButton);
    QVERIFY(!check->isChecked());
    QVERIFY(!text3->isEnabled());
    QCOMPARE(f.outputText(), expectedOutput(paneText(f.input()), {.hanziOnly = false}));

    QTest::mouseClick(check, Qt::LeftButton);
    QVERIFY(check->isChecked());
    QVERIFY(text3->isEnabled());
    QCOMPARE(f.outputText(), expectedOutput(paneText(f.input()), {.hanziOnly = true}));
}

void MainWindowTest::resourceFilesReplacedAndDeleted()
{
    QTemporaryDir folder;
    // The window writes its busy animation and its skin into the resource folder under these
    // names.
    const QString busy = folder.filePath(QStringLiteral("mochuan1.dll"));
    const QString skin = folder.filePath(QStringLiteral("mochuan2.dll"));
    for (const QString& path : {busy, skin}) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Old content that differs from the resources, so equality below shows each file was
        // rewritten.
        old.write("left over from an earlier run, longer than nothing");
    }

    ScriptedDialogs dialogs;
    Form1 window(dialogs, folder.path());
    QCOMPARE(fileBytes(busy), resourceBytes(QStringLiteral("LOGWITGIF")));
    QCOMPARE(fileBytes(skin), resourceBytes(QStringLiteral("MAC")));
    // The busy animation is written as a GIF.
    QVERIFY(fileBytes(busy).startsWith("GIF89a"));
    QVERIFY(!window.styleSheet().isEmpty());

    window.show();
    // Closing deletes both files and drops the skin's style sheet.
    QVERIFY(window.close());
    QVERIFY(!QFile::exists(busy));
    QVERIFY(!QFile::exists(skin));
    QVERIFY(window.styleSheet().isEmpty());
}

void MainWindowTest::missingResourceFolderStillOpens()
{
    QTemporaryDir parent;
    ScriptedDialogs dialogs;
    // A resource folder that does not exist.
    Form1 window(dialogs, parent.filePath(QStringLiteral("no such folder")));
    // Without the folder there is no skin and no busy animation, yet conversion with default
    // options still works and the window still closes.
    QVERIFY(window.styleSheet().isEmpty());
    QVERIFY(!window.findChild<QLabel*>(QStringLiteral("a_jd_0"))->movie());
    setPaneText(window.inputPane(), kSample);
    window.Convert();
    QCOMPARE(paneText(window.outputPane()), expectedOutput(kSample, {}));
    QVERIFY(window.close());
}

// Creates the application and runs every private slot as a test; the .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
