// The preview window prForm1: page navigation, the page box's keys, the two
// sizes and the scroll bars, the wheel and the paging keys, what a print
// command tells, the page image, closing, and the about box.

#include "client/meta/EnhMeta.hpp"
#include "client/meta/PagePicture.hpp"
#include "client/preview/AboutBox.hpp"
#include "client/preview/PageImage.hpp"
#include "client/preview/PreviewWindow.hpp"
#include "client/sheet/PageFiles.hpp"
#include "client/ui/WindowSkin.hpp"
#include "platform/FixedPrinter.hpp"
#include "platform/Fonts.hpp"
#include "platform/PagedPrinter.hpp"
#include "platform/Twips.hpp"
#include "tests/platform/ScriptedMessages.hpp"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

using platform::px;
using preview::prForm1;

// Gives the preview a skin whose effect can be seen: ApplySkin sets a style sheet that turns
// labels blue, and aboutBox looks for a non-empty style sheet on the about box.
class StyleSkin final : public ui::WindowSkin {
public:
    void ApplySkin(QWidget* window) const override { window->setStyleSheet(QStringLiteral("QLabel { color: blue; }")); }
    // Removing the skin sets an empty style sheet, which undoes what ApplySkin set.
    void RemoveSkin(QWidget* window) const override { window->setStyleSheet(QString()); }
};

// Page files of 200 mm x 250 mm in a temporary folder, each with a thick
// black line across the middle, and the preview window over them, printing
// on printOn (the fixed printer when null).
struct Pages {
    // Owns the page files and the report file; they are deleted when the Pages object goes.
    QTemporaryDir folder;
    // Writes the page files and is also the printer the preview prints on when the constructor
    // gets no printOn.
    platform::FixedPrinter printer;
    // The preview's message host; tests read back the boxes it recorded and give it yes/no
    // answers.
    ScriptedMessages messages;
    StyleSkin skin;
    // Declared last so it is destroyed first, before the folder, printer, message host and skin
    // that the preview was given.
    std::unique_ptr<prForm1> preview;

    // Each page is opened at 20000 x 25000 (200 mm x 250 mm) and gets one line from x = 0 to 2000
    // at y = 1250, the middle of its height in the 0.1 mm units of the line, so tests can look for
    // black at half the page's height. Every caller passes at least one page.
    explicit Pages(int count, platform::Printer* printOn = nullptr)
    {
        meta::EnhMeta page(printer);
        for (int i = 0; i < count; ++i) {
            page.OpenMeta(file(i), 0, 0, 20000, 25000);
            page.L_Line(0, 1250, 2000, 1250, 40);
            page.CloseMeta();
        }
        // Opening the report file for writing creates it empty, so closingDeletesTheSheetsFiles
        // can check that closing removes it.
        QFile report(sheet::reportFilePath(folder.path()));
        report.open(QIODevice::WriteOnly);
        // The preview is handed the last page's file, yet opensOnTheFirstPage shows it starts on
        // page 1.
        preview = std::make_unique<prForm1>(printOn ? *printOn : printer, folder.path(), messages, &skin);
        preview->openPages(count, file(count - 1));
    }

    QString file(int index) const { return sheet::pageFilePath(folder.path(), index); }

    // Looks a child up by object name; qFatal aborts the whole run instead of failing one test, so
    // a renamed control stops every test.
    template <typename T> T* control(const char* name) const
    {
        T* found = preview->findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no control named %s", name);
        return found;
    }
    QLineEdit* pageBox() const { return control<QLineEdit>("Text1"); }
    // Buttons are named after the command's number, so a command whose value is 3 is the button
    // "Command1_3".
    QPushButton* button(prForm1::Command index) const
    {
        return control<QPushButton>(qPrintable(QStringLiteral("Command1_%1").arg(index)));
    }
};

// Each private slot is a QtTest test; a slot ending in _data supplies the rows for the test of the
// same name, and initTestCase runs once before all of them.
class PreviewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void opensOnTheFirstPage();
    void navigation_data();
    void navigation();
    void pageBoxTakesDigitsOnly();
    void fullAndHalfSize();
    void scrollBarsMoveTheSheet();
    void wheelAndKeysMoveThroughThePages();
    void printingToAPrinterSaysWhich();
    void printingToPdfOffersItsFolder_data();
    void printingToPdfOffersItsFolder();
    void printerThatCannotStartIsNamed();
    void pageImageIsRenderedAtItsSize();
    void missingPageShowsAnEmptyPage();
    void closingDeletesTheSheetsFiles();
    void aboutBox();
};

