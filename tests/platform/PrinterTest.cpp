/*
 * Tests the printers. FixedPrinter records documents, pages and items in memory on a 600-dpi page,
 * with scale modes, orientation, paper and a text position. PagedPrinter's PDF printers write one
 * file per document, under a fresh name or to a named file, and fail a whole document whose start
 * failed. The CUPS printers need a running scheduler, and root to add a queue; without them their
 * tests are skipped. The default printer is checked to look up the queue as each document starts
 * and to fall back to PDF files in the documents folder.
 */
#include "platform/CupsScheduler.hpp"
#include "platform/FixedPrinter.hpp"
#include "platform/PagedPrinter.hpp"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace platform {
namespace {

// A plain picture of a given physical size that paints a filled rectangle.
class BoxPicture final : public Picture {
public:
    // The size is in himetric, hundredths of a millimetre; render ignores it and fills whatever
    // target it is given.
    explicit BoxPicture(QSize himetric)
        : size_(himetric)
    {
    }
    QSize sizeHimetric() const override { return size_; }
    void render(QPainter& painter, const QRectF& target) const override { painter.fillRect(target, Qt::black); }

private:
    QSize size_;
};

TEST(FixedPrinter, DescribesA600DpiA4Device)
{
    FixedPrinter printer;
    const ReferenceDevice device = printer.referenceDevice();
    EXPECT_EQ(device.dpiX, 600);
    EXPECT_EQ(device.dpiY, 600);
    // A4 is 4961 x 7016 pixels at 600 dpi; less a 100-pixel border all round.
    EXPECT_EQ(device.widthPixels, 4761);
    EXPECT_EQ(device.heightPixels, 6816);
    // The millimetres follow from the pixels: 4761 / 600 × 25.4 = 201.5, given as 202, and 6816
    // gives 288.5, given as 289.
    EXPECT_EQ(device.widthMillimetres, 202);
    EXPECT_EQ(device.heightMillimetres, 289);
    EXPECT_EQ(printer.paperSize(), Printer::A4);
    EXPECT_EQ(printer.orientation(), Printer::Portrait);
    // 210 / 25.4 × 1440 = 11905.5, given as 11906; this width is of the whole sheet, not the
    // printable area.
    EXPECT_EQ(printer.pageWidthTwips(), 11906); // 210 mm
    EXPECT_EQ(printer.fontName(), QStringLiteral(u"宋体"));
}

TEST(FixedPrinter, TwipsScaleMeasuresThePrintableArea)
{
    FixedPrinter printer;
    // Switching away and back checks that Twips sets its own scale, whatever mode came before.
    printer.setScaleMode(Printer::Millimetres);
    printer.setScaleMode(Printer::Twips);
    EXPECT_EQ(printer.scaleLeft(), 0);
    // 4761 / 600 = 7.935 inches of printable width, about 11426 twips, with a zero left edge.
    EXPECT_NEAR(printer.scaleWidth(), 4761.0 / 600 * 1440, 1.0);
    EXPECT_NEAR(printer.scaleHeight(), 6816.0 / 600 * 1440, 1.0);
}

TEST(FixedPrinter, OrientationSwapsTheAreaAndKeepsTheScaleMode)
{
    FixedPrinter printer;
    const double portraitWidth = printer.scaleWidth();
    printer.setOrientation(Printer::Landscape);
    EXPECT_EQ(printer.orientation(), Printer::Landscape);
    EXPECT_EQ(printer.pageWidthTwips(), 16838); // 297 mm
    // Landscape swaps the printable area, so the new height is the old width.
    EXPECT_NEAR(printer.scaleHeight(), portraitWidth, 1e-6);
    // An orientation code outside the enumeration is ignored, and Landscape stays.
    printer.setOrientation(Printer::Orientation(3));
    EXPECT_EQ(printer.orientation(), Printer::Landscape);
}

TEST(FixedPrinter, PaperSizeCodes)
{
    FixedPrinter printer;
    printer.setPaperSize(Printer::A3);
    EXPECT_EQ(printer.paperSize(), Printer::A3);
    EXPECT_EQ(printer.pageWidthTwips(), 16838);
    // An unknown paper code is ignored, so A3 and its 16838-twip width stay.
    printer.setPaperSize(Printer::PaperSize(12345));
    EXPECT_EQ(printer.paperSize(), Printer::A3);
}

TEST(FixedPrinter, UserScaleMovesTheOriginOfPictures)
{
    FixedPrinter printer;
    printer.setPaperSize(Printer::A4);
    printer.setScaleMode(Printer::Millimetres);
    printer.setScaleLeft(-5);
    printer.setScaleTop(-20);
    printer.setScaleWidth(210);
    printer.setScaleHeight(297);
    // Setting any of left, top, width or height switches the mode to UserScale.
    EXPECT_EQ(printer.scaleMode(), Printer::UserScale);
    printer.setCurrentX(0);
    printer.setCurrentY(0);

    // A 200 mm x 250 mm page at the origin, in its own size.
    printer.paintPicture(BoxPicture(QSize(20000, 25000)), 0, 0);
    printer.endDoc();
    ASSERT_EQ(printer.documents().size(), 1);
    ASSERT_EQ(printer.documents()[0].size(), 1);
    // Indexed as documents()[document][page][item].
    const FixedPrinter::Item& item = printer.documents()[0][0][0];
    // The left edge sits 5 of the 210 user units into the unrounded printable width: 210 / 25.4 ×
    // 600 − 200 ≈ 4760.6 pixels, so about 113.35 pixels. The top is 20 of 297 units of about
    // 6815.7 pixels, about 458.97. The size is 20000 / 2540 × 600 ≈ 4724.4 pixels wide, whatever
    // the user scale.
    EXPECT_NEAR(item.target.left(), 5.0 / 210 * (210 / 25.4 * 600 - 200), 1e-6);
    EXPECT_NEAR(item.target.top(), 20.0 / 297 * (297 / 25.4 * 600 - 200), 1e-6);
    EXPECT_NEAR(item.target.width(), 20000 * 600 / 2540.0, 1e-6);
    EXPECT_NEAR(item.target.height(), 25000 * 600 / 2540.0, 1e-6);
}

TEST(FixedPrinter, DocumentsHoldTheirPagesInOrder)
{
    FixedPrinter printer;
    // endDoc with nothing drawn makes no empty document.
    printer.endDoc(); // nothing printed: no document
    EXPECT_TRUE(printer.documents().isEmpty());

    printer.paintPicture(BoxPicture(QSize(100, 100)), 0, 0);
    printer.newPage();
    printer.paintPicture(BoxPicture(QSize(200, 200)), 0, 0);
    printer.endDoc();
    // The empty text opens the second document; its one page ends up holding a single item.
    printer.printText(QString()); // starts a page of its own
    printer.paintPicture(BoxPicture(QSize(300, 300)), 0, 0);
    printer.endDoc();

    ASSERT_EQ(printer.documents().size(), 2);
    ASSERT_EQ(printer.documents()[0].size(), 2);
    EXPECT_EQ(printer.documents()[0][0][0].pictureHimetric, QSize(100, 100));
    EXPECT_EQ(printer.documents()[0][1][0].pictureHimetric, QSize(200, 200));
    ASSERT_EQ(printer.documents()[1].size(), 1);
    EXPECT_EQ(printer.documents()[1][0].size(), 1);
    EXPECT_FALSE(printer.documentOpen());
}

TEST(FixedPrinter, PrintedTextMovesToTheNextLine)
{
    FixedPrinter printer;
    printer.setCurrentX(100);
    printer.printText(QStringLiteral("abc"));
    EXPECT_EQ(printer.currentX(), 0);
    EXPECT_GT(printer.currentY(), 0);
    printer.endDoc();
    ASSERT_EQ(printer.documents().size(), 1);
    EXPECT_EQ(printer.documents()[0][0][0].text, QStringLiteral("abc"));
    // The text is placed where it started, 100 twips = 100 × 600 / 1440 ≈ 41.67 pixels. Afterwards
    // X returns to 0 and Y moves down one line.
    EXPECT_NEAR(printer.documents()[0][0][0].target.left(), 100.0 * 600 / 1440, 1e-6);
}

TEST(PagedPrinter, PdfPrinterWritesOneFilePerDocument)
{
    QTemporaryDir dir;
    // The PDF printer also works at 600 dpi. Each endDoc closes one file, and "/Count 2" is the
    // page count in the first file's page tree.
    auto printer = PagedPrinter::pdfPrinter(dir.path());
    EXPECT_EQ(printer->dpiX(), 600);
    printer->paintPicture(BoxPicture(QSize(2540, 2540)), 0, 0);
    printer->newPage();
    printer->paintPicture(BoxPicture(QSize(2540, 2540)), 0, 0);
    printer->endDoc();
    const QString first = printer->lastOutputFile();
    printer->printText(QStringLiteral("second"));
    printer->endDoc();
    EXPECT_NE(printer->lastOutputFile(), first);

    const QStringList files = QDir(dir.path()).entryList({QStringLiteral("*.pdf")});
    ASSERT_EQ(files.size(), 2);
    QFile pdf(first);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_TRUE(bytes.contains("/Count 2"));
}

// Files already there under the names a document of these seconds would
// take keep their bytes; the document takes a free name beside them.
TEST(PagedPrinter, PdfPrinterReplacesNoFile)
{
    QTemporaryDir dir;
    const QDateTime now = QDateTime::currentDateTime();
    QStringList taken;
    // Both names are taken for three consecutive seconds, so the check holds even if the clock
    // ticks over before the document starts. Each taken file holds "kept".
    for (int second = 0; second < 3; ++second) {
        const QString stem = dir.filePath(QStringLiteral("Marvisten-") +
                                          now.addSecs(second).toString(QStringLiteral("yyyyMMdd-HHmmss")));
        taken << stem + QStringLiteral(".pdf") << stem + QStringLiteral("-2.pdf");
    }
    for (const QString& path : taken) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }

