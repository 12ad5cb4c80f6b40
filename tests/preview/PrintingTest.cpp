// Printing from the preview and from the page object: what reaches the
// printer, and what lands on paper (a PDF, rasterised) through the PDF printer
// and through a real CUPS queue.

#include "tests/platform/ScriptedMessages.hpp"
#include "tests/sheet/SheetFixture.hpp"

#include "client/meta/PagePicture.hpp"
#include "client/preview/PageImage.hpp"
#include "client/preview/PreviewWindow.hpp"
#include "client/sheet/Printing.hpp"
#include "platform/CupsScheduler.hpp"
#include "platform/PagedPrinter.hpp"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

namespace preview::test {
namespace {

using sheet::test::repeatedLines;
using sheet::test::SheetTest;

// A sheet of `lines` input lines of two characters, written for printer.
std::int32_t writeInputSheet(platform::Printer& printer, const QString& folder, int lines,
                             std::int32_t gridColour = sheet::kDefaultGridLineColor)
{
    sheet::preparePrinter(printer);
    sheet::SheetSource source;
    source.text = repeatedLines(QStringLiteral("字字"), lines);
    source.gridLineColor = gridColour;
    meta::EnhMeta page(printer);
    return sheet::writeSheet(page, source, folder);
}

class PreviewPrinting : public SheetTest {
protected:
    ScriptedMessages boxes; // the preview's

    void SetUp() override { sheet::preparePrinter(printer); }

    std::int32_t writePages(int lines)
    {
        sheet::SheetSource source;
        source.text = repeatedLines(QStringLiteral("字"), lines);
        return write(source);
    }
};

TEST_F(PreviewPrinting, AllPagesGoOutAsOneDocumentAtTheScaleOrigin)
{
    ASSERT_EQ(writePages(40), 3);
    prForm1 preview(printer, folder.path(), boxes, nullptr);
    preview.openPages(3, pageFile(2));
    preview.runCommand(prForm1::Next);
    preview.runCommand(prForm1::PrintAll);

    ASSERT_EQ(printer.documents().size(), 1);
    const platform::FixedPrinter::Document& document = printer.documents().first();
    ASSERT_EQ(document.size(), 3);
    // The scale's origin lies 5 of 210 units across and 20 of 297 down the
    // printable area; pages print in their own size.
    const QSizeF area = printer.printableMillimetres().size() / 25.4 * 600;
    for (const platform::FixedPrinter::Page& page : document) {
        ASSERT_EQ(page.size(), 1);
        EXPECT_EQ(page[0].pictureHimetric, QSize(20000, 25000));
        EXPECT_NEAR(page[0].target.left(), 5.0 / 210 * area.width(), 1e-6);
        EXPECT_NEAR(page[0].target.top(), 20.0 / 297 * area.height(), 1e-6);
        EXPECT_NEAR(page[0].target.width(), 20000 * 600 / 2540.0, 1e-6);
    }
    // The page shown before comes back.
    EXPECT_TRUE(preview.CurrentPageFile().endsWith(QStringLiteral("/t1.emf")));
    ASSERT_TRUE(preview.Image1()->picture());
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(PreviewPrinting, OnePageStartsNoSecondPrinterPage)
{
    ASSERT_EQ(writePages(3), 1);
    prForm1 preview(printer, folder.path(), boxes, nullptr);
    preview.openPages(1, pageFile(0));
    preview.runCommand(prForm1::PrintAll);
    ASSERT_EQ(printer.documents().size(), 1);
    EXPECT_EQ(printer.documents()[0].size(), 1);
}

TEST_F(PreviewPrinting, EachCurrentPagePrintIsADocumentOfItsOwn)
{
    ASSERT_EQ(writePages(20), 2);
    prForm1 preview(printer, folder.path(), boxes, nullptr);
    preview.openPages(2, pageFile(1));
    preview.runCommand(prForm1::PrintPage);
    preview.runCommand(prForm1::PrintPage);
    ASSERT_EQ(printer.documents().size(), 2);
    for (const auto& document : printer.documents()) {
        ASSERT_EQ(document.size(), 1);
        EXPECT_EQ(document[0].size(), 1);
    }
}

TEST_F(PreviewPrinting, AMissingPageFileLeavesItsPrinterPageEmpty)
{
    ASSERT_EQ(writePages(40), 3);
    prForm1 preview(printer, folder.path(), boxes, nullptr);
    preview.openPages(3, pageFile(2));
    ASSERT_TRUE(QFile::remove(pageFile(1)));
    preview.runCommand(prForm1::PrintAll);
    ASSERT_EQ(printer.documents().size(), 1);
    const auto& document = printer.documents()[0];
    ASSERT_EQ(document.size(), 3);
    EXPECT_EQ(document[0].size(), 1);
    EXPECT_TRUE(document[1].isEmpty());
    EXPECT_EQ(document[2].size(), 1);
}

TEST_F(PreviewPrinting, PrintMetaWithoutAPageSaysSo)
{
    meta::EnhMeta page(printer, &messages);
    page.PrintMeta();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("No Printfile !"));
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("PrintMeta"));
    EXPECT_TRUE(printer.documents().isEmpty());
}

TEST_F(PreviewPrinting, PrintMetaFinishesAnOpenPageAndShowsItInThePreview)
{
    prForm1 preview(printer, folder.path(), boxes, nullptr);
    {
        meta::EnhMeta page(printer, &messages);
        page.setPreviewHook(&preview);
        page.OpenMeta(pageFile(0), 0, 0, 10000, 5000);
        page.L_Line(100, 100, 900, 400);
        page.PrintMeta();
        EXPECT_FALSE(page.pageOpen());
        ASSERT_TRUE(preview.Image1()->picture());
        EXPECT_EQ(preview.Image1()->picture()->sizeHimetric(), QSize(10000, 5000));
        EXPECT_FALSE(preview.isVisible());
    }
    // Releasing the page object empties the preview's picture.
    EXPECT_FALSE(preview.Image1()->picture());
    ASSERT_EQ(printer.documents().size(), 1);
    ASSERT_EQ(printer.documents()[0].size(), 1);
    EXPECT_EQ(printer.documents()[0][0][0].pictureHimetric, QSize(10000, 5000));
    EXPECT_TRUE(messages.shown.isEmpty());
}

// ---------------------------------------------------------------- on paper

// Where a point of the page (page units) lands on the paper, in pixels of a
// raster at dpi, for a printer set up by sheet::preparePrinter.
QPointF onPaper(const platform::Printer& printer, double x, double y, double dpi)
{
    const QRectF area = printer.printableMillimetres();
    const double left = area.left() + 5.0 / 210 * area.width() + x / 10;
    const double top = area.top() + 20.0 / 297 * area.height() + y / 10;
    return QPointF(left, top) * dpi / 25.4;
}

int pdfPageCount(const QString& pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    if (!info.waitForFinished(30000) || info.exitCode() != 0)
        return -1;
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(info.readAllStandardOutput()));
    return pages.hasMatch() ? pages.captured(1).toInt() : -1;
}

