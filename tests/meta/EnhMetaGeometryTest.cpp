// Geometry, rounding and object bookkeeping of the shapes, in printer pixels
// of the fixed 600-dpi printer.

#include "tests/meta/PageFixture.hpp"

#include <cmath>
#include <functional>
#include <numbers>

namespace meta::test {
namespace {

using Points = std::vector<Point>;

TEST_F(PageTest, PageUnitsBecomePrinterPixelsRoundedToNearest)
{
    Recorded& page = openPage();
    // 600 / 254 x 25 = 59.06; 254 tenths of a millimetre are one inch.
    meta.L_Line(25, 254, -25, 2540);
    const auto lines = page.named("polyline");
    ASSERT_EQ(lines.size(), 1u);
    // 2540 units are ten inches, which is 6000 pixels; negatives round the same way, -59.06 to
    // -59.
    EXPECT_EQ(lines[0].points, (Points{{59, 600}, {-59, 6000}}));
}

TEST_F(PageTest, TriangleStandsOnItsBaseWithApexUp)
{
    Recorded& page = openPage();
    // Centre 1000 -> 2362 pixels, radius 254 -> 600 pixels; corners at 30,
    // 150 and 270 degrees (clockwise from +x on the page), closed.
    meta.L_Polygon(1000, 1000, 3, 254);
    const auto lines = page.named("polyline");
    ASSERT_EQ(lines.size(), 1u);
    // y grows down the page, so the corners at 30 and 150 degrees lie 300 pixels below the centre
    // (2662) and the one at 270 degrees lies 600 above (1762). 600 cos 30 is 519.6, which gives
    // 2882 and 1842.
    EXPECT_EQ(lines[0].points, (Points{{2882, 2662}, {1842, 2662}, {2362, 1762}, {2882, 2662}}));
}

// Angle, in whole degrees on the page, of each corner of an n-gon drawn with
// a large radius, measured back from the recorded points.
std::vector<int> cornerAngles(const Call& call, Point centre)
{
    std::vector<int> angles;
    // The last point repeats the first to close the shape, so it is not measured.
    for (std::size_t i = 0; i + 1 < call.points.size(); ++i) {
        const double degrees =
            std::atan2(call.points[i].y - centre.y, call.points[i].x - centre.x) * 180 / std::numbers::pi;
        // atan2 gives -180 to 180. Adding 360 before rounding and then taking the remainder maps
        // this to 0 to 359: -90.2 becomes 270 and -0.3 becomes 0.
        angles.push_back(int(std::lround(degrees + 360)) % 360);
    }
    return angles;
}

// The number of sides and the expected corner angles, in drawing order.
struct PolygonCase {
    int n;
    std::vector<int> angles;
};

class PolygonCorners : public PageTest, public ::testing::WithParamInterface<PolygonCase> {};

TEST_P(PolygonCorners, StepAndStartAreWholeDegrees)
{
    Recorded& page = openPage();
    // A radius of 25400 units is 60000 pixels, so rounding the points to whole pixels moves no
    // corner by anything near half a degree.
    meta.L_Polygon(0, 0, GetParam().n, 25400);
    const auto lines = page.named("polyline");
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].points.size(), std::size_t(GetParam().n + 1));
    EXPECT_EQ(lines[0].points.front(), lines[0].points.back());
    EXPECT_EQ(cornerAngles(lines[0], {0, 0}), GetParam().angles);
}

// The values fit a start of 90 minus half the step, with ties to even: 90 - 25.5 = 64.5 gives 64,
// 90 - 22.5 = 67.5 gives 68, 90 - 45 gives 45, and the triangle's 90 - 60 gives 30.
INSTANTIATE_TEST_SUITE_P(Shapes, PolygonCorners,
                         ::testing::Values(
                             // Step 51, start 64: the closing side spans 54 degrees.
                             PolygonCase{7, {64, 115, 166, 217, 268, 319, 10}},
                             // Step 45, start 67.5 rounded to the even 68.
                             PolygonCase{8, {68, 113, 158, 203, 248, 293, 338, 23}},
                             PolygonCase{4, {45, 135, 225, 315}}));

