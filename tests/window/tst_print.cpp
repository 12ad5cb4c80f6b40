// The popup command `Print` ("打印预览"): the right-clicked pane becomes
// practice sheets (or the worksheet the window's settings choose) in the
// preview, and closing the preview removes them again.

#include "tests/window/WindowFixture.hpp"

#include "client/preview/PreviewWindow.hpp"
#include "client/window/WorksheetDialog.hpp"

#include "platform/Fonts.hpp"
#include "tests/meta/PenColours.hpp"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <stdexcept>

using namespace client;

namespace {

void rightClick(QPlainTextEdit* pane)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 10), pane->viewport()->mapToGlobal(QPoint(20, 10)));
    QCoreApplication::sendEvent(pane->viewport(), &event);
}

/// What the preview showed while it was open.
struct Shown {
    bool opened = false;
    QWidget* preview = nullptr;
    QString pageTotal;
    QStringList files;    // the sheet's files in the folder
    QString report;       // the report file's text
    QByteArray firstPage; // t0.emf
};

/// Chooses `Print` in the menu of pane, looks at the preview that opens,
/// runs whileOpen on it and closes it again.
Shown printPane(WindowFixture& f, QPlainTextEdit* pane, const std::function<void(preview::prForm1*)>& whileOpen = {})
{
    Shown shown;
    // The sheet is written first, with the message loop running; the preview
    // opens after the last page.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* preview = qobject_cast<preview::prForm1*>(QApplication::activeModalWidget());
        if (!preview)
            return;
        poll.stop();
        shown.opened = true;
        shown.preview = preview;
        shown.pageTotal = preview->findChild<QLineEdit*>(QStringLiteral("Text2"))->text();
        shown.files = QDir(f.folder.path())
                          .entryList({QStringLiteral("t*.emf"), QStringLiteral("test9.epr")}, QDir::Files, QDir::Name);
        QFile report(f.folder.path() + QStringLiteral("/test9.epr"));
        if (report.open(QIODevice::ReadOnly))
            shown.report = QStringDecoder("GBK")(report.readAll());
        QFile firstPage(f.folder.path() + QStringLiteral("/t0.emf"));
        if (firstPage.open(QIODevice::ReadOnly))
            shown.firstPage = firstPage.readAll();
        if (whileOpen)
            whileOpen(preview);
        preview->close();
    });
    poll.start();
    rightClick(pane);
    f.window->findChild<QMenu*>(QStringLiteral("file"))->close();
    f.control<QAction>("Print")->trigger();
    return shown;
}

} // namespace

class PrintTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void inputPaneBecomesPages();
    void outputPaneInItsLayout();
    void printsAgainAfterARunThatFailed();
    void chosenGridColourReachesThePage();
    void printedPagesAreToldOverThePreview();
    void chosenWorksheetReachesTheSheet();

private:
    // The window's settings in a folder of this program's own: test programs
    // run side by side, and one's choices must not reach another's sheets.
    QTemporaryDir settingsFolder_;
};

void PrintTest::initTestCase()
{
    platform::installFontAliases();
    // A print command must not reach a real printer from here: with no print
    // server to ask, the pages go to a PDF file.
    qputenv("CUPS_SERVER", "/nonexistent/cups.sock");
    // No worksheet style chosen by the user: the practice sheet as it stands.
    QVERIFY(settingsFolder_.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder_.path());
    openWindowSettings()->clear();
}

void PrintTest::inputPaneBecomesPages()
{
    WindowFixture f;
    QStringList lines;
    for (int i = 0; i < 16; ++i)
        lines << QStringLiteral("我爱银行");
    setPaneText(f.input(), lines.join(QLatin1Char('\n')));

    const Shown shown = printPane(f, f.input());
    QVERIFY(shown.opened);
    QCOMPARE(shown.pageTotal, QStringLiteral("[2]"));
    QCOMPARE(shown.files, (QStringList{"t0.emf", "t1.emf", "test9.epr"}));
    // The characters in the squares, in the pane's font, 2.2 times its size.
    QVERIFY2(shown.report.contains(QStringLiteral("SetText_我_ 36_ 121_ 0_ 23_宋体_ 0\r\n")), qPrintable(shown.report));
    QVERIFY(shown.report.contains(QStringLiteral("LineColor_ 16777183\r\n")));

    QVERIFY(QDir(f.folder.path()).entryList({QStringLiteral("t*.emf"), QStringLiteral("test9.epr")}).isEmpty());
    QVERIFY(f.dialogs.messages.empty());
    QVERIFY(!f.control<QWidget>("Frame3_0")->isVisible());
}