QImage rasterisedFirstPage(const QString& pdf, double dpi, const QString& folder)
{
    const QString stem = folder + QStringLiteral("/page");
    QProcess raster;
    raster.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                              QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                              QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, stem});
    if (!raster.waitForFinished(60000) || raster.exitCode() != 0)
        return {};
    return QImage(stem + QStringLiteral(".png"));
}

// Pixels within box (in pixels) that pass test.
template <typename Test> int countPixels(const QImage& image, const QRectF& box, Test test)
{
    int count = 0;
    const QRect pixels = box.toAlignedRect().intersected(image.rect());
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            count += test(image.pixelColor(x, y));
    return count;
}

// The first page of a printed input sheet in a blue grid, rasterised: the
// staff's top line lies where the layout puts it, "字" stands in the first
// square and the sixth square is empty.
void expectSheetOnPaper(const QString& pdf, const platform::Printer& printer)
{
    ASSERT_EQ(pdfPageCount(pdf), 3) << qPrintable(pdf);
    QTemporaryDir raster;
    constexpr double dpi = 100;
    const QImage page = rasterisedFirstPage(pdf, dpi, raster.path());
    ASSERT_FALSE(page.isNull()) << "pdftoppm failed on " << qPrintable(pdf);

    const double mm = dpi / 25.4;
    const auto blue = [](const QColor& c) { return c.blue() > 150 && c.blue() - c.red() > 60; };
    const auto dark = [](const QColor& c) { return c.red() < 110 && c.green() < 110 && c.blue() < 110; };

    // Staff top line of row 0: y = 50, from x = 25 to 1953; looked for around
    // x = 500, 1.5 mm up and down.
    const QPointF line = onPaper(printer, 500, 50, dpi);
    EXPECT_GT(countPixels(page, QRectF(line.x() - 2 * mm, line.y() - 1.5 * mm, 4 * mm, 3 * mm), blue), 0);
    EXPECT_EQ(countPixels(page, QRectF(line.x() - 2 * mm, line.y() - 4 * mm, 4 * mm, 1.5 * mm), blue), 0);

    // The squares of row 0: from y = 103.55 to 210.65, 107.1 wide.
    const auto square = [&](int column) {
        const QPointF topLeft = onPaper(printer, 25 + column * 107.1, 103.55, dpi);
        return QRectF(topLeft + QPointF(1, 1), QSizeF(107.1 * mm / 10 - 2, 107.1 * mm / 10 - 2));
    };
    EXPECT_GT(countPixels(page, square(0), dark), 20);
    EXPECT_EQ(countPixels(page, square(5), dark), 0);
}