TEST_F(PageTest, FivePointedStarHasAnOuterPointStraightUp)
{
    Recorded& page = openPage();
    meta.L_Star(0, 0, 5, 25400, 12700);
    const auto lines = page.named("polyline");
    ASSERT_EQ(lines.size(), 1u);
    // Ten corners plus the closing point; outer and inner corners alternate every 36 degrees, so
    // the outer ones sit 72 degrees apart.
    ASSERT_EQ(lines[0].points.size(), 11u);
    const auto angles = cornerAngles(lines[0], {0, 0});
    EXPECT_EQ(angles, (std::vector<int>{54, 90, 126, 162, 198, 234, 270, 306, 342, 18}));
    // Point 6 lies at 270 degrees on the outer radius, 60000 pixels above the centre; point 1 lies
    // at 90 degrees on the inner radius, 30000 pixels below it.
    EXPECT_EQ(lines[0].points[6], (Point{0, -60000}));
    EXPECT_EQ(lines[0].points[1], (Point{0, 30000}));
}

TEST_F(PageTest, QuarterArcRunsFromRightmostToLowestPoint)
{
    Recorded& page = openPage();
    meta.L_Arc(1000, 1000, 254, 0.0f, 90.0f);
    const auto arcs = page.named("arc");
    ASSERT_EQ(arcs.size(), 1u);
    // Box, then the first radial point E (90 degrees: lowest) and the second
    // S (0 degrees: rightmost); GDI runs counter-clockwise from E to S.
    EXPECT_EQ(arcs[0].points, (Points{{1762, 1762}, {2962, 2962}, {2362, 2962}, {2962, 2362}}));
    // The arc is recorded with the mask-pen mix, and afterwards the page's mix is back to
    // copy-pen.
    EXPECT_EQ(arcs[0].args[0], R2_MASKPEN);
    EXPECT_EQ(page.rop2, R2_COPYPEN);
}

TEST_F(PageTest, RotatedRectangleTurnsAboutItsCentre)
{
    Recorded& page = openPage();
    // 200 x 100 -> 472 x 236 pixels; half sizes 236 and 118.
    meta.F_Rectangle(0, 0, 200, 100, 90.0f);
    const auto polygons = page.named("polygon");
    ASSERT_EQ(polygons.size(), 1u);
    // The centre is (236, 118), and a quarter turn swaps the half sizes, so x spans 236 ± 118 and
    // y spans 118 ± 236.
    EXPECT_EQ(polygons[0].points, (Points{{354, -118}, {354, 354}, {118, 354}, {118, -118}, {354, -118}}));
}

TEST_F(PageTest, RotatedRectangleHalvesRoundToEven)
{
    Recorded& page = openPage();
    // 2 x 3 page units are 5 x 7 pixels: half sizes 2.5 -> 2 and 3.5 -> 4,
    // so the centre is (2, 4) and half a turn maps (0, 0) to (4, 8).
    meta.L_Rectangle(0, 0, 2, 3, 180.0f);
    const auto lines = page.named("polyline");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points, (Points{{4, 8}, {-1, 8}, {-1, 1}, {4, 1}, {4, 8}}));
}

TEST_F(PageTest, EllipseWithOnePointIsCircleOfMarginRadius)
{
    Recorded& page = openPage();
    // Equal corners make a point, which is drawn as a circle with the margin 254 as its radius,
    // the same as L_Circle with radius 254: 2362 ± 600 pixels.
    meta.L_Ellipse(1000, 1000, 1000, 1000, 254);
    meta.L_Circle(1000, 1000, 254);
    const auto ellipses = page.named("ellipse");
    ASSERT_EQ(ellipses.size(), 2u);
    EXPECT_EQ(ellipses[0].points, (Points{{1762, 1762}, {2962, 2962}}));
    EXPECT_EQ(ellipses[1].points, ellipses[0].points);
    EXPECT_EQ(ellipses[0].args[0], R2_MASKPEN);
}