// Runs once, before the first test, so every page drawn below uses the installed font aliases.
void PreviewTest::initTestCase()
{
    platform::installFontAliases();
}

void PreviewTest::opensOnTheFirstPage()
{
    Pages pages(3);
    // Only the first 23 characters are compared: the fixed title up to and including its three
    // spaces.
    QCOMPARE(pages.preview->windowTitle().left(23), QStringLiteral("Marvisten Print V1.2   "));
    QCOMPARE(pages.preview->PageCount(), 3);
    QCOMPARE(pages.preview->CurrentPageFile(), pages.file(0));
    QCOMPARE(pages.pageBox()->text(), QStringLiteral("1"));
    // Text2 shows the page count in brackets and is disabled, so it can only be read.
    QCOMPARE(pages.control<QLineEdit>("Text2")->text(), QStringLiteral("[3]"));
    QVERIFY(!pages.control<QLineEdit>("Text2")->isEnabled());
    QVERIFY(!pages.button(prForm1::Previous)->isEnabled());
    QVERIFY(pages.button(prForm1::Next)->isEnabled());
    QVERIFY(pages.preview->Image1()->picture());
}

// Rows give the page count, the text put in the page box, the command clicked and the page
// expected. A number past the last page lands on the last page whatever the command (so Previous
// from 99 gives 5, not 98), an empty box gives page 1 for every command, and "4x2" is read by its
// leading digits as 4.
void PreviewTest::navigation_data()
{
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("page");

    QTest::newRow("99 of 5, go to") << 5 << "99" << int(prForm1::GoTo) << 5;
    QTest::newRow("99 of 5, next") << 5 << "99" << int(prForm1::Next) << 5;
    QTest::newRow("99 of 5, previous") << 5 << "99" << int(prForm1::Previous) << 5;
    QTest::newRow("empty, go to") << 5 << "" << int(prForm1::GoTo) << 1;
    QTest::newRow("empty, previous") << 5 << "" << int(prForm1::Previous) << 1;
    QTest::newRow("empty, next") << 5 << "" << int(prForm1::Next) << 1;
    QTest::newRow("go to 1") << 5 << "1" << int(prForm1::GoTo) << 1;
    QTest::newRow("3 of 5, previous") << 5 << "3" << int(prForm1::Previous) << 2;
    QTest::newRow("3 of 5, next") << 5 << "3" << int(prForm1::Next) << 4;
    QTest::newRow("leading digits") << 5 << "4x2" << int(prForm1::GoTo) << 4;
    QTest::newRow("one page, next") << 1 << "1" << int(prForm1::Next) << 1;
    QTest::newRow("one page, previous") << 1 << "1" << int(prForm1::Previous) << 1;
}

// Starts on page 2, writes the row's text into the page box, clicks the row's command and checks
// that the box, the page file and both arrow buttons all agree on the page reached.
void PreviewTest::navigation()
{
    QFETCH(int, pageCount);
    QFETCH(QString, box);
    QFETCH(int, command);
    QFETCH(int, page);

    Pages pages(pageCount);
    // From page 2, where both directions are open; one page opens none.
    pages.button(prForm1::Next)->click();
    QCOMPARE(pages.button(prForm1::Previous)->isEnabled(), pageCount > 1);
    QCOMPARE(pages.button(prForm1::Next)->isEnabled(), pageCount > 2);
    pages.pageBox()->setText(box);
    pages.button(prForm1::Command(command))->click();

    QCOMPARE(pages.pageBox()->text(), QString::number(page));
    QCOMPARE(pages.preview->CurrentPageFile(), pages.file(page - 1));
    QCOMPARE(pages.button(prForm1::Previous)->isEnabled(), page != 1);
    QCOMPARE(pages.button(prForm1::Next)->isEnabled(), page != pageCount);
    QVERIFY(pages.preview->Image1()->picture());
}