    auto printer = PagedPrinter::pdfPrinter(dir.path());
    printer->paintPicture(BoxPicture(QSize(2540, 2540)), 0, 0);
    printer->endDoc();

    const QString written = printer->lastOutputFile();
    // With the plain name and -2 taken, the first free name ends in -3.
    EXPECT_TRUE(written.endsWith(QStringLiteral("-3.pdf"))) << qPrintable(written);
    for (const QString& path : taken) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("kept")) << qPrintable(path);
    }
    QFile pdf(written);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
}

TEST(PagedPrinter, PdfPrinterWithoutFolderPrintsNothingAndSaysWhy)
{
    // With no folder no document can open; the reason shows up only after endDoc.
    auto printer = PagedPrinter::pdfPrinter(QString());
    printer->paintPicture(BoxPicture(QSize(100, 100)), 0, 0);
    EXPECT_FALSE(printer->documentOpen());
    printer->endDoc();
    EXPECT_FALSE(printer->lastFailure().isEmpty());
}

// A document whose start failed stays failed to its end: the pages after a
// failed first one do not start half a document of their own.
TEST(PagedPrinter, DocumentThatCouldNotStartFailsWhole)
{
    QTemporaryDir dir;
    // The folder does not exist when the first page is painted. It is made before the second page,
    // yet the document stays failed and no file appears.
    const QString folder = dir.filePath(QStringLiteral("later"));
    const QString path = folder + QStringLiteral("/sheet.pdf");
    auto printer = PagedPrinter::pdfFilePrinter(path);
    printer->paintPicture(BoxPicture(QSize(2540, 2540)), 0, 0);
    ASSERT_FALSE(printer->documentOpen());
    ASSERT_TRUE(QDir().mkpath(folder));
    printer->newPage();
    printer->paintPicture(BoxPicture(QSize(2540, 2540)), 0, 0);
    EXPECT_FALSE(printer->documentOpen());
    printer->endDoc();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(printer->lastFailure().contains(path)) << qPrintable(printer->lastFailure());

    // The next document starts afresh.
    printer->paintPicture(BoxPicture(QSize(2540, 2540)), 0, 0);
    EXPECT_TRUE(printer->documentOpen());
    printer->endDoc();
    EXPECT_TRUE(printer->lastFailure().isEmpty());
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().contains("/Count 1"));
}

