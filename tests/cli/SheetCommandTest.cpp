// marvisten-cli sheet, run as a process: page files, the report file and the
// PDF for both panes, the grid's colour, and the errors a user can make.

#include "tests/meta/PenColours.hpp"

#include "client/strokes/StrokeTable.hpp"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// exitCode stays -1 when the run times out or does not end normally, and no case expects -1, so a
// hung or crashed command fails whatever check follows.
struct Finished {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the built command with "sheet" put before args, feeds input on standard input and returns
// its status and both output streams decoded as UTF-8.
Finished sheet(const QStringList& args, const QByteArray& input = {})
{
    QProcess process;
    // The child gets the test's environment with no display and no chosen platform, so each run
    // behaves the same whether or not the test itself has a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Qt warns of it, but a user of the command has nothing to do with it.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(MARVISTEN_CLI), QStringList{QStringLiteral("sheet")} + args);
    // Closing the write channel after the input, even an empty one, gives the command end of input
    // on standard input; without it, a command that reads standard input would wait until the
    // timeout.
    process.write(input);
    process.closeWriteChannel();
    // Two minutes, then an empty Finished with exitCode -1.
    if (!process.waitForFinished(120000))
        return {};
    // A crash counts as exit code -1, not as whatever code QProcess reports for it.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// Reads the page count from pdfinfo's "Pages:" line; -1 when pdfinfo cannot run or prints no such
// line, which never equals an expected count.
int pdfPages(const QString& pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(30000);
    const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.readAll()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Only the page files and the report, sorted by name, so input files and PDFs in the same folder
// do not count; "t0.emf" sorts before "test9.epr" because '0' comes before 'e'.
QStringList sheetFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("t*.emf"), QStringLiteral("test9.epr")}, QDir::Files, QDir::Name);
}