// Letters and the minus sign typed into the box are dropped, leaving only "3"; Backspace then
// empties it.
void PreviewTest::pageBoxTakesDigitsOnly()
{
    Pages pages(5);
    QLineEdit* box = pages.pageBox();
    box->clear();
    QTest::keyClicks(box, QStringLiteral("a3b-"));
    QCOMPARE(box->text(), QStringLiteral("3"));
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->text(), QString());

    // Enter jumps to the page in the box and is not typed itself.
    QTest::keyClicks(box, QStringLiteral("99"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(box->text(), QStringLiteral("5"));
    QCOMPARE(pages.preview->CurrentPageFile(), pages.file(4));
    // The preview was never shown, and jumping with Enter does not show it.
    QVERIFY(pages.preview->isVisible() == false);
}

void PreviewTest::fullAndHalfSize()
{
    Pages pages(2);
    pages.preview->show();
    auto* sheet = pages.control<QWidget>("Shape1");
    auto* horizontal = pages.control<QScrollBar>("HScroll1");
    auto* vertical = pages.control<QScrollBar>("VScroll1");
    QWidget* image = pages.preview->Image1();

    // Full size: the page at 1:1 (200 mm = 11339 twips), on a sheet as wide
    // as A4 (11906 twips) and 1000 twips taller than the page, centred on it.
    const int fullWidth = px(20000 * 144 / 254.0), fullHeight = px(25000 * 144 / 254.0);
    QCOMPARE(image->size(), QSize(fullWidth, fullHeight));
    QCOMPARE(sheet->geometry(), platform::twipsRect(250, 670, 11906, 25000 * 144 / 254.0 + 1000));
    QVERIFY(horizontal->isVisible() && vertical->isVisible() && image->isVisible() && sheet->isVisible());
    QVERIFY(qAbs(image->geometry().center().x() - sheet->geometry().center().x()) <= 1);

    // The bars are moved away from 0 here so the FullSize click below can be seen to put them back
    // to 0.
    horizontal->setValue(3333);
    vertical->setValue(2500);
    pages.button(prForm1::HalfSize)->click();
    QVERIFY(!horizontal->isVisible() && !vertical->isVisible());
    QCOMPARE(image->size(), QSize(px(20000 * 72 / 254.0), px(25000 * 72 / 254.0)));
    QCOMPARE(sheet->geometry(), platform::twipsRect(250, 670, 11906 / 2.0, 25000 * 72 / 254.0 + 500));

    // A page change keeps the size.
    pages.button(prForm1::Next)->click();
    QCOMPARE(image->size(), QSize(px(20000 * 72 / 254.0), px(25000 * 72 / 254.0)));

    // Back at full size the bars reappear and start at 0 again, not at the 3333 and 2500 set
    // before half size.
    pages.button(prForm1::FullSize)->click();
    QVERIFY(horizontal->isVisible() && vertical->isVisible());
    QCOMPARE(horizontal->value(), 0);
    QCOMPARE(vertical->value(), 0);
    QCOMPARE(image->size(), QSize(fullWidth, fullHeight));
}

// The sheet's home is 250, 670 twips; the bar values are subtracted from it, so horizontal 1111
// puts its left edge at 250 - 1111 = -861 twips. The image moves with the sheet, within 2 pixels
// of rounding.
void PreviewTest::scrollBarsMoveTheSheet()
{
    Pages pages(1);
    auto* sheet = pages.control<QWidget>("Shape1");
    QWidget* image = pages.preview->Image1();
    const QPoint offset = image->pos() - sheet->pos();

    pages.control<QScrollBar>("HScroll1")->setValue(1111);
    pages.control<QScrollBar>("VScroll1")->setValue(2500);
    QCOMPARE(sheet->pos(), QPoint(px(250 - 1111), px(670 - 2500)));
    QVERIFY((image->pos() - sheet->pos() - offset).manhattanLength() <= 2);
}

// Sends one wheel event of angle (120 a notch, down the page when negative)
// to the window, as the page and the workspace pass it on from the mouse.
void wheel(QWidget* window, int angle)
{
    // One event of angle delta (0, angle) at window point 400, 300, with no pixel delta and no
    // inversion, sent straight to the window and handled before sendEvent returns.
    QWheelEvent event(QPointF(400, 300), window->mapToGlobal(QPointF(400, 300)), QPoint(), QPoint(0, angle),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window, &event);
}

void PreviewTest::wheelAndKeysMoveThroughThePages()
{
    Pages pages(3);
    pages.preview->show();
    // 600 pixels high: the sheet (670 twips down, 14173 + 1000 high) meets
    // the window's foot (9000 twips) at a bar value of 6843.
    pages.preview->resize(px(12000), 600);
    // The sheet's foot is at 670 + 15173 = 15843 twips; raising it by 6843 brings it to the
    // window's foot at 9000.
    constexpr int foot = 670 + 15173 - 9000;
    QWidget* image = pages.preview->Image1();
    QWidget* window = pages.preview.get();
    auto* bar = pages.control<QScrollBar>("VScroll1");
    // The image holds focus from the start, so the key clicks below reach it.
    QCOMPARE(pages.preview->focusWidget(), image);
    // True only when the current page, the page box, the page file and the bar value all match at
    // once.
    const auto at = [&](int page, int value) {
        return pages.preview->currentPage() == page && pages.pageBox()->text() == QString::number(page) &&
               pages.preview->CurrentPageFile() == pages.file(page - 1) && bar->value() == value;
    };

    // A notch moves the sheet 1500 twips; the page's foot stops it, and one
    // notch more turns to the next page at its head.
    wheel(window, -120);
    QVERIFY(at(1, 1500));
    // Four more notches would reach 1500 x 5 = 7500, past 6843, so the bar stops at the foot.
    for (int i = 0; i < 4; ++i)
        wheel(window, -120);
    QVERIFY(at(1, foot));
    QVERIFY(qAbs(pages.control<QWidget>("Shape1")->geometry().bottom() + 1 - 600) <= 1);
    wheel(window, -120);
    QVERIFY(at(2, 0));
    QVERIFY(pages.button(prForm1::Previous)->isEnabled());
    // Up past the head: the previous page at its foot.
    wheel(window, 120);
    QVERIFY(at(1, foot));

    // A touchpad's small pushes turn the page once they add up to a notch.
    for (int i = 0; i < 3; ++i)
        wheel(window, -30);
    QVERIFY(at(1, foot));
    // The fourth push brings the sum to 120, a whole notch.
    wheel(window, -30);
    QVERIFY(at(2, 0));

    // PageDown goes to the foot, then to the next page; PageUp back.
    QTest::keyClick(image, Qt::Key_PageDown);
    QVERIFY(at(2, foot));
    QTest::keyClick(image, Qt::Key_PageDown);
    QVERIFY(at(3, 0));
    QVERIFY(!pages.button(prForm1::Next)->isEnabled());
    QTest::keyClick(image, Qt::Key_PageUp);
    QVERIFY(at(2, foot));
    QTest::keyClick(image, Qt::Key_Home);
    QVERIFY(at(1, 0));
    QTest::keyClick(image, Qt::Key_End);
    QVERIFY(at(3, foot));
    // Nothing beyond the last page.
    QTest::keyClick(image, Qt::Key_PageDown);
    wheel(window, -120);
    QVERIFY(at(3, foot));

    // At half size the sheet stays home and every notch turns a page.
    pages.button(prForm1::HalfSize)->click();
    // From page 3 a notch up lands on page 2 at value 0, not at its foot, because at half size the
    // sheet never scrolls.
    wheel(window, 120);
    QVERIFY(at(2, 0));
    QTest::keyClick(image, Qt::Key_PageUp);
    QVERIFY(at(1, 0));
    QCOMPARE(pages.control<QWidget>("Shape1")->pos(), QPoint(px(250), px(670)));

    // The bars keep their fixed ranges and steps.
    QCOMPARE(bar->maximum(), 15000);
    QCOMPARE(bar->singleStep(), 2500);
    QCOMPARE(bar->pageStep(), 7500);
    // The page box keeps its own keys.
    pages.pageBox()->setText(QStringLiteral("12"));
    pages.pageBox()->setCursorPosition(2);
    QTest::keyClick(pages.pageBox(), Qt::Key_Home);
    QCOMPARE(pages.pageBox()->cursorPosition(), 0);
    QCOMPARE(pages.preview->currentPage(), 1);
}

// After Next the current page is 2, which the second message names; both messages quote the fixed
// printer's name in Chinese quotation marks.
void PreviewTest::printingToAPrinterSaysWhich()
{
    Pages pages(3);
    pages.preview->runCommand(prForm1::PrintAll);
    pages.button(prForm1::Next)->click();
    pages.preview->runCommand(prForm1::PrintPage);

    QCOMPARE(pages.messages.messages.size(), size_t(2));
    const QString printer = QStringLiteral("“fixed 600-dpi A4 test printer”。");
    QCOMPARE(pages.messages.messages[0].text, QStringLiteral("已将全部 3 页送往打印机") + printer);
    QCOMPARE(pages.messages.messages[1].text, QStringLiteral("已将第 2 页送往打印机") + printer);
    for (const auto& message : pages.messages.messages) {
        QCOMPARE(message.owner, pages.preview.get());
        QCOMPARE(message.icon, platform::MessageIcon::Information);
    }
}

/// Records the folders the desktop is asked to open.
class FolderOpener : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// Rows give the answer to the question, whether a file URL handler is installed, whether a stub
// xdg-open is on the PATH, and how many folders and warnings to expect. Declining opens nothing
// and warns of nothing; without a handler the folder is not opened and one warning appears.
void PreviewTest::printingToPdfOffersItsFolder_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("desktopOpens");
    QTest::addColumn<bool>("xdgOpenInstalled");
    QTest::addColumn<int>("opened");
    QTest::addColumn<int>("warnings");

    QTest::newRow("declined") << false << true << true << 0 << 0;
    QTest::newRow("opened") << true << true << true << 1 << 0;
    QTest::newRow("the desktop cannot open it") << true << false << true << 0 << 1;
    QTest::newRow("no xdg-open") << true << false << false << 0 << 1;
}