TEST_F(PageTest, PolygonAndStarOutsideTheirRangeDoNothing)
{
    Recorded& page = openPage();
    const std::size_t before = page.calls.size();
    // EveryMember below draws 30 sides and 20 points; here 31 sides, 21 points and 2 of either
    // record nothing.
    meta.L_Polygon(100, 100, 31, 50);
    meta.F_Polygon(100, 100, 2, 50);
    meta.L_Star(100, 100, 21, 50, 20);
    meta.LF_Star(100, 100, 2, 50, 20);
    EXPECT_EQ(page.calls.size(), before);
}

TEST_F(PageTest, VectorEndsAtLengthAlongDirection)
{
    Recorded& page = openPage();
    // 90 degrees points down the page; -45 degrees goes right and up, and 600 cos 45 = 424.3
    // rounds to 424.
    meta.Vector(0, 0, 254, 90.0f);
    meta.Vector(0, 0, 254, -45.0f);
    const auto lines = page.named("polyline");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].points, (Points{{0, 0}, {0, 600}}));
    EXPECT_EQ(lines[1].points, (Points{{0, 0}, {424, -424}}));
}

struct PenCase {
    const char* name;
    // Width, colour and style passed to L_Box; pen holds the style, width and colour the created
    // pen must have.
    int pwidth, pcol, psty;
    std::vector<std::int64_t> pen; // style, width, colour
};

class PenChoice : public PageTest, public ::testing::WithParamInterface<PenCase> {};

TEST_P(PenChoice, ArgumentsOrProperties)
{
    // Properties set before the page opens still apply to it.
    meta.setLineWidth(2);
    meta.setLineStyle(PS_DOT);
    meta.setLineColor(0x0000FF);
    Recorded& page = openPage();
    meta.L_Box(0, 0, 100, 100, GetParam().pwidth, GetParam().pcol, GetParam().psty);
    const auto lines = page.named("polyline");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(penOf(page, Handle(lines[0].args[0])), GetParam().pen);
}