TEST(PagedPrinter, PdfFilePrinterWritesTheNamedFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    auto printer = PagedPrinter::pdfFilePrinter(path);
    // Two documents go to the same path, of 2 pages and then 1. The second replaces the first, so
    // one file is left and it says "/Count 1".
    for (int pages : {2, 1}) {
        for (int i = 0; i < pages; ++i) {
            if (i > 0)
                printer->newPage();
            printer->paintPicture(BoxPicture(QSize(2540, 2540)), 0, 0);
        }
        printer->endDoc();
        EXPECT_EQ(printer->lastOutputFile(), path);
        QFile pdf(path);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        EXPECT_TRUE(pdf.readAll().contains(QByteArray("/Count ") + QByteArray::number(pages)));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);

    // A missing parent folder keeps the document from opening at its first page.
    auto blocked = PagedPrinter::pdfFilePrinter(dir.filePath(QStringLiteral("missing/sheet.pdf")));
    blocked->paintPicture(BoxPicture(QSize(100, 100)), 0, 0);
    EXPECT_FALSE(blocked->documentOpen());
}

// The queue the scheduler names as the default; empty where none is set or
// no scheduler answers.
QString defaultQueue()
{
    // A queue is returned only when the status is Found; an unset default and an unreachable
    // scheduler both give empty.
    const cups::DefaultQueue found = cups::lookUpDefaultQueue();
    return found.status == cups::DefaultQueue::Found ? found.queue : QString();
}

