// The practice-sheet layout: pages and rows for the cases that decide them,
// and the places of lines and texts as the report file records them.

#include "tests/sheet/SheetFixture.hpp"

#include "client/meta/device/EmfDump.hpp"
#include "tests/meta/UemfCheck.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sstream>

namespace sheet::test {
namespace {

// How many records of a kind a page file holds.
int recordCount(const QString& path, const std::string& kind)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    std::istringstream dump(
        meta::dumpEmf(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
    int count = 0;
    for (std::string line; std::getline(dump, line);) {
        std::istringstream fields(line);
        std::string index, type;
        fields >> index >> type;
        count += type == kind;
    }
    return count;
}

// An output text of pinyin-above-characters lines: pairs of "pīn\t" and "拼\t",
// n lines in all.
QString pinyinAbove(int n)
{
    QStringList lines;
    for (int i = 0; i < n; ++i)
        lines << (i % 2 == 0 ? QStringLiteral("pīn\t") : QStringLiteral("拼\t"));
    return lines.join(QStringLiteral("\r\n"));
}

TEST(SheetGeometry, TenAndAHalfPoints)
{
    const SheetGeometry g(10.5);
    EXPECT_DOUBLE_EQ(g.a, 17.85);
    EXPECT_DOUBLE_EQ(g.rowHeight, 160.65);
    EXPECT_EQ(g.cols, 18);
    EXPECT_EQ(g.rows, 15);
    EXPECT_EQ(SheetGeometry(200).rows, 0);
    EXPECT_EQ(SheetGeometry(0).cols, 0);
}

TEST(SheetGeometry, LinesAreCutAtCarriageReturnLineFeed)
{
    EXPECT_TRUE(sheetLines(QString()).isEmpty());
    EXPECT_EQ(sheetLines(QStringLiteral("a\r\nb\nc\r\n")), (QStringList{"a", "b\nc", ""}));
}

struct PageCase {
    const char* name;
    SheetContent content;
    double points;
    QString text;
    std::vector<int> textsPerPage; // one entry per page
    bool gridLines;
};

class PageCounts : public SheetTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PageCounts, PagesAndRows)
{
    const PageCase& c = GetParam();
    SheetSource source;
    source.content = c.content;
    source.fontPoints = c.points;
    source.text = c.text;
    const int pages = write(source);
    ASSERT_EQ(pages, int(c.textsPerPage.size()));
    for (int i = 0; i < pages; ++i) {
        EXPECT_EQ(recordCount(pageFile(i), "EMR_EXTTEXTOUTW"), c.textsPerPage[i]) << "page " << i;
        EXPECT_EQ(recordCount(pageFile(i), "EMR_POLYLINE16") > 0, c.gridLines) << "page " << i;
    }
    EXPECT_FALSE(QFile::exists(pageFile(pages)));
    EXPECT_TRUE(messages.shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Sheet, PageCounts,
    ::testing::Values(
        PageCase{"Input15Lines", SheetContent::InputPane, 10.5, repeatedLines(QStringLiteral("字"), 15), {15}, true},
        PageCase{"Input16Lines", SheetContent::InputPane, 10.5, repeatedLines(QStringLiteral("字"), 16), {15, 1}, true},
        // 16 rows: 15 pairs and a last pinyin line on a row of its own.
        PageCase{"Above31Lines", SheetContent::PinyinAboveCharacters, 10.5, pinyinAbove(31), {30, 1}, true},
        PageCase{"PinyinOnly16Lines",
                 SheetContent::PinyinOnly,
                 10.5,
                 repeatedLines(QStringLiteral("pīn\tyīn\t"), 16),
                 {30, 2},
                 true},
        PageCase{"EmptyPane", SheetContent::InputPane, 10.5, QString(), {0}, true},
        PageCase{"NoRowFits", SheetContent::InputPane, 200, repeatedLines(QStringLiteral("字"), 3), {0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The fields of the report lines with a given keyword.
QList<QStringList> withKeyword(const QList<QStringList>& lines, const QString& keyword)
{
    QList<QStringList> found;
    for (const QStringList& line : lines) {
        if (line.first() == keyword)
            found.append(line);
    }
    return found;
}

TEST_F(SheetTest, ReportHoldsTheFirstPageAtThePlacesOfTheLayout)
{
    SheetSource source;
    source.content = SheetContent::PinyinAboveCharacters;
    // A one-letter, a six-letter and a seven-letter item above three characters,
    // then enough lines for a second page.
    source.text = QStringLiteral("a\tzhuang\tabcdefg\t\r\n中\t文\t字\t\r\n") + pinyinAbove(30);
    ASSERT_EQ(write(source), 2);

    const QList<QStringList> lines = reportLines();
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.first(), (QStringList{"OpenMeta", pageFile(0), " 0", " 0", " 20000", " 25000"}));
    EXPECT_EQ(lines[1], (QStringList{"LineColor", " 16777183"}));
    EXPECT_EQ(lines[2], (QStringList{"LineStyle", " 0"}));
    EXPECT_EQ(lines.last(), QStringList{"CloseMeta"});
    EXPECT_EQ(withKeyword(lines, "OpenMeta").size(), 1);

    // Row 0 of a 10.5-point sheet: a = b = 17.85, 18 squares of 107.1, 15 rows
    // of 160.65; the staff from y 50 to 103.55, the squares down to 210.65.
    QList<QStringList> expected;
    expected << lineCall(25, 50, 1953, 50) << lineCall(25, 104, 1953, 104);
    for (const int x :
         {25, 132, 239, 346, 453, 560, 668, 775, 882, 989, 1096, 1203, 1310, 1417, 1524, 1631, 1739, 1846, 1953})
        expected << lineCall(x, 50, x, 2460);
    expected << lineCall(25, 211, 1953, 211);
    expected << QStringList{"LineStyle", " 2"} << lineCall(25, 68, 1953, 68) << lineCall(25, 86, 1953, 86);
    for (const int x :
         {79, 186, 293, 400, 507, 614, 721, 828, 935, 1042, 1150, 1257, 1364, 1471, 1578, 1685, 1792, 1899})
        expected << lineCall(x, 104, x, 211);
    expected << lineCall(25, 157, 1953, 157);
    EXPECT_EQ(lines.mid(3, expected.size()), expected);

    // 15 rows of 43 lines each, every row starting solid.
    EXPECT_EQ(withKeyword(lines, "LLine").size(), 15 * 43);
    EXPECT_EQ(withKeyword(lines, "LineStyle").size(), 30);

    const QList<QStringList> texts = withKeyword(lines, "SetText");
    ASSERT_EQ(texts.size(), 4 + 4 + 28 * 2);
    auto text = [](const char* t, int x, int y, int rot, int size) {
        return QStringList{"SetText",
                           QString::fromUtf8(t),
                           QStringLiteral(" %1").arg(x),
                           QStringLiteral(" %1").arg(y),
                           QStringLiteral(" %1").arg(rot),
                           QStringLiteral(" %1").arg(size),
                           QStringLiteral("宋体"),
                           " 0"};
    };
    // Syllables hang a quarter staff spacing below the staff's top, tilted by
    // a tenth of a degree, 10 points (10.5 to even); the one-letter one 2.5 b
    // into its square, the six-letter one at the edge, the seven-letter one
    // half a b to the left of it. The empty field after the last tab is set too.
    EXPECT_EQ(texts[0], text("a", 70, 54, 1, 10));
    EXPECT_EQ(texts[1], text("zhuang", 132, 54, 1, 10));
    EXPECT_EQ(texts[2], text("abcdefg", 230, 54, 1, 10));
    EXPECT_EQ(texts[3], text("", 400, 54, 1, 10));
    // Characters: the font size in from the square's edge, one staff spacing
    // below its top, 2.2 times the size (23.1 to 23).
    EXPECT_EQ(texts[4], text("中", 36, 121, 0, 23));
    EXPECT_EQ(texts[5], text("文", 143, 121, 0, 23));
    // The next row's pinyin, one row height (160.65) further down.
    EXPECT_EQ(texts[8], text("pīn", 52, 215, 1, 10));
}

TEST_F(SheetTest, WithoutTheGridTheTextsStayInPlace)
{
    SheetSource source;
    source.content = SheetContent::PinyinAboveCharacters;
    source.text = pinyinAbove(4);
    write(source);
    const QList<QStringList> withGrid = withKeyword(reportLines(), "SetText");

    source.printGrid = false;
    source.gridLineColor = 0x0000FF;
    write(source);
    const QList<QStringList> lines = reportLines();
    EXPECT_TRUE(withKeyword(lines, "LLine").isEmpty());
    EXPECT_TRUE(withKeyword(lines, "LineColor").isEmpty());
    EXPECT_EQ(withKeyword(lines, "SetText"), withGrid);
    EXPECT_EQ(recordCount(pageFile(0), "EMR_POLYLINE16"), 0);
}

TEST_F(SheetTest, LongLinesAreCut)
{
    SheetSource source;
    // An input line keeps 18 characters (a surrogate pair counts as one).
    source.text = QStringLiteral("𠀀") + QString(20, QChar(u'字'));
    write(source);
    QList<QStringList> texts = withKeyword(reportLines(), "SetText");
    ASSERT_EQ(texts.size(), 18);
    EXPECT_EQ(texts[1][2], " 143");

    // An output line keeps 19 items, the last right of the last square.
    source.content = SheetContent::PinyinOnly;
    source.text = repeatedLines(QStringLiteral("yi"), 25).replace(QStringLiteral("\r\n"), QStringLiteral("\t"));
    write(source);
    texts = withKeyword(reportLines(), "SetText");
    ASSERT_EQ(texts.size(), 19);
    EXPECT_EQ(texts.last()[2], " 1988"); // 25 + 18 * 107.1 + 2 * 17.85 = 1988.5
}

TEST_F(SheetTest, APageThatCannotBeMadeIsLeftOut)
{
    SheetSource source;
    source.text = repeatedLines(QStringLiteral("字"), 16);
    const QString blocked = pageFile(0);
    ASSERT_TRUE(QDir().mkpath(blocked)); // a folder where the first page file should go
    EXPECT_EQ(write(source), 2);
    EXPECT_TRUE(QFileInfo(blocked).isDir());
    EXPECT_EQ(recordCount(pageFile(1), "EMR_EXTTEXTOUTW"), 1);
    ASSERT_FALSE(messages.shown.isEmpty());
    EXPECT_EQ(messages.shown.first().text, QStringLiteral("Metafile creation failed"));
}

// Every page of each kind of sheet, read by libUEMF instead of our reader.
TEST_F(SheetTest, LibUemfAcceptsEveryRecordOfEveryPage)
{
    struct Sheet {
        const char* name;
        SheetContent content;
        QString text;
    };
    const std::vector<Sheet> sheets = {
        {"input pane", SheetContent::InputPane, repeatedLines(QStringLiteral("床前明月光，疑是地上霜。"), 16)},
        {"pinyin only", SheetContent::PinyinOnly, repeatedLines(QStringLiteral("Chuáng\tQián\tMíng\tYuè\t"), 16)},
        {"pinyin above the characters", SheetContent::PinyinAboveCharacters, pinyinAbove(32)},
    };
    for (const Sheet& sheet : sheets) {
        SCOPED_TRACE(sheet.name);
        SheetSource source;
        source.content = sheet.content;
        source.text = sheet.text;
        ASSERT_EQ(write(source), 2);
        for (int page = 0; page < 2; ++page) {
            QFile file(pageFile(page));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            const meta::test::UemfWalk walk = meta::test::walkWithUemf(
                std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), std::size_t(bytes.size())));
            EXPECT_EQ(walk.problems, std::vector<std::string>{}) << "page " << page;
            EXPECT_GT(walk.offsets.size(), 100u) << "page " << page; // the grid's lines and the texts
        }
    }
}

TEST(CharactersPerLine, FollowsTheFontSize)
{
    EXPECT_EQ(charactersPerLine(10.5), 18);
    EXPECT_EQ(charactersPerLine(12), 16);
    EXPECT_EQ(charactersPerLine(16), 12);
    EXPECT_EQ(charactersPerLine(72), 2);
    EXPECT_EQ(charactersPerLine(300), 1);
    EXPECT_EQ(charactersPerLine(-1), 1);
}

} // namespace
} // namespace sheet::test