void PreviewTest::printingToPdfOffersItsFolder()
{
    QFETCH(bool, answer);
    QFETCH(bool, desktopOpens);
    QFETCH(bool, xdgOpenInstalled);
    QFETCH(int, opened);
    QFETCH(int, warnings);

    QTemporaryDir pdfFolder;
    const auto pdfPrinter = platform::PagedPrinter::pdfPrinter(pdfFolder.path());
    Pages pages(2, pdfPrinter.get());
    pages.messages.yesNoAnswers.push_back(answer);
    FolderOpener opener;
    if (desktopOpens)
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");
    // The programs on the PATH: a stand-in xdg-open that does nothing, or none.
    QTemporaryDir programs;
    if (xdgOpenInstalled) {
        QFile xdgOpen(programs.filePath(QStringLiteral("xdg-open")));
        QVERIFY(xdgOpen.open(QIODevice::WriteOnly));
        // The stub does nothing and exits with 0.
        xdgOpen.write("#!/bin/sh\nexit 0\n");
        xdgOpen.close();
        QVERIFY(xdgOpen.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    }
    const QByteArray path = qgetenv("PATH");
    // PATH is replaced, not extended, so in the "no xdg-open" row no xdg-open installed on the
    // system can be found.
    qputenv("PATH", QFile::encodeName(programs.path()));
    pages.preview->runCommand(prForm1::PrintAll);
    // PATH and the URL handler are restored before any check, since a failing QCOMPARE returns
    // from the test at once.
    qputenv("PATH", path);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    const QString pdf = pdfPrinter->lastOutputFile();
    // The PDF is written directly in the folder given to pdfPrinter; both sides are compared as
    // absolute paths.
    QCOMPARE(QFileInfo(pdf).absolutePath(), QFileInfo(pdfFolder.path()).absoluteFilePath());
    QVERIFY(QFileInfo(pdf).size() > 0);
    QCOMPARE(pages.messages.questions.size(), size_t(1));
    QCOMPARE(pages.messages.questions[0].owner, pages.preview.get());
    QCOMPARE(pages.messages.questions[0].text,
             QStringLiteral("没有设置打印机，全部 2 页已写入PDF文件：\n%1\n\n打开它所在的文件夹吗？").arg(pdf));
    QCOMPARE(opener.opened.size(), opened);
    if (opened)
        QCOMPARE(opener.opened[0], QUrl::fromLocalFile(QFileInfo(pdf).absolutePath()));
    QCOMPARE(int(pages.messages.messages.size()), warnings);
    if (warnings) {
        const QString& text = pages.messages.messages[0].text;
        QCOMPARE(pages.messages.messages[0].owner, pages.preview.get());
        QVERIFY(text.contains(QFileInfo(pdf).absolutePath()));
        // Without xdg-open the message names what is missing.
        QCOMPARE(text.contains(QStringLiteral("xdg-utils")), !xdgOpenInstalled);
    }
}

// The printer is given a folder "missing" under root that is never created; printing fails, and
// the warning joins the printer's description and its last failure, which names that folder. No
// question is asked.
void PreviewTest::printerThatCannotStartIsNamed()
{
    QTemporaryDir root;
    const auto pdfPrinter = platform::PagedPrinter::pdfPrinter(root.filePath(QStringLiteral("missing")));
    Pages pages(1, pdfPrinter.get());
    pages.preview->runCommand(prForm1::PrintPage);
    QCOMPARE(pages.messages.messages.size(), size_t(1));
    QCOMPARE(pages.messages.messages[0].icon, platform::MessageIcon::Warning);
    QCOMPARE(pages.messages.messages[0].owner, pages.preview.get());
    QCOMPARE(pages.messages.messages[0].text,
             QStringLiteral("无法打印：%1\n%2").arg(pdfPrinter->description(), pdfPrinter->lastFailure()));
    QVERIFY(pdfPrinter->lastFailure().contains(root.filePath(QStringLiteral("missing"))));
    QVERIFY(pages.messages.questions.empty());
}

// For both sizes the rendered image matches the image's contents rectangle times its device pixel
// ratio.
void PreviewTest::pageImageIsRenderedAtItsSize()
{
    Pages pages(1);
    preview::PageImage* image = pages.preview->Image1();
    for (const prForm1::Command size : {prForm1::FullSize, prForm1::HalfSize}) {
        pages.button(size)->click();
        const QImage rendered = image->rendered();
        QCOMPARE(rendered.size(), image->contentsRect().size() * rendered.devicePixelRatio());
        // The thick line across the middle (y = 125 mm of 250) is drawn, the
        // paper above it is white.
        const int middle = rendered.height() / 2;
        // At a twentieth of the width the point lies on the line, which spans the whole width;
        // black() of 255 means full black, and a tenth of the height above it (25 mm) is white
        // paper.
        QCOMPARE(rendered.pixelColor(rendered.width() / 20, middle).black(), 255);
        QCOMPARE(rendered.pixelColor(rendered.width() / 20, middle - rendered.height() / 10), QColor(Qt::white));
    }
}

// The page file is removed after the preview opened; going to page 2 still names that file but
// shows no picture and renders white, while page 3 shows its picture again.
void PreviewTest::missingPageShowsAnEmptyPage()
{
    Pages pages(3);
    QVERIFY(QFile::remove(pages.file(1)));
    pages.button(prForm1::Next)->click();
    QCOMPARE(pages.preview->CurrentPageFile(), pages.file(1));
    QVERIFY(!pages.preview->Image1()->picture());
    const QImage rendered = pages.preview->Image1()->rendered();
    QCOMPARE(rendered.pixelColor(rendered.width() / 20, rendered.height() / 2), QColor(Qt::white));
    pages.button(prForm1::Next)->click();
    QVERIFY(pages.preview->Image1()->picture());
}

void PreviewTest::closingDeletesTheSheetsFiles()
{
    Pages pages(3);
    // Files of an earlier, longer run: t3.emf is one name past the pages and
    // goes too, t4.emf stays.
    for (int i : {3, 4})
        QFile::copy(pages.file(0), pages.file(i));
    pages.preview->show();
    // close() returning true means the window accepted the close.
    QVERIFY(pages.preview->close());
    for (int i = 0; i < 4; ++i)
        QVERIFY2(!QFile::exists(pages.file(i)), qPrintable(pages.file(i)));
    QVERIFY(QFile::exists(pages.file(4)));
    QVERIFY(!QFile::exists(sheet::reportFilePath(pages.folder.path())));
}

// Clicking About opens a modal box whose loop blocks the click; the zero-delay timer runs inside
// that loop, checks the box and clicks OK to end it. A failing check returns from the lambda only,
// leaving checked false so the last QVERIFY fails.
void PreviewTest::aboutBox()
{
    Pages pages(1);
    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<preview::frmAbout*>(QApplication::activeModalWidget());
        QVERIFY(about);
        QCOMPARE(about->windowTitle(), QStringLiteral("PrintAbout"));
        QCOMPARE(about->size(), QSize(px(5040), px(3360)));
        QCOMPARE(about->findChild<QLabel*>(QStringLiteral("SkinLabel1"))->text(),
                 QStringLiteral("Marvisten 打印控件 V1.2"));
        const QLabel* picture = about->findChild<QLabel*>(QStringLiteral("Picture1"));
        QVERIFY(!picture->pixmap().isNull());
        QCOMPARE(picture->pos(), QPoint(px(120), px(120)));
        QCOMPARE(picture->size(), picture->pixmap().size());
        QVERIFY(!about->styleSheet().isEmpty());
        checked = true;
        about->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
    pages.button(prForm1::About)->click();
    QVERIFY(checked);
}

// Creates the application object, runs every test slot in PreviewTest, and pulls in the moc output
// that the Q_OBJECT classes in this file need.
QTEST_MAIN(PreviewTest)
#include "tst_preview.moc"