// False on a 10-second timeout, a crash or a non-zero exit code.
bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Returns whatever reached standard output, whether or not the program finished or succeeded.
QString output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// A queue of the test's own whose jobs go nowhere (file:///dev/null), the
// default of this process alone (LPDEST), and removed again however the
// test ends; the scheduler's own default stays as it was.
class TestQueue {
public:
    static constexpr auto kPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

    // lpadmin needs root, and the queue is made with cups-pdf's PPD.
    static bool canBeMade() { return geteuid() == 0 && QFile::exists(QString::fromLatin1(kPpd)); }

    // The process id keeps the names of concurrent runs apart. LPDEST names the queue from
    // construction onward, before add() has made it.
    TestQueue()
        : name_(QStringLiteral("marvisten-test-%1").arg(QCoreApplication::applicationPid()))
        , savedDefault_(qgetenv("LPDEST"))
        , hadDefault_(qEnvironmentVariableIsSet("LPDEST"))
    {
        qputenv("LPDEST", name_.toUtf8());
    }
    ~TestQueue()
    {
        // The queue is removed, and any failure to remove it is ignored. LPDEST is then put back,
        // or unset if it had no value before.
        remove();
        if (hadDefault_)
            qputenv("LPDEST", savedDefault_);
        else
            qunsetenv("LPDEST");
    }
    TestQueue(const TestQueue&) = delete;
    TestQueue& operator=(const TestQueue&) = delete;

    const QString& name() const { return name_; }
    bool add() const
    {
        return run(QStringLiteral("lpadmin"),
                   {QStringLiteral("-p"), name_, QStringLiteral("-E"), QStringLiteral("-v"),
                    QStringLiteral("file:///dev/null"), QStringLiteral("-P"), QString::fromLatin1(kPpd)});
    }
    bool remove() const { return run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name_}); }
    // The jobs the scheduler knows of on this queue, done or not, as lpstat lists them.
    int jobCount() const
    {
        // lpstat lists each job as the queue name, a hyphen and the job number, so counting
        // "name-" counts the jobs.
        return int(
            output(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"), name_})
                .count(name_ + QLatin1Char('-')));
    }

private:
    QString name_;
    QByteArray savedDefault_;
    bool hadDefault_;
};

// One document of one page.
void printPage(Printer& printer)
{
    // Paints a one-inch square and ends the document, so each call is a separate job or file.
    printer.paintPicture(BoxPicture(QSize(2540, 2540)), 0, 0);
    printer.endDoc();
}

// Runs where a CUPS default printer is configured (a cups-pdf queue will do).
// Nothing is printed: a job would land on the printer.
TEST(PagedPrinter, CupsPrinterDescribesItsPage)
{
    const QString queue = defaultQueue();
    if (queue.isEmpty())
        GTEST_SKIP() << "no default printer configured (scripts/start-printer, run as root, makes one)";
    auto printer = PagedPrinter::cupsPrinter(queue);
    ASSERT_TRUE(printer);
    const ReferenceDevice device = printer->referenceDevice();
    EXPECT_GT(device.dpiX, 0);
    EXPECT_GT(device.widthPixels, 0);
    EXPECT_GT(device.heightMillimetres, device.widthMillimetres / 2);
    // The description of a CUPS printer is its queue name.
    EXPECT_EQ(printer->description(), queue);
    printer->setOrientation(Printer::Landscape);
    EXPECT_EQ(printer->orientation(), Printer::Landscape);
    EXPECT_GT(printer->pageWidthTwips(), printer->pageHeightTwips());
    // A queue the scheduler does not know gives no printer at all.
    EXPECT_FALSE(PagedPrinter::cupsPrinter(QStringLiteral("marvisten-no-such-queue")));
}