TEST(PrintedSheet, PdfPrinterWritesEveryPageAndSaysWhere)
{
    QTemporaryDir pages, pdfFolder;
    auto printer = platform::PagedPrinter::pdfPrinter(pdfFolder.path());
    ASSERT_EQ(writeInputSheet(*printer, pages.path(), 40, 0xFF0000), 3);

    ScriptedMessages messages;
    prForm1 preview(*printer, pages.path(), messages, nullptr);
    preview.openPages(3, sheet::pageFilePath(pages.path(), 2));
    preview.runCommand(prForm1::PrintAll);

    const QString pdf = printer->lastOutputFile();
    ASSERT_TRUE(QFile::exists(pdf));
    ASSERT_EQ(messages.questions.size(), 1u);
    EXPECT_TRUE(messages.questions[0].text.contains(pdf));
    expectSheetOnPaper(pdf, *printer);
}

// Where cups-pdf puts the jobs of this user ("Out" of its configuration).
QString cupsPdfOutputFolder()
{
    const passwd* user = getpwuid(getuid());
    const QString home = user ? QString::fromLocal8Bit(user->pw_dir) : QDir::homePath();
    QString out = QStringLiteral("${HOME}/PDF");
    QFile config(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (config.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : config.readAll().split('\n')) {
            if (line.startsWith("Out "))
                out = QString::fromLocal8Bit(line.mid(4).trimmed());
        }
    }
    return out.replace(QStringLiteral("${HOME}"), home)
        .replace(QStringLiteral("${USER}"), user ? QString::fromLocal8Bit(user->pw_name) : QString());
}

// A PDF of the document "Marvisten" that appears in folder after since and
// is complete; empty when none comes within a minute.
QString waitForJob(const QString& folder, const QDateTime& since)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000) {
        const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("Marvisten*.pdf")}, QDir::Files);
        for (const QFileInfo& file : files) {
            if (file.lastModified() >= since && pdfPageCount(file.filePath()) > 0)
                return file.filePath();
        }
        QThread::msleep(200);
    }
    return {};
}

// Printing through the default printer, as the window does, where that is a
// cups-pdf queue; a real printer would put the jobs on paper.
class CupsPrinting : public ::testing::Test {
protected:
    void SetUp() override
    {
        const platform::cups::DefaultQueue found = platform::cups::lookUpDefaultQueue();
        if (found.status != platform::cups::DefaultQueue::Found)
            GTEST_SKIP() << "no default printer configured (scripts/start-printer, run as root, makes one)";
        if (!QPrinterInfo::printerInfo(found.queue).makeAndModel().contains(QStringLiteral("PDF"), Qt::CaseInsensitive))
            GTEST_SKIP() << "the default printer is not a cups-pdf queue";
        queue = found.queue;
        printer = platform::PagedPrinter::defaultPrinter(pdfFolder.path());
    }

    QString queue;
    QTemporaryDir pages;
    QTemporaryDir pdfFolder; // where documents would go without a printer
    std::unique_ptr<platform::PagedPrinter> printer;
};

TEST_F(CupsPrinting, QueueReceivesAllPages)
{
    ASSERT_EQ(writeInputSheet(*printer, pages.path(), 40, 0xFF0000), 3);
    const QDateTime since = QDateTime::currentDateTime().addSecs(-1);
    ScriptedMessages messages;
    prForm1 preview(*printer, pages.path(), messages, nullptr);
    preview.openPages(3, sheet::pageFilePath(pages.path(), 2));
    preview.runCommand(prForm1::PrintAll);
    // The preview names the queue the pages went to.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("已将全部 3 页送往打印机“%1”。").arg(queue));
    EXPECT_EQ(messages.messages[0].owner, &preview);

    const QString pdf = waitForJob(cupsPdfOutputFolder(), since);
    ASSERT_FALSE(pdf.isEmpty()) << "no job arrived in " << qPrintable(cupsPdfOutputFolder());
    expectSheetOnPaper(pdf, *printer);
    QFile::remove(pdf);
}

