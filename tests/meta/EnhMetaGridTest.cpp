// Ruled grids and tables: whole-pixel cells, the order of their layers, the
// header shading, and counts beyond 16 bits, in printer pixels of the fixed
// 600-dpi printer (254 page units are 600 pixels).

#include "tests/meta/PageFixture.hpp"

#include <QTemporaryDir>

namespace meta::test {
namespace {

using Points = std::vector<Point>;
using Rules = std::vector<Points>;

// Collects each polyline's points in recording order; every rule of a grid or table is one
// two-point polyline, so comparing these lists checks both where the rules lie and the order they
// were drawn in.
Rules rulesOf(const Recorded& page)
{
    Rules rules;
    for (const Call& call : page.named("polyline"))
        rules.push_back(call.points);
    return rules;
}

// Counts of 0 and -3 each become one cell: 254 units from (254, 254) is the box 600..1200 pixels,
// with the horizontal rules drawn top to bottom and then the vertical ones left to right.
TEST_F(PageTest, GridCountsOfZeroOrLessDrawOneCell)
{
    Recorded& page = openPage();
    meta.L_Grid(254, 254, 254, 254, 0, -3);
    EXPECT_EQ(rulesOf(page), (Rules{{{600, 600}, {1200, 600}},
                                    {{600, 1200}, {1200, 1200}},
                                    {{600, 600}, {600, 1200}},
                                    {{1200, 600}, {1200, 1200}}}));
    expectToolsReleased(page);
}

// Cell sizes are cut to whole pixels (600 / 7 = 85, 300 / 2 = 150), so the rules stop at 7 x 85 =
// 595 instead of 600; 2 + 1 horizontal and 7 + 1 vertical rules make 11.
TEST_F(PageTest, GridCellsAreWholePixelsSoTheGridCanFallShort)
{
    Recorded& page = openPage();
    // 600 x 300 pixels in 7 x 2 cells of 85 x 150: the grid ends at 595.
    meta.L_Grid(0, 0, 254, 127, 7, 2, 3, 255, 0);
    const Rules rules = rulesOf(page);
    ASSERT_EQ(rules.size(), 3u + 8u);
    EXPECT_EQ(rules[0], (Points{{0, 0}, {595, 0}}));
    EXPECT_EQ(rules[2], (Points{{0, 300}, {595, 300}}));
    // The first vertical rule is at index 3, so index 4 is the second one, at one cell width.
    EXPECT_EQ(rules[4], (Points{{85, 0}, {85, 300}}));
    EXPECT_EQ(rules[10], (Points{{595, 0}, {595, 300}}));
    // The polyline's first argument is the pen it drew with; penOf gives back that pen's creation
    // arguments, which must match the trailing 3 and 255 of the call.
    const Handle pen = Handle(page.named("polyline")[0].args[0]);
    EXPECT_EQ(penOf(page, pen), (std::vector<std::int64_t>{PS_SOLID, 3, 255}));
}

// In a square of 600 pixels the gradient draws pixel rows 0..600, which is 601 lines with 601
// pens, so the 602nd createPen is the grid pen; the 3 + 3 rules of a 2 x 2 grid all follow it, and
// no rectangle fill is drawn.
TEST_F(PageTest, GridGradientLiesUnderTheRulesAndIsPaintedBeforeThePen)
{
    Recorded& page = openPage();
    meta.setGradientFill(true);
    meta.L_Grid(0, 0, 254, 254, 2, 2, 2, 0, 0);
    const auto names = page.names();
    // 601 one-pixel gradient lines, each with its own pen, then the grid pen.
    const auto gridPen = std::find_if(names.begin(), names.end(), [&, i = 0](const std::string& n) mutable {
        // The mutable counter counts createPen calls only, so the search stops at the 602nd pen.
        return n == "createPen" && ++i == 602;
    });
    ASSERT_NE(gridPen, names.end());
    EXPECT_EQ(std::count(gridPen, names.end(), "polyline"), 6);
    EXPECT_EQ(page.named("rectangle").size(), 0u);
    expectToolsReleased(page);
}

// Header style 3 shades both the first row and the first column over the body fill; 100 units is
// 236 pixels, so 3 columns span 708 and 2 rows span 236.
TEST_F(PageTest, TableLayersFillThenHeaderRowThenColumnThenRules)
{
    Recorded& page = openPage();
    meta.setFillColor(0x00FFEE);
    // Cells of 100 x 50 page units: 236 x 118 pixels.
    meta.Table(0, 0, 100, 50, 3, 2, 3);
    const auto rectangles = page.named("rectangle");
    ASSERT_EQ(rectangles.size(), 3u);
    EXPECT_EQ(rectangles[0].points, (Points{{0, 0}, {708, 236}}));
    EXPECT_EQ(brushColour(page, Handle(rectangles[0].args[1])), 0x00FFEE);
    // The top-left cell is shaded twice, by the row and by the column.
    EXPECT_EQ(rectangles[1].points, (Points{{0, 0}, {708, 118}}));
    EXPECT_EQ(rectangles[2].points, (Points{{0, 0}, {236, 236}}));
    EXPECT_EQ(brushColour(page, Handle(rectangles[1].args[1])), 0xDCDCDC);
    // Both header rectangles use the same brush handle, so one grey brush serves the row and the
    // column.
    EXPECT_EQ(rectangles[2].args[1], rectangles[1].args[1]);

    // The rules come last, over the shading.
    const auto names = page.names();
    const auto firstRule = std::find(names.begin(), names.end(), "polyline");
    // No rectangle follows the first rule, so every rule lies over all the shading.
    EXPECT_EQ(std::find(firstRule, names.end(), "rectangle"), names.end());
    EXPECT_EQ(rulesOf(page), (Rules{{{0, 0}, {708, 0}},
                                    {{0, 118}, {708, 118}},
                                    {{0, 236}, {708, 236}},
                                    {{0, 0}, {0, 236}},
                                    {{236, 0}, {236, 236}},
                                    {{472, 0}, {472, 236}},
                                    {{708, 0}, {708, 236}}}));
    expectToolsReleased(page);
}

TEST_F(PageTest, TableWithoutColumnsHasNoWidth)
{
    Recorded& page = openPage();
    meta.Table(0, 0, 100, 50, 0, 2);
    // With 0 columns each horizontal rule shrinks to a single point, and only the left vertical
    // rule is left: 2 + 1 horizontal rules and 0 + 1 vertical.
    EXPECT_EQ(rulesOf(page), (Rules{{{0, 0}, {0, 0}}, {{0, 118}, {0, 118}}, {{0, 236}, {0, 236}}, {{0, 0}, {0, 236}}}));
    expectToolsReleased(page);
}

// Header style 1 shades only the row, and it stays a solid grey rectangle while the body fill is
// replaced by 710 gradient lines.
TEST_F(PageTest, TableGradientReplacesTheFillButNotTheHeader)
{
    Recorded& page = openPage();
    meta.setGradientFill(true);
    meta.Table(0, 0, 100, 50, 3, 2, 1);
    const auto rectangles = page.named("rectangle");
    ASSERT_EQ(rectangles.size(), 1u);
    EXPECT_EQ(rectangles[0].points, (Points{{0, 0}, {708, 118}}));
    // Gradient lines from pixel 0 to 709 (300 page units), then 3 + 4 rules.
    EXPECT_EQ(page.named("polyline").size(), 710u + 7u);
    expectToolsReleased(page);
}

// Both the body fill and the header take the fill style's hatch; the header hatch keeps the grey
// 0xDCDCDC, and no solid brush is made.
TEST_F(PageTest, HatchedFillStyleHatchesFillAndHeader)
{
    Recorded& page = openPage();
    meta.setFillStyle(HS_BDIAGONAL);
    meta.Table(0, 0, 100, 50, 3, 2, 2);
    const auto hatches = page.named("createHatchBrush");
    ASSERT_EQ(hatches.size(), 2u);
    EXPECT_EQ(hatches[0].args[0], HS_BDIAGONAL);
    EXPECT_EQ(hatches[1].args[0], HS_BDIAGONAL);
    EXPECT_EQ(hatches[1].args[1], 0xDCDCDC);
    EXPECT_TRUE(page.named("createSolidBrush").empty());
}

// Style 7 leaves only one rectangle, the body fill.
TEST_F(PageTest, UnknownHeaderStyleShadesNothing)
{
    Recorded& page = openPage();
    meta.Table(0, 0, 100, 50, 3, 2, 7);
    EXPECT_EQ(page.named("rectangle").size(), 1u);
    EXPECT_EQ(page.named("createSolidBrush").size(), 2u);
    expectToolsReleased(page);
}

TEST_F(PageTest, CountsBeyondSixteenBitsDrawNothingButAreRecorded)
{
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("r.epr"));
    meta.WithReport(report);
    Recorded& page = openPage();
    // The count is taken after openPage, so only the grid and table calls below are measured.
    const std::size_t before = page.calls.size();
    // 32768, 40000 and -32769 are outside the signed 16-bit range, so these calls draw nothing,
    // yet each one still writes a report line.
    meta.L_Grid(0, 0, 100, 100, 32768, 2);
    meta.L_Grid(0, 0, 100, 100, 2, 40000);
    meta.Table(0, 0, 10, 10, 32768, 1, 3);
    meta.Table(0, 0, 10, 10, 1, -32769);
    EXPECT_EQ(page.calls.size(), before);
    expectToolsReleased(page);
    // 32767 is still drawn: for 1 row there are 2 horizontal rules and 32767 + 1 vertical ones.
    meta.L_Grid(0, 0, 100, 100, 32767, 1);
    EXPECT_EQ(page.named("polyline").size(), 2u + 32768u);
    meta.CloseMeta();
    // mid(1, 4) skips the report's first line; each line lists the call's arguments, with the
    // defaults written in as zeros.
    EXPECT_EQ(readLines(report).mid(1, 4), (QStringList{QStringLiteral("LGrid_ 0_ 0_ 100_ 100_ 32768_ 2_ 0_ 0_ 0"),
                                                        QStringLiteral("LGrid_ 0_ 0_ 100_ 100_ 2_ 40000_ 0_ 0_ 0"),
                                                        QStringLiteral("Table_ 0_ 0_ 10_ 10_ 32768_ 1_ 3_ 0_ 0_ 0"),
                                                        QStringLiteral("Table_ 0_ 0_ 10_ 10_ 1_-32769_ 0_ 0_ 0_ 0")}));
}

} // namespace
} // namespace meta::test