void PrintTest::outputPaneInItsLayout()
{
    WindowFixture f;
    f.choose("Combo2", convert::Layout::PinyinAbove);
    f.control<QAction>("PrintGrid")->setChecked(false);
    setPaneText(f.input(), QStringLiteral("我爱银行"));
    f.window->Convert();

    const Shown shown = printPane(f, f.output());
    QVERIFY(shown.opened);
    QCOMPARE(shown.pageTotal, QStringLiteral("[1]"));
    // Pinyin on the staff above its character; no grid.
    QVERIFY2(shown.report.contains(QStringLiteral("SetText_Wǒ_ 61_ 54_ 1_ 10_宋体_ 0\r\n")), qPrintable(shown.report));
    QVERIFY(shown.report.contains(QStringLiteral("SetText_我_ 36_ 121_ 0_ 23_宋体_ 0\r\n")));
    QVERIFY(!shown.report.contains(QStringLiteral("LLine")));
}

void PrintTest::chosenGridColourReachesThePage()
{
    WindowFixture f;
    const ColorRef chosen = rgb(12, 34, 56);
    f.dialogs.colorAnswers.push_back(chosen);
    f.control<QAction>("GridColor")->trigger();
    setPaneText(f.input(), QStringLiteral("我爱银行"));

    const Shown shown = printPane(f, f.input());
    QVERIFY(shown.opened);
    // Only the grid's lines draw with pens, and every one of them in the
    // chosen colour; the text keeps its own black.
    const std::vector<std::uint32_t> pens = meta::test::penColours(shown.firstPage);
    QVERIFY(!pens.empty());
    QCOMPARE(int(std::count(pens.begin(), pens.end(), std::uint32_t(chosen))), int(pens.size()));
}

void PrintTest::printsAgainAfterARunThatFailed()
{
    WindowFixture f;
    setPaneText(f.input(), QStringLiteral("我爱银行"));
    // The first page file cannot be made, and showing that fails in turn.
    const QDir folder(f.folder.path());
    QVERIFY(folder.mkdir(QStringLiteral("t0.emf")));
    f.dialogs.onMessage = [](const QString& text) { throw std::runtime_error(text.toStdString()); };
    rightClick(f.input());
    f.window->findChild<QMenu*>(QStringLiteral("file"))->close();
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, f.window->printPreview());
    QVERIFY(!QApplication::overrideCursor());

    f.dialogs.onMessage = nullptr;
    QVERIFY(folder.rmdir(QStringLiteral("t0.emf")));
    const Shown shown = printPane(f, f.input());
    QVERIFY(shown.opened);
    QCOMPARE(shown.pageTotal, QStringLiteral("[1]"));
}

// The message of "打印全部页" belongs to the preview, so that the main window
// does not come up in front of it; without a printer the PDF lands in the
// documents folder.
void PrintTest::printedPagesAreToldOverThePreview()
{
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Documents")));
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));

    WindowFixture f;
    setPaneText(f.input(), QStringLiteral("我爱银行"));
    const Shown shown = printPane(f, f.input(), [](preview::prForm1* preview) {
        preview->findChild<QPushButton*>(QStringLiteral("Command1_7"))->click();
    });
    qputenv("HOME", savedHome);
    qputenv("XDG_CONFIG_HOME", savedConfig);

    QVERIFY(shown.opened);
    QCOMPARE(f.dialogs.questions.size(), size_t(1));
    QCOMPARE(f.dialogs.questions[0].owner, shown.preview);
    const QStringList pdfs = QDir(home.filePath(QStringLiteral("Documents"))).entryList({QStringLiteral("*.pdf")});
    QCOMPARE(pdfs.size(), 1);
    QVERIFY(f.dialogs.questions[0].text.contains(pdfs[0]));
    QVERIFY(f.dialogs.messages.empty());
}

// The style of "练习纸样式…" lays out the input pane's text, converted with
// the window's options, whichever pane was right-clicked.
void PrintTest::chosenWorksheetReachesTheSheet()
{
    sheet::WorksheetOptions options;
    options.style = sheet::WorksheetStyle::Dictation;
    options.title = QStringLiteral("听写");
    saveWorksheetOptions(*openWindowSettings(), options);
    WindowFixture f;
    setPaneText(f.input(), QStringLiteral("我爱银行"));
    const Shown shown = printPane(f, f.output());
    openWindowSettings()->clear();

    QVERIFY(shown.opened);
    // The pinyin on the staffs in 楷体, the squares empty, the header with
    // its title (which asks for the header).
    QVERIFY2(shown.report.contains(QStringLiteral("SetText_Wǒ_")), qPrintable(shown.report));
    QVERIFY(shown.report.contains(QStringLiteral("SetText_Yín_")));
    QVERIFY(!shown.report.contains(QStringLiteral("SetText_我_")));
    QVERIFY(shown.report.contains(QStringLiteral("SetText_听写_")));
    QVERIFY(shown.report.contains(QStringLiteral("SetText_姓名_")));
    QVERIFY(!shown.report.contains(QStringLiteral("_宋体_")));
}

QTEST_MAIN(PrintTest)
#include "tst_print.moc"