// Stops the CUPS scheduler while it lives, then starts it again with the
// command line it was started with and waits until it answers. Only for a
// scheduler that put itself into the background: one kept in the foreground
// belongs to a supervisor that would start it again on its own.
class StoppedScheduler {
public:
    StoppedScheduler()
    {
        QProcess pgrep;
        pgrep.start(QStringLiteral("pgrep"), {QStringLiteral("-x"), QStringLiteral("cupsd")});
        pgrep.waitForFinished(10000);
        QList<pid_t> live;
        for (const QByteArray& pid : pgrep.readAllStandardOutput().split('\n')) {
            if (pid.toInt() > 0 && running(pid.toInt()))
                live << pid.toInt();
        }
        if (live.size() != 1) {
            why_ = QStringLiteral("not one cupsd running");
            return;
        }
        pid_ = live.first();
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid_));
        if (!cmdline.open(QIODevice::ReadOnly)) {
            why_ = QStringLiteral("cupsd's command line unreadable");
            return;
        }
        for (const QByteArray& argument : cmdline.readAll().split('\0')) {
            if (!argument.isEmpty())
                command_ << QString::fromLocal8Bit(argument);
        }
        for (QString& argument : command_) {
            if (argument == QLatin1String("-f") || argument == QLatin1String("-F") || argument == QLatin1String("-l")) {
                why_ = QStringLiteral("cupsd runs in the foreground, under a supervisor");
                return;
            }
            // The daemon's background copy carries -C for the -c it was given.
            if (argument == QLatin1String("-C"))
                argument = QStringLiteral("-c");
        }
        if (geteuid() != 0 || ::kill(pid_, SIGTERM) != 0) {
            why_ = QStringLiteral("stopping cupsd needs root");
            return;
        }
        stopped_ = true;
        QElapsedTimer waited;
        waited.start();
        while (running(pid_) && waited.elapsed() < 10000)
            QThread::msleep(20);
    }

    ~StoppedScheduler()
    {
        if (!stopped_)
            return;
        QProcess::execute(command_.first(), command_.mid(1)); // returns once the daemon is ready
        QElapsedTimer waited;
        waited.start();
        while (platform::cups::lookUpDefaultQueue().status == platform::cups::DefaultQueue::Unreachable &&
               waited.elapsed() < 10000)
            QThread::msleep(50);
    }

    StoppedScheduler(const StoppedScheduler&) = delete;
    StoppedScheduler& operator=(const StoppedScheduler&) = delete;

    // Why the scheduler was not stopped; empty when it was.
    QString whyNot() const { return why_; }

private:
    // The process is there and not a zombie waiting for its parent to reap it.
    static bool running(pid_t pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray fields = stat.readAll();
        const qsizetype afterName = fields.lastIndexOf(')');
        return afterName >= 0 && fields.mid(afterName + 2, 1) != "Z";
    }

    pid_t pid_ = 0;
    QStringList command_;
    QString why_;
    bool stopped_ = false;
};

// The scheduler stops after the preview opened on its default queue: the
// print command reports the failure with its reason, not pages sent.
TEST_F(CupsPrinting, SchedulerStoppedAfterThePreviewOpenedIsAFailure)
{
    ASSERT_EQ(writeInputSheet(*printer, pages.path(), 3), 1);
    ScriptedMessages messages;
    prForm1 preview(*printer, pages.path(), messages, nullptr);
    preview.openPages(1, sheet::pageFilePath(pages.path(), 0));
    {
        const StoppedScheduler stopped;
        if (!stopped.whyNot().isEmpty())
            GTEST_SKIP() << qPrintable(stopped.whyNot());
        preview.runCommand(prForm1::PrintAll);
    }
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].icon, platform::MessageIcon::Warning);
    EXPECT_TRUE(messages.messages[0].text.startsWith(QStringLiteral("无法打印：%1\n").arg(queue)))
        << qPrintable(messages.messages[0].text);
    EXPECT_TRUE(messages.questions.empty());
    EXPECT_TRUE(QDir(pdfFolder.path()).isEmpty());
    // The scheduler is back as it was, with the same default.
    EXPECT_EQ(platform::cups::lookUpDefaultQueue().queue, queue);
}

} // namespace
} // namespace preview::test