// When no argument is positive the properties give the pen. Once one argument is positive, all
// three are taken as passed, so a style of 0 reads as PS_SOLID and a colour of 0 as black.
INSTANTIATE_TEST_SUITE_P(Shapes, PenChoice,
                         ::testing::Values(PenCase{"none", 0, 0, 0, {PS_DOT, 2, 0x0000FF}},
                                           PenCase{"negatives", -1, -1, -1, {PS_DOT, 2, 0x0000FF}},
                                           PenCase{"widthOnly", 3, 0, 0, {PS_SOLID, 3, 0}},
                                           PenCase{"colourOnly", 0, 0x00FF00, 0, {PS_SOLID, 0, 0x00FF00}},
                                           PenCase{"all", 4, 0x123456, PS_DASH, {PS_DASH, 4, 0x123456}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageTest, FillOnlyShapesUseFillColourAndNoOutline)
{
    Recorded& page = openPage();
    meta.setFillColor(0x00FFFF);
    meta.F_Box(0, 0, 100, 100);
    meta.setFillStyle(5);
    meta.F_Box(0, 0, 100, 100, 0x0000FF);
    const auto boxes = page.named("rectangle");
    ASSERT_EQ(boxes.size(), 2u);
    // A fill-only shape draws with a null pen. With no fill style set, the brush is solid in the
    // fill colour; fill style 5 gives a diagonal-cross hatch in the call's colour argument.
    EXPECT_EQ(penOf(page, Handle(boxes[0].args[0])), (std::vector<std::int64_t>{PS_NULL, 0, 0}));
    EXPECT_EQ(page.named("createSolidBrush")[0].args[0], 0x00FFFF);
    const auto hatches = page.named("createHatchBrush");
    ASSERT_EQ(hatches.size(), 1u);
    EXPECT_EQ(hatches[0].args[0], HS_DIAGCROSS);
    EXPECT_EQ(hatches[0].args[1], 0x0000FF);
}

TEST_F(PageTest, NegativeFillStyleKeepsThePagesBrush)
{
    Recorded& page = openPage();
    meta.setFillStyle(-1);
    meta.F_Box(0, 0, 100, 100);
    const auto boxes = page.named("rectangle");
    ASSERT_EQ(boxes.size(), 1u);
    // The stock white brush stays selected, and no object is left alive.
    EXPECT_EQ(Handle(boxes[0].args[1]), WHITE_BRUSH);
    EXPECT_TRUE(page.live.empty());
}

// Every member, drawn on its own; after each the page holds its initial pen,
// brush and font again, no clip region and the copy mix, and every object
// made during the call is deleted.
struct MemberCase {
    const char* name;
    // Called once on the fixture's EnhMeta, with the page already open.
    std::function<void(EnhMeta&)> draw;
};

class EveryMember : public PageTest, public ::testing::WithParamInterface<MemberCase> {};

TEST_P(EveryMember, LeavesThePageAsItFoundIt)
{
    // Each member runs with and without a gradient, each time on a fresh page that is closed at
    // the end.
    for (bool gradient : {false, true}) {
        meta.setGradientFill(gradient);
        Recorded& page = openPage();
        GetParam().draw(meta);
        // Opening a page records setMapMode and setBkMode, so more than two calls means the member
        // drew something.
        EXPECT_GT(page.calls.size(), 2u) << "nothing drawn";
        EXPECT_TRUE(page.live.empty()) << page.live.size() << " objects left, gradient " << gradient;
        EXPECT_EQ(page.selectedPen, BLACK_PEN);
        EXPECT_EQ(page.selectedBrush, WHITE_BRUSH);
        EXPECT_EQ(page.selectedFont, SYSTEM_FONT);
        EXPECT_EQ(page.clip, 0u);
        EXPECT_EQ(page.rop2, R2_COPYPEN);
        meta.CloseMeta();
    }
}

// LF_Polygon uses 30 sides and L_Star 20 points, the largest counts that draw.
INSTANTIATE_TEST_SUITE_P(
    Shapes, EveryMember,
    ::testing::Values(
        MemberCase{"L_Circle", [](EnhMeta& m) { m.L_Circle(500, 500, 100); }},
        MemberCase{"F_Circle", [](EnhMeta& m) { m.F_Circle(500, 500, 100); }},
        MemberCase{"LF_Circle", [](EnhMeta& m) { m.LF_Circle(500, 500, 100, 2, 0xFF, 0, 0xFF00); }},
        MemberCase{"L_Ellipse", [](EnhMeta& m) { m.L_Ellipse(100, 100, 300, 200, 10); }},
        MemberCase{"F_Ellipse", [](EnhMeta& m) { m.F_Ellipse(100, 100, 300, 200, 10); }},
        MemberCase{"LF_Ellipse", [](EnhMeta& m) { m.LF_Ellipse(100, 100, 300, 200, 10); }},
        MemberCase{"L_Arc", [](EnhMeta& m) { m.L_Arc(500, 500, 100, 10.0f, 200.0f); }},
        MemberCase{"L_Chord", [](EnhMeta& m) { m.L_Chord(500, 500, 100, 10.0f, 200.0f); }},
        MemberCase{"LF_Chord", [](EnhMeta& m) { m.LF_Chord(500, 500, 100, 10.0f, 200.0f); }},
        MemberCase{"F_Chord", [](EnhMeta& m) { m.F_Chord(500, 500, 100, 10.0f, 200.0f); }},
        MemberCase{"L_Pie", [](EnhMeta& m) { m.L_Pie(500, 500, 100, 10.0f, 200.0f); }},
        MemberCase{"LF_Pie", [](EnhMeta& m) { m.LF_Pie(500, 500, 100, 10.0f, 200.0f); }},
        MemberCase{"F_Pie", [](EnhMeta& m) { m.F_Pie(500, 500, 100, 10.0f, 200.0f); }},
        MemberCase{"LF_Box", [](EnhMeta& m) { m.LF_Box(100, 100, 300, 200); }},
        MemberCase{"F_Box", [](EnhMeta& m) { m.F_Box(100, 100, 300, 200); }},
        MemberCase{"L_Box", [](EnhMeta& m) { m.L_Box(100, 100, 300, 200); }},
        MemberCase{"L_RoundBox", [](EnhMeta& m) { m.L_RoundBox(100, 100, 300, 200, 20, 20); }},
        MemberCase{"F_RoundBox", [](EnhMeta& m) { m.F_RoundBox(100, 100, 300, 200, 20, 20); }},
        MemberCase{"LF_RoundBox", [](EnhMeta& m) { m.LF_RoundBox(100, 100, 300, 200, 20, 20); }},
        MemberCase{"F_Rectangle", [](EnhMeta& m) { m.F_Rectangle(100, 100, 300, 200, 30.0f); }},
        MemberCase{"LF_Rectangle", [](EnhMeta& m) { m.LF_Rectangle(100, 100, 300, 200, 30.0f); }},
        MemberCase{"L_Rectangle", [](EnhMeta& m) { m.L_Rectangle(100, 100, 300, 200, 30.0f); }},
        MemberCase{"L_Polygon", [](EnhMeta& m) { m.L_Polygon(500, 500, 6, 100); }},
        MemberCase{"F_Polygon", [](EnhMeta& m) { m.F_Polygon(500, 500, 6, 100); }},
        MemberCase{"LF_Polygon", [](EnhMeta& m) { m.LF_Polygon(500, 500, 30, 100); }},
        MemberCase{"L_Star", [](EnhMeta& m) { m.L_Star(500, 500, 20, 100, 40); }},
        MemberCase{"LF_Star", [](EnhMeta& m) { m.LF_Star(500, 500, 5, 100, 40); }},
        MemberCase{"F_Star", [](EnhMeta& m) { m.F_Star(500, 500, 5, 100, 40); }},
        MemberCase{"L_Line", [](EnhMeta& m) { m.L_Line(100, 100, 300, 200); }},
        MemberCase{"Vector", [](EnhMeta& m) { m.Vector(100, 100, 300, 20.0f); }},
        MemberCase{"SetText", [](EnhMeta& m) { m.SetText(QStringLiteral("ni3"), 100, 100); }},
        MemberCase{"TextBox",
                   [](EnhMeta& m) { m.TextBox(QStringLiteral("a b"), 100, 100, 300, 200, 0, 12, {}, 0, 0, 1); }},
        MemberCase{"TextBoxFilled",
                   [](EnhMeta& m) { m.TextBox(QStringLiteral("a b"), 100, 100, 300, 200, 0, 12, {}, 0, 0, 2); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ gradients

// Colours of the gradient's one-pixel pens, in drawing order, and the lines
// drawn with them.
struct Stripe {
    Color colour;
    Points line;
};

std::vector<Stripe> stripes(const Recorded& page)
{
    // createPen is recorded with its style, width, colour and the new handle. Only solid 1-wide
    // pens count as gradient steps, keyed by that handle.
    std::map<Handle, Color> stepPens;
    for (const Call& call : page.named("createPen")) {
        if (call.args.size() == 4 && call.args[0] == PS_SOLID && call.args[1] == 1)
            stepPens[Handle(call.args[3])] = Color(call.args[2]);
    }
    std::vector<Stripe> result;
    for (const Call& call : page.named("polyline")) {
        const auto pen = stepPens.find(Handle(call.args[0]));
        // Only two-point lines drawn with a step pen count as stripes, which leaves out the
        // outline's own polyline.
        if (pen != stepPens.end() && call.points.size() == 2)
            result.push_back({pen->second, call.points});
    }
    return result;
}

class Gradient : public PageTest {
protected:
    void SetUp() override
    {
        // Black to white by default; single tests override the colours before they draw.
        meta.setGradientFill(true);
        meta.setBeginColor(int(rgb(0, 0, 0)));
        meta.setEndColor(int(rgb(255, 255, 255)));
        // The outline's own pen is 2 wide so it is not taken for a step.
        meta.setLineWidth(2);
    }
};

TEST_F(Gradient, LeftToRightOverABoxFromBeginToEndColour)
{
    Recorded& page = openPage();
    meta.setBeginColor(int(rgb(200, 0, 0)));
    meta.setEndColor(int(rgb(0, 0, 200)));
    // 0..42 page units -> 0..99 pixels? 600 / 254 x 42 = 99.2: N = 99.
    meta.L_Box(0, 0, 42, 20);
    const auto steps = stripes(page);
    // N = 99 gives 100 lines, x = 0 to 99 inclusive; 20 units high is 47.2 pixels, so 47.
    ASSERT_EQ(steps.size(), 100u);
    EXPECT_EQ(steps.front().colour, rgb(200, 0, 0));
    EXPECT_EQ(steps.front().line, (Points{{0, 0}, {0, 47}}));
    EXPECT_EQ(steps.back().colour, rgb(0, 0, 200));
    EXPECT_EQ(steps.back().line, (Points{{99, 0}, {99, 47}}));
    // Clipped to the box, unclipped afterwards, outline with the box's corners.
    const auto clips = page.named("selectClipRgn");
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_NE(clips[0].args[0], 0);
    EXPECT_EQ(clips[1].args[0], 0);
    // The clip region is the box itself, in pixels.
    EXPECT_EQ(page.named("createRectRgn")[0].points, (Points{{0, 0}, {99, 47}}));
    // The last polyline is the outline, drawn after the clip is removed.
    EXPECT_EQ(page.named("polyline").back().points, (Points{{0, 0}, {99, 0}, {99, 47}, {0, 47}, {0, 0}}));
}

TEST_F(Gradient, BlackToWhiteOver255StepsRisesByOnePerStep)
{
    Recorded& page = openPage();
    // Layout 1 runs top to bottom, so the stripes stack in y.
    meta.setGradientType(1);
    // 108 page units -> 255 pixels high.
    meta.L_Box(0, 0, 50, 108);
    const auto steps = stripes(page);
    // 255 pixels give 256 lines and a colour step of 255 / 255 = 1 per line.
    ASSERT_EQ(steps.size(), 256u);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        ASSERT_EQ(steps[i].colour, rgb(std::uint8_t(i), std::uint8_t(i), std::uint8_t(i))) << i;
        ASSERT_EQ(steps[i].line[0].y, std::int32_t(i));
    }
}

struct LayoutCase {
    int type;
    std::size_t lines;
    Color edge;
    Color centre;
};

class GradientLayout : public Gradient, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(GradientLayout, EdgesAndCentre)
{
    Recorded& page = openPage();
    meta.setGradientType(GetParam().type);
    // 100 x 100 pixels: 42.333 page units; 43 gives 101.6 -> 102, so N = 102.
    meta.L_Box(0, 0, 43, 43);
    const auto steps = stripes(page);
    // Layouts 0 and 1 draw one line per pixel, 103 lines for 0 to 102. Layouts 2 to 5 draw pairs
    // from both edges towards the centre, 104 lines. Layouts 4 and 5 put the end colour at the
    // edges, and layouts 6 and -1 draw no gradient.
    ASSERT_EQ(steps.size(), GetParam().lines);
    if (steps.empty())
        return;
    EXPECT_EQ(steps.front().colour, GetParam().edge);
    EXPECT_EQ(steps.back().colour, GetParam().centre);
    // Each step of the centred layouts draws its two lines with one pen.
    if (GetParam().type >= 2) {
        EXPECT_EQ(steps[0].colour, steps[1].colour);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, GradientLayout,
                         ::testing::Values(LayoutCase{0, 103, rgb(0, 0, 0), rgb(255, 255, 255)},
                                           LayoutCase{1, 103, rgb(0, 0, 0), rgb(255, 255, 255)},
                                           LayoutCase{2, 104, rgb(0, 0, 0), rgb(255, 255, 255)},
                                           LayoutCase{3, 104, rgb(0, 0, 0), rgb(255, 255, 255)},
                                           LayoutCase{4, 104, rgb(255, 255, 255), rgb(0, 0, 0)},
                                           LayoutCase{5, 104, rgb(255, 255, 255), rgb(0, 0, 0)}, LayoutCase{6, 0, 0, 0},
                                           LayoutCase{-1, 0, 0, 0}));

TEST_F(Gradient, NoGradientForOtherLayoutsButTheOutlineStays)
{
    Recorded& page = openPage();
    meta.setGradientType(6);
    meta.L_Circle(500, 500, 100);
    EXPECT_TRUE(stripes(page).empty());
    // Layout 6 paints no stripes, yet the circle's outline is still drawn.
    EXPECT_EQ(page.named("ellipse").size(), 1u);
}

TEST_F(Gradient, BoxWithoutExtentPaintsOneLineOfTheBeginColour)
{
    Recorded& page = openPage();
    // Left and right are both 100, so the width is zero, yet one line is still painted, in the
    // begin colour alone.
    meta.L_Box(100, 0, 100, 50);
    const auto steps = stripes(page);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].colour, rgb(0, 0, 0));
}

TEST_F(Gradient, PolygonOutlineKeepsItsPointsAfterTheGradient)
{
    meta.setGradientFill(false);
    Recorded& plain = openPage();
    // Star and polygon turned by 10 degrees, drawn first without a gradient to record their plain
    // points.
    meta.L_Star(500, 500, 5, 200, 80, 10.0f);
    meta.L_Polygon(500, 500, 9, 200, 10.0f);
    const Points star = plain.named("polyline")[0].points;
    const Points polygon = plain.named("polyline")[1].points;
    meta.CloseMeta();

    meta.setGradientFill(true);
    Recorded& page = openPage();
    meta.L_Star(500, 500, 5, 200, 80, 10.0f);
    EXPECT_EQ(page.named("polyline").back().points, star);
    // The gradient's clip region is made from the same points the outline is drawn with.
    EXPECT_EQ(page.named("createPolygonRgn")[0].points, star);
    meta.L_Polygon(500, 500, 9, 200, 10.0f);
    EXPECT_EQ(page.named("polyline").back().points, polygon);
}

TEST_F(Gradient, CircleGradientCoversTheCircleSquare)
{
    Recorded& page = openPage();
    // Radius -100 still paints over the square of side 2 |r|.
    meta.L_Circle(500, 500, -100);
    const auto steps = stripes(page);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front().line[0].x, 945); // 400 page units
    EXPECT_EQ(steps.back().line[0].x, 1417); // 600 page units
}

TEST_F(PageTest, GradientFarLargerThanThePagePaintsOnlyWhatCanShow)
{
    Recorded& page = openPage();
    meta.setGradientFill(true);
    // 47 million pixels wide; the fixed printer's page is 4761 wide, and
    // lines more than a page beyond its edges cannot show.
    meta.L_Box(-10000000, 0, 10000000, 100);
    auto lines = page.named("polyline");
    // One line per pixel from x = -4761 to 2 x 4761, which is 3 x 4761 + 1 lines, plus one outline
    // polyline.
    ASSERT_EQ(lines.size(), 3u * 4761u + 1u + 1u);
    EXPECT_EQ(lines.front().points[0].x, -4761);
    EXPECT_EQ(lines[lines.size() - 2].points[0].x, 2 * 4761);
    // The colours are those of the whole gradient at these places: black to
    // white, the page's left edge half way across.
    const auto pens = page.named("createPen");
    // x = -4761 is a hair left of the box's centre at 0, so the colour there is mid grey,
    // 0x7F7F7F.
    EXPECT_EQ(pens[1].args[2], 0x7F7F7F);

    // Layout 4 walks in from both far sides, two lines a step: only the
    // steps where one of them is near the page, the first at its right.
    page.calls.clear();
    meta.setGradientType(4);
    meta.L_Box(-10000000, 0, 10000000, 100);
    lines = page.named("polyline");
    // 2 x 4761 + 1 steps of two lines each, plus the outline; the first step kept draws its
    // right-hand line at 2 x 4761.
    ASSERT_EQ(lines.size(), 2u * (2u * 4761u + 1u) + 1u);
    EXPECT_EQ(lines[1].points[0].x, 2 * 4761);
}

} // namespace
} // namespace meta::test