TEST(SheetCommand, OutputPaneAboveCharactersWithPdf)
{
    QTemporaryDir dir;
    // The "pages" folder does not exist before the run, so the command must create it.
    const QString out = dir.filePath(QStringLiteral("pages"));
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    // 20 characters at 16 points: 12 a line by default, so lines of 12 and 8,
    // four output lines, two rows on one page.
    const Finished run = sheet({"--layout", "above", "--font-size", "16", "--out", out, "--pdf", pdf},
                               QStringLiteral("床前明月光疑是地上霜举头望明月低头思故乡").toUtf8());
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_EQ(sheetFiles(out), (QStringList{"t0.emf", "test9.epr"}));
    // Standard output names the PDF it wrote.
    EXPECT_TRUE(run.out.contains(pdf)) << qPrintable(run.out);
    EXPECT_EQ(pdfPages(pdf), 1);

    QFile report(out + QStringLiteral("/test9.epr"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    // The whole report as bytes; the counts below look for each field pattern anywhere in it.
    const QByteArray lines = report.readAll();
    // Syllables at 16 points and characters at 35, the empty field after each
    // line's last tab too: 13 and 9 of each.
    EXPECT_EQ(lines.count("_ 1_ 16_"), 22);
    EXPECT_EQ(lines.count("_ 0_ 35_"), 22);
}

TEST(SheetCommand, InputPaneLinesBecomeRows)
{
    QTemporaryDir dir;
    QByteArray text;
    for (int i = 0; i < 16; ++i)
        text += "我爱银行\r\n";
    const QString file = dir.filePath(QStringLiteral("input.txt"));
    QFile input(file);
    ASSERT_TRUE(input.open(QIODevice::WriteOnly));
    // Drops the last "\r\n" and turns the others into "\n": 16 lines, Unix endings, no final
    // newline, read from a file given as the last argument.
    input.write(text.left(text.size() - 2).replace("\r\n", "\n"));
    input.close();

    const Finished run = sheet({"--pane", "input", "--grid", "off", "--out", dir.path(), file});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_EQ(sheetFiles(dir.path()), (QStringList{"t0.emf", "t1.emf", "test9.epr"}));
    // Sixteen one-line rows fill two pages, and the summary on standard output says so.
    EXPECT_TRUE(run.out.contains(QStringLiteral("2 pages"))) << qPrintable(run.out);
}

TEST(SheetCommand, GridColourReachesThePenRecords)
{
    QTemporaryDir dir;
    // RRGGBB: red 0C, green 22, blue 38.
    const Finished run = sheet({"--grid-color", "0C2238", "--out", dir.path()}, QByteArray("我爱银行"));
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    QFile page(dir.filePath(QStringLiteral("t0.emf")));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // Every pen colour recorded in the first page's EMF.
    const std::vector<std::uint32_t> pens = meta::test::penColours(page.readAll());
    // An empty list would satisfy the count below with zero of zero, so at least one pen must be
    // present.
    ASSERT_FALSE(pens.empty());
    // Pens hold colours in COLORREF order 0x00BBGGRR, so "0C2238" must appear as 0x38220C; every
    // pen, the grid's and any other, must carry it.
    EXPECT_EQ(std::count(pens.begin(), pens.end(), 0x38220Cu), std::ptrdiff_t(pens.size()));
}

TEST(SheetCommand, SaysNothingOnStandardErrorWhenAllGoesWell)
{
    QTemporaryDir dir;
    const Finished run = sheet({"--out", dir.path()}, QByteArray("字"));
    ASSERT_EQ(run.exitCode, 0);
    // Any Qt or platform warning would make standard error non-empty and fail this.
    EXPECT_EQ(run.err, QString());
}

TEST(SheetCommand, FolderWithPlaceholdersAndUnderscoresTakesThePages)
{
    QTemporaryDir dir;
    // "%1" and "%2" would be replaced by QString::arg if the folder name ever passed through it;
    // the underscore name is the second case.
    for (const QString& name : {QStringLiteral("%1 and %2"), QStringLiteral("practice_sheets")}) {
        const QString out = dir.filePath(name);
        const Finished run = sheet({"--out", out}, QByteArray("字"));
        ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
        EXPECT_EQ(sheetFiles(out), (QStringList{"t0.emf", "test9.epr"})) << qPrintable(name);
    }
    // Only the two asked-for folders exist, so neither name was changed into a different folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"%1 and %2", "practice_sheets"}));
}

TEST(SheetCommand, WarnsOfPagesLeftFromALongerSheet)
{
    QTemporaryDir dir;
    QByteArray threePages;
    // Forty one-character lines make three pages, t0.emf to t2.emf, in the input pane.
    for (int i = 0; i < 40; ++i)
        threePages += "字\n";
    ASSERT_EQ(sheet({"--pane", "input", "--out", dir.path()}, threePages).exitCode, 0);
    // The second, one-page run into the same folder rewrites t0.emf only.
    const Finished run = sheet({"--pane", "input", "--out", dir.path()}, QByteArray("字"));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.contains(QStringLiteral("1 page in")));
    // The earlier sheet's leftover pages are named as a range on standard error, but the run still
    // succeeds.
    EXPECT_TRUE(run.err.contains(QStringLiteral("still holds t1.emf to t2.emf from an earlier sheet")))
        << qPrintable(run.err);
    // The leftover pages are only reported, not deleted.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("t2.emf"))));
}

// The report file stands in the way: a folder of its name cannot be created
// as a file, and a link to /dev/full takes no line.
TEST(SheetCommand, ReportThatCannotBeWrittenFailsTheCommand)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder"));
    const QString full = dir.filePath(QStringLiteral("full"));
    // A directory named test9.epr, so the report cannot be opened as a file.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/test9.epr")));
    ASSERT_TRUE(QDir().mkpath(full));
    // /dev/full accepts the open but fails every write for lack of space, so this failure appears
    // only while writing, after the open succeeded.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), full + QStringLiteral("/test9.epr")));
    for (const QString& out : {folder, full}) {
        const Finished run = sheet({"--out", out}, QByteArray("字"));
        // Both folders fail with status 1, the status for files the command cannot write, not 2
        // for command-line mistakes.
        EXPECT_EQ(run.exitCode, 1) << qPrintable(out);
        EXPECT_TRUE(run.err.contains(QStringLiteral("cannot write the report file '%1/test9.epr'").arg(out)))
            << qPrintable(run.err);
        // The success line, which begins "records the first", must not be printed when the report
        // fails.
        EXPECT_FALSE(run.out.contains(QStringLiteral("records the first"))) << qPrintable(run.out);
        // The page file is still written though the report fails.
        EXPECT_TRUE(QFile::exists(out + QStringLiteral("/t0.emf")));
    }
}