// The default printer is the one of the moment each document starts: one
// made after the printer object is used, one that refuses jobs is a failure
// with the scheduler's reason, a paused one keeps the job and says so, and
// once it is gone the documents go to PDF files again.
TEST(PagedPrinter, CupsDefaultIsLookedUpWhenEachDocumentStarts)
{
    // Unreachable means no scheduler answered; a scheduler with no default still lets the test
    // run, since the test makes its own queue.
    if (cups::lookUpDefaultQueue().status == cups::DefaultQueue::Unreachable)
        GTEST_SKIP() << "no CUPS scheduler running (scripts/start-printer, run as root, starts one)";
    if (!TestQueue::canBeMade())
        GTEST_SKIP() << "adding a queue needs root and cups-pdf's PPD";
    QTemporaryDir pdfFolder;
    const QString inFolder = QStringLiteral("PDF file in ") + pdfFolder.path();
    // The queue object already names itself in LPDEST, but it is added only after the printer
    // exists, so the printer must look the default up again later.
    const TestQueue queue;
    auto printer = PagedPrinter::defaultPrinter(pdfFolder.path());
    ASSERT_EQ(printer->description(), inFolder); // the named default does not exist yet

    // Once the queue is added, the next document goes to it as one job, with no PDF file written.
    ASSERT_TRUE(queue.add());
    printPage(*printer);
    EXPECT_EQ(printer->lastFailure(), QString());
    EXPECT_EQ(printer->description(), queue.name());
    EXPECT_EQ(printer->lastOutputFile(), QString());
    EXPECT_EQ(queue.jobCount(), 1);

    // A queue that rejects jobs makes the document fail with a reason naming the queue, and no job
    // is added.
    ASSERT_TRUE(
        run(QStringLiteral("cupsreject"), {QStringLiteral("-r"), QStringLiteral("test refusal"), queue.name()}));
    printPage(*printer);
    EXPECT_TRUE(printer->lastFailure().contains(queue.name())) << qPrintable(printer->lastFailure());
    EXPECT_EQ(queue.jobCount(), 1);

    // Accepting again while the queue is disabled keeps the job queued, so there is no failure,
    // only a notice, and the count rises to 2.
    ASSERT_TRUE(run(QStringLiteral("cupsaccept"), {queue.name()}));
    ASSERT_TRUE(run(QStringLiteral("cupsdisable"), {queue.name()}));
    printPage(*printer);
    EXPECT_EQ(printer->lastFailure(), QString());
    EXPECT_TRUE(printer->lastNotice().contains(queue.name())) << qPrintable(printer->lastNotice());
    EXPECT_EQ(queue.jobCount(), 2);

    // With the queue gone, the named default is missing again, and the document becomes a
    // non-empty PDF in the given folder.
    ASSERT_TRUE(queue.remove());
    printPage(*printer);
    EXPECT_EQ(printer->lastFailure(), QString());
    EXPECT_EQ(printer->description(), inFolder);
    EXPECT_TRUE(QFileInfo(printer->lastOutputFile()).size() > 0);
    // Both paths are made absolute, so a relative or differently spelled temporary path still
    // compares equal.
    EXPECT_EQ(QFileInfo(printer->lastOutputFile()).absolutePath(), QFileInfo(pdfFolder.path()).absoluteFilePath());
}

// Without a printer the PDFs go where the user keeps documents, not into a
// hidden folder.
TEST(PagedPrinter, DefaultPrinterFallsBackToPdfInTheDocumentsFolder)
{
    QTemporaryDir home;
    // Documents exists under the fresh home, so the documents folder resolves to it.
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Documents")));
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    // A socket path that does not exist means no scheduler answers. The server is reset as soon as
    // the printer is made, and the environment right after, so only the opening sees them.
    cupsSetServer("/nonexistent/cups.sock"); // no scheduler to ask
    auto printer = openDefaultPrinter();
    cupsSetServer(nullptr);
    qputenv("HOME", savedHome);
    qputenv("XDG_CONFIG_HOME", savedConfig);

    ASSERT_TRUE(printer);
    EXPECT_EQ(printer->description(), QStringLiteral("PDF file in ") + home.filePath(QStringLiteral("Documents")));
}

} // namespace
} // namespace platform
