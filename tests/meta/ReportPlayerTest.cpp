// Playing reports back: a report that uses every keyword plays into the same
// pages and records the same report again; fields, field counts, line ends,
// the closing message, and page files kept inside the playback folder.

#include "tests/meta/PageFixture.hpp"
#include "tests/meta/RecordedPages.hpp"
#include "tests/meta/device/EmfAudit.hpp"

#include "client/meta/calls/ReportLine.hpp"
#include "client/meta/calls/ReportReader.hpp"

#include <QBuffer>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <set>

namespace meta::test {
namespace {

using calls::ReportKeyword;
using calls::reportKeywords;

// Turns text into the GBK bytes that reports hold and the player reads.
QByteArray gbk(const QString& text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

// True only when the file opens and every byte is written; an existing file is replaced.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// One page that makes every call a report holds, with whole-number angles so
// that the played calls record the same lines.
void drawEveryCall(EnhMeta& m, const QString& page, const QDir& pictures)
{
    // These property calls come before OpenMeta, so the report starts with lines made with no page
    // open, and the played page starts from the same settings.
    m.setLineWidth(2);
    m.setLineStyle(2);
    m.setLineColor(0x800000);
    m.setFillStyle(5);
    m.setFillColor(0x00C0FF);
    m.setGradientType(1);
    m.setGradientAngle(30);
    m.setBeginColor(0x0000FF);
    m.setEndColor(0x00FF00);
    // Off for the figures so they draw with pens and brushes; it is turned on only for the last
    // box.
    m.setGradientFill(false);
    m.OpenMeta(page, 0, 0, 20000, 25000);
    m.SetText(QStringLiteral(u"拼音 pīnyīn"), 100, 100, 0, 14, QStringLiteral(u"宋体"), 1);
    m.setTextColor(0x808080);
    m.TextBox(QStringLiteral(u"一二三四五六七八九十"), 600, 80, 900, 200, 0, 10, QString(), 0, 1, 1);
    m.setTextColor(0);
    m.L_Circle(150, 350, 60);
    m.F_Circle(300, 350, 60, 0x00FF00);
    m.LF_Circle(450, 350, 60, 3, 0xFF0000, 0, 0xFFFF00);
    m.L_Ellipse(600, 320, 700, 380, 20, 1, 0xFF, 0);
    m.F_Ellipse(800, 320, 900, 380, 20);
    m.LF_Ellipse(1000, 320, 1100, 380, 20, 2, 0, 0, 0xFF00FF);
    m.L_Arc(150, 550, 80, 0, 135);
    m.L_Chord(350, 550, 80, 30, 200, 1, 0x8000, 0);
    m.F_Chord(550, 550, 80, 30, 200);
    m.LF_Chord(750, 550, 80, -45, 90, 2, 0x80, 0, 0xC0C0C0);
    m.L_Pie(950, 550, 80, 0, 270);
    m.F_Pie(1150, 550, 80, 90, 180, 0x808000);
    m.LF_Pie(1350, 550, 80, 180, 45, 1, 0, 0, 0x8080FF);
    m.L_Box(100, 700, 250, 800);
    m.F_Box(300, 700, 450, 800);
    m.LF_Box(500, 700, 650, 800, 3, 0xFF, 0, 0xFFC0C0);
    m.L_RoundBox(700, 700, 850, 800, 40, 30);
    m.F_RoundBox(900, 700, 1050, 800, 40, 30, 0x40FF40);
    m.LF_RoundBox(1100, 700, 1250, 800, 40, 30, 1, 0, 0, 0xFFFFC0);
    m.L_Rectangle(100, 900, 250, 1000, 15);
    m.F_Rectangle(300, 900, 450, 1000, -30, 0x4040FF);
    m.LF_Rectangle(500, 900, 650, 1000, 90);
    m.L_DecoBox(700, 900, 900, 1050, QStringLiteral("1111"), QStringLiteral("0123"), 40, 40);
    m.F_DecoBox(950, 900, 1150, 1050, QStringLiteral("1010"), QStringLiteral("2222"), 40, 40);
    m.LF_DecoBox(1200, 900, 1400, 1050, QStringLiteral("1111"), QStringLiteral("4444"), -30, -30);
    // The outline is a path of M, Q, L, C and Z commands that travels as one text field of the
    // report line.
    m.F_Outline(1450, 900, 150, QStringLiteral("M 0 0 Q 512 1024 1024 0 L 1024 1024 C 700 800 300 800 0 1024 Z"),
                0x008000);
    m.L_Polygon(150, 1200, 6, 80);
    m.F_Polygon(350, 1200, 5, 80, 10);
    m.LF_Polygon(550, 1200, 8, 80, 0, 2, 0xFF, 0, 0xC0FFC0);
    m.L_Star(750, 1200, 5, 80, 35);
    m.F_Star(950, 1200, 7, 80, 40, 20, 0x0080FF);
    m.LF_Star(1150, 1200, 4, 80, 30, 45, 1, 0, 0, 0xFFC000);
    m.L_Line(100, 1350, 1400, 1350);
    m.Vector(100, 1400, 300, 30);
    m.L_Grid(100, 1450, 500, 200, 5, 4, 1, 0xFF0000, 0);
    m.Table(700, 1450, 120, 50, 5, 4, 3);
    // The three picture files are made by SetUp inside the temporary folder.
    m.Bitmap(pictures.filePath(QStringLiteral("inch.bmp")), 100, 1700, 2);
    m.Emf(pictures.filePath(QStringLiteral("shapes.emf")), 400, 1700, 4);
    m.Wmf(pictures.filePath(QStringLiteral("shapes.wmf")), 800, 1700);
    // Gradient fill goes on only for this last box, so a gradient-filled L_Box is recorded too.
    m.setGradientFill(true);
    m.L_Box(1200, 1700, 1500, 1900);
    m.CloseMeta();
}

class EveryCall : public RecordedPages {
protected:
    // The pictures sit in the temporary folder itself, next to the sheet folder that holds the
    // report.
    QDir pictures{dir.path()};

    void SetUp() override
    {
        // 3937 dots per metre is 100 dots per inch, so the 100-pixel square is one inch wide.
        QImage inch(100, 100, QImage::Format_RGB32);
        // One flat colour, so a single pixel inside the placed bitmap is enough to find it on the
        // rendered page.
        inch.fill(qRgb(40, 90, 200));
        inch.setDotsPerMeterX(3937);
        inch.setDotsPerMeterY(3937);
        ASSERT_TRUE(inch.save(pictures.filePath(QStringLiteral("inch.bmp"))));
        // Copied, so that no underscore in the checkout's path splits a field.
        ASSERT_TRUE(
            QFile::copy(kTestData + QStringLiteral("/emf/pages/shapes.emf"), file(QStringLiteral("shapes.emf"))));
        ASSERT_TRUE(QFile::copy(kTestData + QStringLiteral("/wmf/foreign/libreoffice-shapes.wmf"),
                                file(QStringLiteral("shapes.wmf"))));
        // The report and its page go in sheet, so playback writes its page into that same folder.
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sheet")));
    }
};

TEST_F(EveryCall, PlaysIntoTheSamePagesAndRecordsTheSameReport)
{
    const QString report = file(QStringLiteral("sheet/test9.epr"));
    const QString page = file(QStringLiteral("sheet/t0.emf"));
    meta.WithReport(report);
    drawEveryCall(meta, page, pictures);
    // Moving the directly drawn page away leaves sheet/t0.emf free for the page that playback
    // writes there, and keeps the first page for the comparison below.
    ASSERT_TRUE(QFile::rename(page, file(QStringLiteral("direct.emf"))));

    // The keyword of a line is its text up to the first '_'.
    std::set<QString> keywords;
    for (const QString& line : readLines(report))
        keywords.insert(line.section(u'_', 0, 0));
    std::set<QString> all;
    for (const ReportKeyword& entry : reportKeywords())
        all.insert(QString::fromUtf16(entry.keyword));
    // The page must use every keyword in the table and no other.
    ASSERT_EQ(keywords, all);

    // A second page object with its own sink, so only the player's messages are checked below.
    RecordingMessages shown;
    EnhMeta player(printer, &shown);
    // The player records what it plays, so equal reports show that each played line made the same
    // call with the same arguments.
    player.WithReport(file(QStringLiteral("replayed.epr")));
    ASSERT_TRUE(player.FromReport(report).read);
    // The closing message is the only one, so playing showed no error.
    EXPECT_EQ(shown.shown, QStringList{QStringLiteral("Report File ") + report + QStringLiteral("Created")});
    EXPECT_EQ(read(file(QStringLiteral("replayed.epr"))), read(report));

    // page now names the file that playback wrote.
    const Inspection inspection = inspectEmf(bytesOf(read(page)));
    // The message after << is built only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(inspection.problems.empty()) << inspection.problems.front();
    // Both pages are drawn at the same size, in the 4:5 proportions of the 20000 by 25000 page.
    const QImage direct = render(file(QStringLiteral("direct.emf")), QSize(400, 500));
    const QImage played = render(page, QSize(400, 500));
    EXPECT_EQ(differingPixels(direct, played), 0);
    EXPECT_EQ(direct.pixel(30, 350), qRgb(40, 90, 200)); // the bitmap is there
}

struct LineCase {
    const char* name;
    QString line;         // as played
    QStringList recorded; // the calls it made, recorded again; empty when skipped
};

class PlayedLines : public ::testing::TestWithParam<LineCase> {};

// Each case plays one report onto fake pages while recording into again.epr, then compares what
// was recorded again with the expected lines.
TEST_P(PlayedLines, ConvertFieldsOrSkipTheLine)
{
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("in.epr"));
    const QString again = dir.filePath(QStringLiteral("again.epr"));
    // The line is written in GBK, as in a recorded report, so Chinese texts reach the player the
    // same way.
    ASSERT_TRUE(writeFile(report, gbk(GetParam().line)));
    platform::FixedPrinter printer;
    RecordingMessages messages;
    {
        FakePages pages;
        EnhMeta meta(printer, &messages, std::make_unique<PagesProxy>(pages));
        meta.WithReport(again);
        // read stays true even when every line is skipped, as the cases that record nothing need.
        ASSERT_TRUE(meta.FromReport(report).read);
    }
    QFile recorded(again);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    QStringDecoder decoder("GBK");
    QStringList lines = QString(decoder.decode(recorded.readAll())).split(QStringLiteral("\r\n"));
    // Drops the empty part after the last CR LF and any blank line, so skipped cases compare equal
    // to an empty list.
    lines.removeAll(QString());
    EXPECT_EQ(lines, GetParam().recorded);
    // The closing message comes last, after any shown while playing.
    EXPECT_EQ(messages.shown.last(), QStringLiteral("Report File ") + report + QStringLiteral("Created"));
}

// Numbers round halves to even (45.5 to 46, 44.5 to 44, 0.5 to 0, 2.5 to 2, 3.5 to 4, -0.5 to 0)
// and may carry blanks, a sign or an exponent (+1e2 to 100). A 32-bit field refuses 2147483648,
// one past the largest int, and a 16-bit one takes -32768 but not 32768. A truth field takes True,
// False or a number, any nonzero one being True. A wrong field count, including one made by an
// underscore inside a text, skips the line.
INSTANTIATE_TEST_SUITE_P(
    Fields, PlayedLines,
    ::testing::Values(
        LineCase{
            "fill_colour_of_a_rounded_box", "FRoundBox_ 1_ 2_ 3_ 4_ 5_ 6_ 255", {"FRoundBox_ 1_ 2_ 3_ 4_ 5_ 6_ 255"}},
        LineCase{"one_field_short", "FRoundBox_ 1_ 2_ 3_ 4_ 5_ 6", {}},
        LineCase{"one_field_over", "FRoundBox_ 1_ 2_ 3_ 4_ 5_ 6_ 7_ 8", {}},
        LineCase{
            "angles_round_halves_to_even", "LArc_ 0_ 0_ 10_ 45.5_ 44.5_ 0_ 0_ 0", {"LArc_ 0_ 0_ 10_ 46_ 44_ 0_ 0_ 0"}},
        LineCase{"vector_angle", "Vector_ 1_ 2_ 3_ 0.5_ 0_ 0_ 0", {"Vector_ 1_ 2_ 3_ 0_ 0_ 0_ 0"}},
        LineCase{"blanks_signs_and_exponents", "LBox_  2.5 _3.5_-0.5_+1e2_ 0_ 0_-7", {"LBox_ 2_ 4_ 0_ 100_ 0_ 0_-7"}},
        LineCase{"not_a_number", "LBox_ 1x_ 1_ 2_ 3_ 0_ 0_ 0", {}},
        LineCase{"empty_number", "LBox__ 1_ 2_ 3_ 0_ 0_ 0", {}},
        LineCase{"beyond_32_bits", "LBox_ 2147483648_ 1_ 2_ 3_ 0_ 0_ 0", {}},
        LineCase{"keyword_case_counts", "lbox_ 1_ 2_ 3_ 4_ 0_ 0_ 0", {}},
        LineCase{"unknown_keyword", "LBoxes_ 1_ 2_ 3_ 4_ 0_ 0_ 0", {}},
        LineCase{"truth_word", "GradientFill_   True", {"GradientFill_True"}},
        LineCase{"truth_zero", "GradientFill_ 0", {"GradientFill_False"}},
        LineCase{"truth_fraction", "GradientFill_ 0.25", {"GradientFill_True"}},
        LineCase{"truth_other", "GradientFill_yes", {}},
        LineCase{"sixteen_bit_flags",
                 "TextBox_abc_ 0_ 0_ 100_ 100_ 0_ 0__ 0_ 1_-32768",
                 {"TextBox_abc_ 0_ 0_ 100_ 100_ 0_ 0__ 0_ 1_-32768"}},
        LineCase{"flags_beyond_16_bits", "TextBox_abc_ 0_ 0_ 100_ 100_ 0_ 0__ 0_ 1_ 32768", {}},
        LineCase{"decorated_box", "FDecoBox_ 1_ 2_ 3_ 4_1111_2222_ 5_ 6", {"FDecoBox_ 1_ 2_ 3_ 4_1111_2222_ 5_ 6"}},
        LineCase{"outline", "FOutline_ 1_ 2_ 3_M 0 0 L 5 5 Z_ 128", {"FOutline_ 1_ 2_ 3_M 0 0 L 5 5 Z_ 128"}},
        LineCase{"outline_missing_its_colour", "FOutline_ 1_ 2_ 3_M 0 0 L 5 5 Z", {}},
        LineCase{"gbk_text",
                 QStringLiteral(u"SetText_中文 zhōng_ 1_ 2_ 0_ 0_宋体_ 0"),
                 {QStringLiteral(u"SetText_中文 zhōng_ 1_ 2_ 0_ 0_宋体_ 0")}},
        LineCase{"underscore_in_a_text", "SetText_a_b_ 1_ 2_ 0_ 0__ 0", {}}, LineCase{"blank_line", "   ", {}},
        // The call is made and records its line, then fails: the player
        // goes on.
        LineCase{"picture_that_fails", "Bitmap_/no/such.bmp_ 0_ 0_ 1_\r\nLineWidth_ 3", {"LineWidth_ 3"}},
        LineCase{"picture_failing_in_the_call",
                 "Bitmap_/no/such.bmp_ 0_ 0_ 1\r\nLineWidth_ 3",
                 {"Bitmap_/no/such.bmp_ 0_ 0_ 1", "LineWidth_ 3"}},
        LineCase{"every_line_end",
                 "LineWidth_ 2\rLineStyle_ 1\nLineColor_ 3\r\n\r\nFillStyle_ 4",
                 {"LineWidth_ 2", "LineStyle_ 1", "LineColor_ 3", "FillStyle_ 4"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A page object on fake pages, with a temporary folder for the report and the pages it names.
class Playback : public PageTest {
protected:
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/marvisten-XXXXXX")};
    QString report = dir.filePath(QStringLiteral("r.epr"));
    // The message FromReport shows after playing, with no blank between the path and "Created".
    QString created = QStringLiteral("Report File ") + report + QStringLiteral("Created");
};

// CloseMeta with no page open shows its own error first; the player still plays it and then ends
// with its closing message.
TEST_F(Playback, CloseMetaAloneMakesThatCallThenShowsTheClosingMessage)
{
    ASSERT_TRUE(writeFile(report, "CloseMeta\r\n"));
    ASSERT_TRUE(meta.FromReport(report).read);
    EXPECT_EQ(messages.shown, (QStringList{QStringLiteral("Delete metafile error in function clMeta !"), created}));
}

// The first box comes before any page and the last one after OpenMeta; no CloseMeta line follows.
TEST_F(Playback, PageLeftOpenIsClosedAtTheEnd)
{
    ASSERT_TRUE(writeFile(
        report, "LBox_ 1_ 2_ 3_ 4_ 0_ 0_ 0\r\nOpenMeta_t0.emf_ 0_ 0_ 2000_ 2000\r\nLBox_ 1_ 2_ 3_ 4_ 0_ 0_ 0\r\n"));
    ASSERT_TRUE(meta.FromReport(report).read);
    ASSERT_EQ(pages->pages.size(), 1u);
    // A null device shows that FromReport closed the page when the report ended.
    EXPECT_EQ(pages->pages[0].device, nullptr);
    EXPECT_FALSE(meta.pageOpen());
    // The box before the page was played on no page.
    EXPECT_EQ(pages->last().named("polyline").size(), 1u);
    // Closing the page left open shows no error message.
    EXPECT_EQ(messages.shown, QStringList{created});
}

// Each of these gives read false with neither a message nor a page: a missing file, a folder, and
// /dev/zero, which never ends.
TEST_F(Playback, MissingOrUnreadableReportEndsSilently)
{
    EXPECT_FALSE(meta.FromReport(dir.filePath(QStringLiteral("missing.epr"))).read);
    EXPECT_FALSE(meta.FromReport(dir.path()).read);
    EXPECT_FALSE(meta.FromReport(QStringLiteral("/dev/zero")).read);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(pages->pages.empty());
}

TEST_F(Playback, OverlongLineIsSkippedWithoutStoppingThePlayer)
{
    // 3 << 20 makes a text field of 3,145,728 bytes, past the line length the player takes; the
    // OpenMeta line after it must still play.
    QByteArray bytes =
        "SetText_" + QByteArray(3 << 20, 'x') + "_ 0_ 0_ 0_ 0__ 0\r\nOpenMeta_t0.emf_ 0_ 0_ 2000_ 2000\r\n";
    ASSERT_TRUE(writeFile(report, bytes));
    ASSERT_TRUE(meta.FromReport(report).read);
    // The single page shows that playing went on after the skipped line.
    ASSERT_EQ(pages->pages.size(), 1u);
    EXPECT_TRUE(pages->last().named("extTextOut").empty());
}

// Pages of a report whose file vanishes while it plays.
class VanishingReport final : public PageFactory {
public:
    VanishingReport(PageFactory& pages, QString report)
        : pages_(pages)
        , report_(std::move(report))
    {
    }
    std::unique_ptr<DeviceContext> createPage(const QString& path, const ReferenceDevice& reference,
                                              const Rect& frame) override
    {
        QFile::remove(report_);
        return pages_.createPage(path, reference, frame);
    }
    bool closePage(DeviceContext& page) override { return pages_.closePage(page); }

private:
    PageFactory& pages_;
    QString report_;
};

// With the report removed during playback, the closing message says creation failed instead of
// naming the report; as it is the only message, the page itself opened and closed without one.
TEST_F(Playback, ReportGoneAtTheEndShowsCreationFailed)
{
    ASSERT_TRUE(writeFile(report, "OpenMeta_t0.emf_ 0_ 0_ 2000_ 2000\r\nCloseMeta\r\n"));
    // A second page object whose pages pass through VanishingReport to the fixture's page store.
    EnhMeta vanishing(printer, &messages, std::make_unique<VanishingReport>(pageStore, report));
    ASSERT_TRUE(vanishing.FromReport(report).read);
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral("Report File Creation Failed")});
}

struct PagePathCase {
    const char* name;
    QString recorded;
    QString written; // inside the playback folder; empty when refused
};

class PagePaths : public Playback, public ::testing::WithParamInterface<PagePathCase> {};

TEST_P(PagePaths, PagesAreWrittenOnlyInsideThePlaybackFolder)
{
    // A link planted in the playback folder, pointing outside it; the planted_link case expects it
    // to be refused.
    ASSERT_TRUE(QFile::link(QStringLiteral("/tmp/elsewhere.emf"), dir.filePath(QStringLiteral("link.emf"))));
    // The recorded path goes in as GBK, like any report text.
    ASSERT_TRUE(writeFile(report, gbk(QStringLiteral("OpenMeta_") + GetParam().recorded + "_ 0_ 0_ 2000_ 2000\r\n")));
    ASSERT_TRUE(meta.FromReport(report).read);
    if (GetParam().written.isEmpty()) {
        EXPECT_TRUE(pages->pages.empty());
        return;
    }
    ASSERT_EQ(pages->pages.size(), 1u);
    // Only the final name of the recorded path is kept, joined to the playback folder:
    // "/var/tmp/sheets/t1.emf" and "C:\Program Files\sheets\t2.emf" land as t1.emf and t2.emf
    // beside the report.
    EXPECT_EQ(pages->pages[0].path, dir.path() + u'/' + GetParam().written);
}

// A name keeps its case and its underscores. It is refused when it ends in no .emf name (".",
// "..", a trailing slash, ".emf" alone, "notes.txt"), when it is the report itself, or when it is
// the planted link.
INSTANTIATE_TEST_SUITE_P(
    Confined, PagePaths,
    ::testing::Values(PagePathCase{"beside_the_report", "t0.emf", "t0.emf"},
                      PagePathCase{"another_folder", "/var/tmp/sheets/t1.emf", "t1.emf"},
                      PagePathCase{"windows_path", "C:\\Program Files\\sheets\\t2.emf", "t2.emf"},
                      PagePathCase{"climbing_out", "../../../etc/t3.emf", "t3.emf"},
                      PagePathCase{"resource_name", ":t4.emf", ":t4.emf"},
                      PagePathCase{"underscores_in_folders", "/tmp/my_sheets/a_b/t5.emf", "t5.emf"},
                      PagePathCase{"underscore_in_the_name", "C:\\my_sheets\\t_6.emf", "t_6.emf"},
                      PagePathCase{"upper_case", "T7.EMF", "T7.EMF"}, PagePathCase{"parent_folder", "sheets/..", ""},
                      PagePathCase{"this_folder", ".", ""}, PagePathCase{"no_name", "/tmp/sheets/", ""},
                      PagePathCase{"only_the_ending", "/tmp/.emf", ""},
                      PagePathCase{"not_a_page_file", "/tmp/notes.txt", ""}, PagePathCase{"the_report", "r.epr", ""},
                      PagePathCase{"planted_link", "link.emf", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The report here is itself called t0.emf; a first line naming a page t0.emf in any folder would
// write over it, so that line is skipped while the t1.emf line still plays.
TEST_F(Playback, ReportNamedLikeAPageIsNeverPlayedOver)
{
    const QString page = dir.filePath(QStringLiteral("t0.emf"));
    ASSERT_TRUE(
        writeFile(page, "OpenMeta_/elsewhere/t0.emf_ 0_ 0_ 2000_ 2000\r\nOpenMeta_t1.emf_ 0_ 0_ 2000_ 2000\r\n"));
    const calls::ReportPlayback playback = meta.FromReport(page);
    ASSERT_EQ(playback.firstSkipped.size(), 1u);
    // Skipped lines are numbered from 1.
    EXPECT_EQ(playback.firstSkipped[0].number, 1);
    EXPECT_EQ(playback.firstSkipped[0].reason, QStringLiteral("the page 't0.emf' is the report itself"));
    // pagesSkipped counts the refused OpenMeta lines.
    EXPECT_EQ(playback.pagesSkipped, 1);
    ASSERT_EQ(pages->pages.size(), 1u);
    EXPECT_EQ(pages->pages[0].path, dir.filePath(QStringLiteral("t1.emf")));
}

// The second argument of FromReport names the folder pages are written to, in place of the
// report's own folder.
TEST_F(Playback, CallerMayNameThePlaybackFolder)
{
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(writeFile(report, "OpenMeta_t0.emf_ 0_ 0_ 2000_ 2000\r\n"));
    ASSERT_TRUE(meta.FromReport(report, out).read);
    ASSERT_EQ(pages->pages.size(), 1u);
    EXPECT_EQ(pages->pages[0].path, out + QStringLiteral("/t0.emf"));
}

class PlaybackFiles : public RecordedPages {};

// Real files: even an absolute path into out lands in the report's folder in, so t0.emf appears
// there and out stays empty.
TEST_F(PlaybackFiles, NoPageFileAppearsOutsideTheFolder)
{
    const QDir root(dir.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("in")) && root.mkpath(QStringLiteral("out")));
    const QString report = file(QStringLiteral("in/r.epr"));
    ASSERT_TRUE(writeFile(
        report, gbk(QStringLiteral("OpenMeta_") + file(QStringLiteral("out/t0.emf")) +
                    QStringLiteral("_ 0_ 0_ 2000_ 2000\r\nLBox_ 10_ 10_ 100_ 100_ 0_ 0_ 0\r\nCloseMeta\r\n"))));
    ASSERT_TRUE(meta.FromReport(report).read);
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("in/t0.emf"))));
    EXPECT_EQ(QDir(file(QStringLiteral("out"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

// playReportLines reads from any QIODevice and takes the playback folder as an argument; the
// closing message is left to FromReport.
TEST(ReportPlayer, PlaysLinesFromAnyDevice)
{
    platform::FixedPrinter printer;
    RecordingMessages messages;
    FakePages pages;
    EnhMeta meta(printer, &messages, std::make_unique<PagesProxy>(pages));
    QBuffer report;
    report.setData("OpenMeta_t0.emf_ 0_ 0_ 100_ 100\r\nnonsense\r\nLBox_ 1_ 2_ 3_ 4_ 0_ 0_ 0\r\nCloseMeta");
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const calls::ReportPlayback playback = playReportLines(meta, report, QDir(QStringLiteral("/tmp")));
    EXPECT_TRUE(playback.read);
    EXPECT_EQ(playback.played, 3);
    EXPECT_EQ(playback.skipped, 1);
    ASSERT_EQ(playback.firstSkipped.size(), 1u);
    EXPECT_EQ(playback.firstSkipped[0].number, 2);
    EXPECT_EQ(playback.firstSkipped[0].reason, QStringLiteral("unknown call 'nonsense'"));
    EXPECT_TRUE(messages.shown.isEmpty()); // the closing message belongs to FromReport
}

struct SkipCase {
    const char* name;
    QByteArray line;
    QString reason;
};

class SkippedLines : public ::testing::TestWithParam<SkipCase> {};

TEST_P(SkippedLines, SayWhyTheyWereSkipped)
{
    platform::FixedPrinter printer;
    RecordingMessages messages;
    FakePages pages;
    EnhMeta meta(printer, &messages, std::make_unique<PagesProxy>(pages));
    QBuffer report;
    report.setData("LineWidth_ 1\r\n" + GetParam().line + "\r\nLineWidth_ 2");
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const calls::ReportPlayback playback = playReportLines(meta, report, QDir(QStringLiteral("/tmp")));
    EXPECT_EQ(playback.played, 2);
    ASSERT_EQ(playback.firstSkipped.size(), 1u);
    EXPECT_EQ(playback.firstSkipped[0].number, 2);
    EXPECT_EQ(playback.firstSkipped[0].reason, GetParam().reason);
}

// Fields are numbered with the keyword as field 1 and quoted with their leading blank, as in
// "field 3 of LBox, ' 2x'"; an unknown name is cut to its first 40 characters with "..." added.
INSTANTIATE_TEST_SUITE_P(
    Reasons, SkippedLines,
    ::testing::Values(
        SkipCase{"unknown_call", "lbox_ 1", "unknown call 'lbox'"},
        SkipCase{"long_unknown_call", QByteArray(50, 'x'),
                 QStringLiteral("unknown call '") + QString(40, u'x') + QStringLiteral("...'")},
        SkipCase{"field_count", "LBox_ 1_ 2", "LBox takes 8 fields, the line has 3"},
        SkipCase{"not_a_number", "LBox_ 1_ 2x_ 3_ 4_ 0_ 0_ 0", "field 3 of LBox, ' 2x', is not a 32-bit number"},
        SkipCase{"not_a_truth", "GradientFill_yes", "field 2 of GradientFill, 'yes', is not True, False or a number"},
        SkipCase{"beyond_16_bits", "TextBox_a_ 0_ 0_ 9_ 9_ 0_ 0__ 0_ 0_ 40000",
                 "field 12 of TextBox, ' 40000', is not a 16-bit whole number"},
        SkipCase{"no_page_file", "OpenMeta_/tmp/t0.png_ 0_ 0_ 9_ 9", "the page 't0.png' is not named as an .emf file"},
        SkipCase{"overlong", "SetText_" + QByteArray(2 << 20, 'x') + "_ 0_ 0_ 0_ 0__ 0",
                 "longer than any recorded call"},
        SkipCase{"picture", "Bitmap_/no/such.bmp_ 0_ 0_ 1", "cannot place picture /no/such.bmp: no such file"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every line names a .txt page and is skipped: all are counted, only the first kListedSkips are
// listed, and since lines are numbered from 1 the last listed one is number kListedSkips. Lines
// end in LF alone.
TEST(ReportPlayer, ListsTheFirstSkippedLinesAndCountsAll)
{
    platform::FixedPrinter printer;
    RecordingMessages messages;
    FakePages pages;
    EnhMeta meta(printer, &messages, std::make_unique<PagesProxy>(pages));
    QBuffer report;
    QByteArray lines;
    for (std::size_t i = 0; i < calls::kListedSkips + 5; ++i)
        lines += "OpenMeta_t.txt_ 0_ 0_ 9_ 9\n";
    report.setData(lines);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const calls::ReportPlayback playback = playReportLines(meta, report, QDir(QStringLiteral("/tmp")));
    EXPECT_EQ(playback.skipped, int(calls::kListedSkips + 5));
    EXPECT_EQ(playback.pagesSkipped, playback.skipped);
    ASSERT_EQ(playback.firstSkipped.size(), calls::kListedSkips);
    EXPECT_EQ(playback.firstSkipped.back().number, int(calls::kListedSkips));
}

} // namespace
} // namespace meta::test