// What the command line says, and what comes of it: the exit status, a text
// that standard output or standard error holds, and whether pages were made.
struct SheetCase {
    // Names the test instance through the lambda at the end of the table.
    const char* name;
    QStringList args;
    int exitCode;
    // out and err are looked for as substrings; an empty text matches any output, so "" means
    // nothing is checked.
    const char* out;
    const char* err;
    // Whether any page file or report exists in DIR after the run.
    bool pagesMade;
};

class SheetArguments : public ::testing::TestWithParam<SheetCase> {};

TEST_P(SheetArguments, AreReadAsTheOtherCommandsReadThem)
{
    QTemporaryDir dir;
    // DIR in any argument stands for the temporary folder, which exists only inside the test.
    const SheetCase& a = GetParam();
    QFile input(dir.filePath(QStringLiteral("in.txt")));
    ASSERT_TRUE(input.open(QIODevice::WriteOnly));
    input.write("\xd7\xd6"); // 字 in GBK
    input.close();
    QStringList args = a.args;
    // Replaces DIR inside longer arguments too, as in "--out=DIR" and "DIR/in.txt".
    args.replaceInStrings(QStringLiteral("DIR"), dir.path());
    // Standard input always holds "字" in UTF-8, used by every case that names no file.
    const Finished run = sheet(args, QByteArray("字"));
    EXPECT_EQ(run.exitCode, a.exitCode) << qPrintable(run.err);
    EXPECT_TRUE(run.out.contains(QString::fromUtf8(a.out))) << qPrintable(run.out);
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(a.err))) << qPrintable(run.err);
    // Help, version and every failing case must leave the folder without pages or report.
    EXPECT_EQ(!sheetFiles(dir.path()).isEmpty(), a.pagesMade);
    // Status 2 marks command-line mistakes; each such case also points the user to the help.
    if (a.exitCode == 2) {
        EXPECT_TRUE(run.err.contains(QStringLiteral("Try 'marvisten-cli sheet --help'."))) << qPrintable(run.err);
    }
}

// Status 0 is success, 1 a file that cannot be read or written, 2 a mistake on the command line; a
// font size of 158 points is refused while 157.5 is accepted, so 157.5 is exactly the largest size
// given in the message.
INSTANTIATE_TEST_SUITE_P(
    Sheet, SheetArguments,
    ::testing::Values(
        SheetCase{
            "ShortConversionOptions", {"-t", "none", "-lpinyin", "-c", "upper", "--out", "DIR"}, 0, "1 page", "", true},
        SheetCase{"OutWithEquals", {"--out=DIR", "--font-size=12"}, 0, "1 page", "", true},
        SheetCase{"ShortOut", {"-o", "DIR"}, 0, "1 page", "", true},
        SheetCase{"OptionsAfterTheFile", {"DIR/in.txt", "-i", "gbk", "--out", "DIR"}, 0, "1 page", "", true},
        SheetCase{"InputEncoding", {"--input-encoding", "utf8", "--out", "DIR"}, 0, "1 page", "", true},
        SheetCase{"ShortHelp", {"-h"}, 0, "Usage: marvisten-cli sheet", "", false},
        SheetCase{"HelpAfterOptions", {"--out", "DIR", "--help"}, 0, "-i, --input-encoding", "", false},
        SheetCase{"Version", {"-V"}, 0, "marvisten-cli 1.", "", false},
        SheetCase{"LongVersion", {"--version"}, 0, "marvisten-cli 1.", "", false},
        SheetCase{"NoOut", {}, 2, "", "--out DIR", false},
        SheetCase{"UnknownOption", {"--out", "DIR", "--colour", "red"}, 2, "", "unknown option '--colour'", false},
        SheetCase{"UnknownShortOption", {"-x", "--out", "DIR"}, 2, "", "unknown option '-x'", false},
        SheetCase{"OutputOfConvertIsNoSheetOption", {"-e", "gbk", "--out", "DIR"}, 2, "", "unknown option '-e'", false},
        SheetCase{"ShortOptionNamedAsTyped", {"-n", "0", "--out", "DIR"}, 2, "", "'0' for option '-n'", false},
        SheetCase{
            "LongOptionNamedAsTyped", {"--per-line=0", "--out", "DIR"}, 2, "", "'0' for option '--per-line'", false},
        SheetCase{"BadColour",
                  {"--out", "DIR", "--grid-color", "12345G"},
                  2,
                  "",
                  "'12345G' for option '--grid-color'",
                  false},
        SheetCase{"FontTooSmall", {"--out", "DIR", "--font-size=0.5"}, 2, "", "'0.5' for option '--font-size'", false},
        SheetCase{"NoRowFits",
                  {"--out", "DIR", "--font-size", "158"},
                  2,
                  "",
                  "at 158 points not one row fits a page; the largest size is 157.5",
                  false},
        SheetCase{"LargestSizeFits", {"--out", "DIR", "--font-size", "157.5"}, 0, "records the first", "", true},
        SheetCase{"BadPane", {"--pane", "middle", "--out", "DIR"}, 2, "", "'middle' for option '--pane'", false},
        SheetCase{"MissingValue", {"--out"}, 2, "", "option '--out' needs a value", false},
        SheetCase{"FlagWithAValue", {"--help=yes"}, 2, "", "option '--help' takes no value", false},
        SheetCase{"TwoFiles", {"--out", "DIR", "a", "b"}, 2, "", "more than one input file: 'b'", false},
        SheetCase{"UnreadableFile", {"--out", "DIR", "DIR/missing.txt"}, 1, "", "cannot read", false},
        SheetCase{"WorksheetOptions",
                  {"--style=copybook", "--squares", "mi", "--copies", "4", "--grey", "#C0C0C0", "--header", "off",
                   "--title", "字帖", "--paper", "letter", "--out", "DIR"},
                  0,
                  "1 page",
                  "",
                  true},
        SheetCase{"BadStyle", {"--style", "tracing", "--out", "DIR"}, 2, "", "'tracing' for option '--style'", false},
        SheetCase{
            "BadSquares", {"--squares", "tianzige", "--out", "DIR"}, 2, "", "'tianzige' for option '--squares'", false},
        SheetCase{"NegativeCopies", {"--copies", "-1", "--out", "DIR"}, 2, "", "'-1' for option '--copies'", false},
        SheetCase{"BadHeader", {"--header", "yes", "--out", "DIR"}, 2, "", "'yes' for option '--header'", false},
        SheetCase{"BadPaper", {"--paper", "a5", "--out", "DIR"}, 2, "", "'a5' for option '--paper'", false},
        SheetCase{"BadGrey", {"--grey", "grey", "--out", "DIR"}, 2, "", "'grey' for option '--grey'", false},
        SheetCase{"InputPaneIsNoWorksheet",
                  {"--style", "trace", "--pane", "input", "--out", "DIR"},
                  2,
                  "",
                  "--pane input makes a seed sheet",
                  false},
        // A header and Letter paper leave less room for a row.
        SheetCase{"NoRowFitsLetterWithAHeader",
                  {"--style", "dictation", "--paper", "letter", "--font-size", "140", "--out", "DIR"},
                  2,
                  "",
                  "at 140 points not one row fits a page; the largest size is 136",
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SheetCommand, PdfThatCannotBeWrittenIsOneMessage)
{
    QTemporaryDir dir;
    // /proc takes no new files, so the PDF cannot be created there.
    const Finished run = sheet({"--out", dir.path(), "--pdf", "/proc/x.pdf"}, QByteArray("字"));
    EXPECT_EQ(run.exitCode, 1);
    // The whole of standard error is this one line, with the command's name in front.
    EXPECT_EQ(run.err, QStringLiteral("marvisten-cli sheet: cannot write the PDF file '/proc/x.pdf'\n"));
    // Pages and report are still written before the PDF fails.
    EXPECT_EQ(sheetFiles(dir.path()), (QStringList{"t0.emf", "test9.epr"}));
}

// The first page of a worksheet's PDF, rasterised: black ink, grey ink or
// none in the squares of the first row and on the staff above them. The grid
// is drawn in pure blue, which no text has, to find the first row.
enum class Ink { None, Black, Grey };

// One style's command-line options and the ink expected on its first row.
struct RasterCase {
    const char* name;
    QStringList args;
    Ink staff;                // above the first square
    std::vector<Ink> squares; // the first squares of the first row
};

class RasterisedStyles : public ::testing::TestWithParam<RasterCase> {};

// 100 dpi gives about 3.937 pixels per millimetre.
constexpr double kDpi = 100;
constexpr double kPixelsPerMillimetre = kDpi / 25.4;

struct InkCount {
    int black = 0;
    int grey = 0;
};

// Neutral pixels in the box: black ink's cores are dark, grey ink never is;
// blue grid lines and their edges are not neutral.
InkCount inkIn(const QImage& page, double left, double top, double right, double bottom)
{
    // Bounds are truncated by int(): the box runs from int(top) up to but not including
    // int(bottom).
    InkCount count;
    for (int y = int(top); y < int(bottom); ++y) {
        for (int x = int(left); x < int(right); ++x) {
            const QColor c = page.pixelColor(x, y);
            // Pixels whose channels differ by more than 24 are coloured and skipped: pure blue (0,
            // 0, 255) differs by 255, and a blended grid edge such as (180, 180, 255) by 75.
            if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 24)
                continue;
            // Neutral pixels have all channels within 24 of red, so red alone grades them: below
            // 100 black, 100 to 224 grey, 225 and above paper.
            if (c.red() < 100)
                ++count.black;
            else if (c.red() < 225)
                ++count.grey;
        }
    }
    return count;
}

Ink inkKind(const InkCount& count)
{
    // More than ten pixels are needed so a few stray pixels do not count; black wins over grey
    // when both are present, so a square with black and grey ink is Black.
    if (count.black > 10)
        return Ink::Black;
    return count.grey > 10 ? Ink::Grey : Ink::None;
}

const char* inkName(Ink ink)
{
    // Expectations compare names rather than enum values, so a failure prints readable words.
    return ink == Ink::Black ? "black" : ink == Ink::Grey ? "grey" : "none";
}

bool isBlue(const QImage& page, int x, int y)
{
    const QColor c = page.pixelColor(x, y);
    // Only the pure-blue grid the tests ask for passes: strong blue with little red or green.
    return c.blue() > 200 && c.red() < 120 && c.green() < 120;
}

// The first page of pdf at dpi, as pdftoppm draws it into dir.
QImage rasterisedFirstPage(const QString& pdf, double dpi, const QTemporaryDir& dir)
{
    QProcess raster;
    // -singlefile with first and last page 1 writes just "page.ppm", with no page number added to
    // the name.
    raster.start(QStringLiteral("pdftoppm"), {"-r", QString::number(dpi), "-f", "1", "-l", "1", "-singlefile", pdf,
                                              dir.filePath(QStringLiteral("page"))});
    // On timeout the image is null, as it also is when no page.ppm was written; callers assert it
    // is not null.
    if (!raster.waitForFinished(60000))
        return {};
    return QImage(dir.filePath(QStringLiteral("page.ppm")));
}

// 10.5 points: staff 3a = 5.355 mm, squares 6b = 10.71 mm.
constexpr double kStaffMillimetres = 5.355;
constexpr double kSquareMillimetres = 10.71;

// The first row's staff top: the first blue pixel down the middle of the
// page; its left edge: the first blue pixel along the middle of its squares.
QPoint firstRowCorner(const QImage& page, double pixelsPerMillimetre)
{
    // Looks down the page's middle column; the first blue pixel is taken as the top line of the
    // first row's staff.
    int top = 0;
    while (top < page.height() && !isBlue(page, page.width() / 2, top))
        ++top;
    // A line below the staff, a quarter of the way into the squares: at 100 dpi, (5.355 + 2.6775)
    // × 3.937 ≈ 31.6 pixels below top.
    const int middle = int(top + (kStaffMillimetres + kSquareMillimetres / 4) * pixelsPerMillimetre);
    int left = 0;
    // Along that line the first blue pixel is the left side of the first square.
    while (left < page.width() && !isBlue(page, left, middle))
        ++left;
    // If no blue was found, the values equal the page's height or width, which the callers' bounds
    // checks reject.
    return {left, top};
}

TEST_P(RasterisedStyles, InkWhereTheStylePutsIt)
{
    const RasterCase& c = GetParam();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    // Two characters, so a third square of the row stays empty in most styles; the grid is forced
    // to pure blue so firstRowCorner can find it and inkIn ignores it.
    const Finished run =
        sheet(c.args + QStringList{"--grid-color", "0000FF", "--out", dir.path(), "--pdf", pdf}, "我爱");
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    const QImage page = rasterisedFirstPage(pdf, kDpi, dir);
    ASSERT_FALSE(page.isNull());

    const double mm = kPixelsPerMillimetre;
    const double staff = kStaffMillimetres * mm, square = kSquareMillimetres * mm;
    const auto [left, top] = firstRowCorner(page, mm);
    // The corner must lie in the top half and left quarter, or the scan found something other than
    // the first row.
    ASSERT_LT(top, page.height() / 2);
    ASSERT_LT(left, page.width() / 4);

    // About 4.7 pixels at 100 dpi, so the boxes stay clear of grid lines drawn on the squares'
    // edges.
    const double inset = 1.2 * mm; // clear of the square's lines
    // The staff box is the width of the first square and the height of the staff, above the square
    // itself.
    EXPECT_EQ(inkName(inkKind(inkIn(page, left + inset, top + inset, left + square - inset, top + staff - inset))),
              inkName(c.staff))
        << "staff";
    for (std::size_t k = 0; k < c.squares.size(); ++k) {
        // Squares sit side by side, each one square wide, from the left corner.
        const double x = left + double(k) * square;
        const InkCount ink =
            inkIn(page, x + inset, top + staff + inset, x + square - inset, top + staff + square - inset);
        EXPECT_EQ(inkName(inkKind(ink)), inkName(c.squares[k]))
            << "square " << k << ": " << ink.black << " black, " << ink.grey << " grey pixels";
    }
}

// The staff holds black ink in every style; the mi lines are blue and so never count as ink, and
// with two copies the copybook shows the character in black once and then in grey twice.
INSTANTIATE_TEST_SUITE_P(
    Sheet, RasterisedStyles,
    ::testing::Values(RasterCase{"Seed", {"--layout", "above"}, Ink::Black, {Ink::Black, Ink::Black, Ink::None}},
                      RasterCase{"Dictation", {"--style", "dictation"}, Ink::Black, {Ink::None, Ink::None, Ink::None}},
                      RasterCase{"Trace", {"--style", "trace"}, Ink::Black, {Ink::Grey, Ink::Grey, Ink::None}},
                      RasterCase{"Copybook",
                                 {"--style", "copybook", "--copies", "2"},
                                 Ink::Black,
                                 {Ink::Black, Ink::Grey, Ink::Grey, Ink::None}},
                      RasterCase{
                          "MiSquaresStayEmpty", {"--style", "dictation", "--squares", "mi"}, Ink::Black, {Ink::None}}),
    [](const auto& info) { return std::string(info.param.name); });

// Where a stroke of the table lies in a square whose top-left corner is at
// (left, top) pixels: filled, then widened by `margin` pixels for the
// rounding of the page's positions and the rasteriser's edges.
QImage strokeMask(const strokes::Stroke& stroke, QSize size, double left, double top, double pixelsPerMillimetre,
                  int margin)
{
    // The sheet lays the data's box on the square less a twentieth of its
    // 107 page units on each side: 97 units, 9.7 mm, from 0.5 mm in.
    const double scale = 9.7 * pixelsPerMillimetre / strokes::kBoxSize;
    // The half millimetre on each side between the square's edge and the data's box.
    const double inset = 0.5 * pixelsPerMillimetre;
    // Maps an outline point to page pixels; the y axis is flipped, so a point at kBoxTop lands at
    // the top of the box and smaller y values lie lower.
    const auto at = [&](strokes::OutlinePoint p) {
        return QPointF(left + inset + p.x * scale, top + inset + (strokes::kBoxTop - p.y) * scale);
    };
    QPainterPath path(at(stroke.start));
    for (const strokes::Segment& s : stroke.segments) {
        // A segment's point count chooses the curve: one point a line, two a quadratic, any other
        // count a cubic through its first three points.
        if (s.pointCount == 1)
            path.lineTo(at(s.points[0]));
        else if (s.pointCount == 2)
            path.quadTo(at(s.points[0]), at(s.points[1]));
        else
            path.cubicTo(at(s.points[0]), at(s.points[1]), at(s.points[2]));
    }
    path.closeSubpath();
    // Black everywhere, so only the stroke's pixels turn white.
    QImage mask(size, QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter painter(&mask);
    // A pen of width 2 × margin adds margin pixels around the fill; Qt draws width 0 as a
    // one-pixel cosmetic line, so margin 0 is close to the bare fill.
    painter.setPen(QPen(Qt::white, 2 * margin, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::white);
    painter.drawPath(path);
    return mask;
}

// Stroke rows in the PDF: each square after the whole character has more ink
// than the one before it, and its black ink lies on its own new stroke.
TEST(RasterisedStrokes, EachSquareAddsItsStrokeInBlack)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    const Finished run =
        sheet({"--style", "strokes", "--squares", "fang", "--grid-color", "0000FF", "--out", dir.path(), "--pdf", pdf},
              QStringLiteral("永").toUtf8());
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    // Twice the other tests' resolution, about 7.874 pixels per millimetre, so a square is about
    // 84 pixels wide.
    constexpr double dpi = 200;
    const double mm = dpi / 25.4;
    const QImage page = rasterisedFirstPage(pdf, dpi, dir);
    ASSERT_FALSE(page.isNull());
    const auto [left, top] = firstRowCorner(page, mm);
    ASSERT_LT(top, page.height() / 2);
    ASSERT_LT(left, page.width() / 4);

    // 永's outlines from the linked table; null if the table lacks the character.
    const auto yong = strokes::StrokeTable::linked().strokesOf(U'永');
    ASSERT_TRUE(yong);
    const double square = kSquareMillimetres * mm;
    const double squareTop = top + kStaffMillimetres * mm;
    int inkBefore = 0;
    // Square 0 holds the whole character and is not measured; square k, from 1 to the stroke
    // count, is the one that adds stroke k.
    for (std::size_t k = 1; k <= yong->size(); ++k) {
        const double x = left + double(k) * square;
        // A two-pixel inset keeps the box off the square's edges.
        const InkCount ink = inkIn(page, x + 2, squareTop + 2, x + square - 2, squareTop + square - 2);
        // Square 1 has no measured square before it to compare with.
        if (k > 1) {
            EXPECT_GT(ink.black + ink.grey, inkBefore) << "square " << k;
        }
        inkBefore = ink.black + ink.grey;

        // near is stroke k widened by 3 pixels, the room black ink may take; on is stroke k alone,
        // used for its area.
        const QImage near = strokeMask((*yong)[k - 1], page.size(), x, squareTop, mm, 3);
        const QImage on = strokeMask((*yong)[k - 1], page.size(), x, squareTop, mm, 0);
        int black = 0, blackOffStroke = 0, stroke = 0;
        for (int py = int(squareTop); py < int(squareTop + square); ++py) {
            for (int px = int(x); px < int(x + square); ++px) {
                const QColor c = page.pixelColor(px, py);
                const bool neutral =
                    std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) <= 24;
                // The stroke's area is counted whatever the page shows there.
                stroke += qGray(on.pixel(px, py)) > 128;
                // Only neutral pixels with red below 100 count as black, as in inkIn.
                if (!neutral || c.red() >= 100)
                    continue;
                ++black;
                // Black ink outside the widened stroke counts against the square.
                blackOffStroke += qGray(near.pixel(px, py)) < 128;
            }
        }
        // No black pixel may lie off stroke k, so no other stroke in the square is drawn black.
        EXPECT_EQ(blackOffStroke, 0) << "square " << k << ": " << black << " black pixels";
        // Black must cover more than half the stroke's area, so the new stroke is not merely
        // outlined or left grey.
        EXPECT_GT(black, stroke / 2) << "square " << k << ": stroke " << k << " covers " << stroke << " pixels";
    }
}

} // namespace
