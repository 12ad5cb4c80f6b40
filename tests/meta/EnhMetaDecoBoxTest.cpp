// Decorated boxes: the 25-point outline, the five corner shapes, corners
// that stick out, the gradient clipped to the outline, and the string
// checks. Geometry in printer pixels of the fixed 600-dpi printer.

#include "tests/meta/PageFixture.hpp"
#include "tests/meta/RecordedPages.hpp"

#include <QTemporaryDir>

namespace meta::test {
namespace {

using Points = std::vector<Point>;

// The points of the first outline drawn.
Points outlineOf(const Recorded& page)
{
    // Empty when nothing was outlined, so the callers' size checks fail instead of indexing past
    // the end.
    const auto beziers = page.named("polyBezier");
    return beziers.empty() ? Points{} : beziers.front().points;
}

// One corner shape and the two control points the top-right corner must get for it.
struct CornerCase {
    QChar shape;
    Points controls; // points 4 and 5: the top-right corner's controls
};

class DecoCorner : public PageTest, public ::testing::WithParamInterface<CornerCase> {};

TEST_P(DecoCorner, ShapeSetsTheTwoControlPoints)
{
    Recorded& page = openPage();
    // Box 0..600 pixels; the top-right corner 300 x 300: K = (600, 0),
    // A = (300, 0), D = (600, 300), I = (300, 300).
    meta.L_DecoBox(0, 0, 254, 254, QStringLiteral("0100"), QStringLiteral("0") + GetParam().shape + "00", 127, 127);
    const Points outline = outlineOf(page);
    // 25 points are a start point and eight cubic segments of three points each, a straight side
    // and a corner in turn. Point 3 is A, points 4 and 5 are the corner's controls, and point 6 is
    // D.
    ASSERT_EQ(outline.size(), 25u);
    EXPECT_EQ((Points{outline[4], outline[5]}), GetParam().controls);
    EXPECT_EQ(outline[3], (Point{300, 0}));
    EXPECT_EQ(outline[6], (Point{600, 300}));
}

// From shape 0 to shape 4 the controls move from K towards I: both at K, halfway along A-K and
// K-D, both at the middle of A-D, halfway along A-I and I-D, then both at I.
INSTANTIATE_TEST_SUITE_P(Shapes, DecoCorner,
                         ::testing::Values(CornerCase{u'0', {{600, 0}, {600, 0}}},       // hugging the corner
                                           CornerCase{u'1', {{450, 0}, {600, 150}}},     // flatter
                                           CornerCase{u'2', {{450, 150}, {450, 150}}},   // straight bevel
                                           CornerCase{u'3', {{300, 150}, {450, 300}}},   // hollow
                                           CornerCase{u'4', {{300, 300}, {300, 300}}})); // deep hollow

TEST_F(PageTest, FourBevelsOfFiveMillimetres)
{
    Recorded& page = openPage();
    // 50 page units are 118 pixels; half of it 59.
    meta.L_DecoBox(0, 0, 254, 254, QStringLiteral("1111"), QStringLiteral("2222"), 50, 50);
    // The corners are 118 pixels. The top-right one runs from (482, 0) to (600, 118) with both
    // controls at the bevel's middle (541, 59), and each straight side repeats its end points as
    // its controls.
    EXPECT_EQ(outlineOf(page),
              (Points{{118, 0},   {118, 0},   {482, 0},   {482, 0},   {541, 59},  {541, 59},  {600, 118},
                      {600, 118}, {600, 482}, {600, 482}, {541, 541}, {541, 541}, {482, 600}, {482, 600},
                      {118, 600}, {118, 600}, {59, 541},  {59, 541},  {0, 482},   {0, 482},   {0, 118},
                      {0, 118},   {59, 59},   {59, 59},   {118, 0}}));
    expectToolsReleased(page);
}

TEST_F(PageTest, SwitchedOffCornersAreSquare)
{
    Recorded& page = openPage();
    // The first string switches the corners on or off, read top-left, top-right, bottom-right,
    // bottom-left, as "0100" turned on only the top-right corner above.
    meta.L_DecoBox(0, 0, 254, 254, QStringLiteral("0000"), QStringLiteral("4444"), 127, 127);
    meta.L_DecoBox(0, 0, 254, 254, QStringLiteral("1010"), QStringLiteral("2222"), 127, 127);
    const auto outlines = page.named("polyBezier");
    ASSERT_EQ(outlines.size(), 2u);
    for (const Point& p : outlines[0].points)
        EXPECT_TRUE((p.x == 0 || p.x == 600) && (p.y == 0 || p.y == 600)) << p.x << "," << p.y;
    // Top-left and bottom-right bevelled, top-right and bottom-left square.
    EXPECT_EQ(outlines[1].points[0], (Point{300, 0}));
    EXPECT_EQ(outlines[1].points[6], (Point{600, 0}));
    EXPECT_EQ(outlines[1].points[10], (Point{450, 450}));
    EXPECT_EQ(outlines[1].points[18], (Point{0, 600}));
    EXPECT_EQ(outlines[1].points[22], (Point{150, 150}));
}

TEST_F(PageTest, UnknownShapeKeepsWhatTheSharedPointsHeld)
{
    Recorded& page = openPage();
    meta.L_DecoBox(0, 0, 254, 254, QStringLiteral("1111"), QStringLiteral("2222"), 127, 127);
    // The second box is 1200 pixels with shape x in its top-right corner. Points 4 and 5 keep
    // (450, 150) from the first box's bevel, while its own D moves to (1200, 300).
    meta.L_DecoBox(0, 0, 508, 508, QStringLiteral("1111"), QStringLiteral("2x22"), 127, 127);
    const auto outlines = page.named("polyBezier");
    ASSERT_EQ(outlines.size(), 2u);
    EXPECT_EQ(outlines[1].points[4], outlines[0].points[4]);
    EXPECT_EQ(outlines[1].points[5], outlines[0].points[5]);
    EXPECT_EQ(outlines[1].points[6], (Point{1200, 300}));
}

TEST_F(PageTest, ShortStringsAreRecordedButDrawNothing)
{
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("r.epr"));
    meta.WithReport(report);
    Recorded& page = openPage();
    const std::size_t before = page.calls.size();
    // Each call has one three-character string: neither call draws, yet both still reach the
    // report.
    meta.L_DecoBox(0, 0, 254, 254, QStringLiteral("111"), QStringLiteral("2222"), 127, 127);
    meta.F_DecoBox(0, 0, 254, 254, QStringLiteral("1111"), QStringLiteral("222"), 127, 127);
    EXPECT_EQ(page.calls.size(), before);
    meta.CloseMeta();
    EXPECT_EQ(readLines(report).mid(1, 2),
              (QStringList{QStringLiteral("LDecoBox_ 0_ 0_ 254_ 254_111_2222_ 127_ 127"),
                           QStringLiteral("FDecoBox_ 0_ 0_ 254_ 254_1111_222_ 127_ 127")}));
}

TEST_F(PageTest, FillOnlyFillsThePathWithThePropertyBrush)
{
    Recorded& page = openPage();
    meta.setFillColor(0x123456);
    meta.F_DecoBox(0, 0, 254, 254, QStringLiteral("1111"), QStringLiteral("0000"), 50, 50);
    std::vector<std::string> path;
    for (const std::string& name : page.names()) {
        // Pen and brush selection and deletion are left out, so only the drawing sequence remains.
        if (name != "selectObject" && name != "deleteObject")
            path.push_back(name);
    }
    // The outline is built as a path that fillPath fills and abortPath then discards; nothing is
    // stroked.
    EXPECT_EQ(path, (std::vector<std::string>{"setMapMode", "setBkMode", "createSolidBrush", "beginPath", "polyBezier",
                                              "endPath", "fillPath", "abortPath"}));
    // args[1] of the recorded fillPath is the brush handle, whose colour must be the fill colour
    // set above.
    EXPECT_EQ(brushColour(page, Handle(page.named("fillPath")[0].args[1])), 0x123456);
    expectToolsReleased(page);
}

TEST_F(PageTest, FillAndOutlineStrokesAndFillsInOneCall)
{
    Recorded& page = openPage();
    meta.setLineWidth(4);
    meta.LF_DecoBox(0, 0, 254, 254, QStringLiteral("1111"), QStringLiteral("0000"), 50, 50);
    const auto both = page.named("strokeAndFillPath");
    ASSERT_EQ(both.size(), 1u);
    // The pen takes the line width property with a solid style and black; the brush is white
    // because no fill colour was set.
    EXPECT_EQ(penOf(page, Handle(both[0].args[0])), (std::vector<std::int64_t>{PS_SOLID, 4, 0}));
    EXPECT_EQ(brushColour(page, Handle(both[0].args[1])), 0xFFFFFF);
    expectToolsReleased(page);
}

TEST_F(PageTest, GradientIsClippedToTheOutlineAndCoversCornersThatStickOut)
{
    Recorded& page = openPage();
    meta.setGradientFill(true);
    // Corners 50 page units outwards: the gradient runs from 50 to 350.
    meta.L_DecoBox(100, 100, 300, 200, QStringLiteral("1111"), QStringLiteral("2222"), -50, -50);
    std::vector<std::string> order;
    for (const Call& call : page.calls) {
        // A run of gradient polylines is folded into one entry. The order then shows the sequence:
        // clip to the outline path, paint, unclip, discard the path, and draw the outline again.
        if (call.name == "beginPath" || call.name == "polyBezier" || call.name == "endPath" ||
            call.name == "selectClipPath" || call.name == "selectClipRgn" || call.name == "abortPath" ||
            (call.name == "polyline" && (order.empty() || order.back() != "polyline")))
            order.push_back(call.name);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"beginPath", "polyBezier", "endPath", "selectClipPath", "polyline",
                                               "selectClipRgn", "abortPath", "polyBezier"}));
    EXPECT_EQ(page.named("selectClipPath")[0].args[0], RGN_COPY);
    const auto lines = page.named("polyline");
    // 118 pixels is 50 page units and 827 is 350 units (826.8): the box's 100 and 300 widened by
    // the 50-unit corners on both sides.
    EXPECT_EQ(lines.front().points[0].x, 118);
    EXPECT_EQ(lines.back().points[0].x, 827);
    // Outward corners: the bevel's first point lies outside the box.
    const auto outlines = page.named("polyBezier");
    // (118, 236) is page point (50, 100), and (768, 177) is (325, 75), a control 25 units above
    // the box's top.
    EXPECT_EQ(outlines[1].points[0], (Point{118, 236}));
    EXPECT_EQ(outlines[1].points[4], (Point{768, 177}));
    expectToolsReleased(page);
}

class DecoBoxPages : public RecordedPages {};

TEST_F(DecoBoxPages, BevelsAndHollowsShowOnThePlayedPage)
{
    // A 25.4 mm page drawn at one image pixel per printer pixel.
    const QString page = file(QStringLiteral("deco.emf"));
    // The green box fills the top 300 pixels and the gradient box fills the bottom 300.
    meta.OpenMeta(page, 0, 0, 2540, 2540);
    meta.setFillColor(0x00C000);
    meta.F_DecoBox(0, 0, 254, 127, QStringLiteral("1111"), QStringLiteral("2222"), 50, 50);
    meta.setGradientFill(true);
    meta.setBeginColor(0x0000FF);
    meta.setEndColor(0x0000FF);
    meta.L_DecoBox(0, 127, 254, 254, QStringLiteral("1111"), QStringLiteral("4444"), 50, 50);
    meta.CloseMeta();
    const QImage image = render(page, QSize(600, 600));
    // COLORREF keeps red in its low byte, so 0x0000FF plays as red and 0x00C000 as green.
    const QRgb green = qRgb(0, 192, 0), red = qRgb(255, 0, 0), white = qRgb(255, 255, 255);
    EXPECT_EQ(image.pixel(300, 150), green);
    EXPECT_EQ(image.pixel(10, 10), white); // cut off by the bevel
    EXPECT_EQ(image.pixel(200, 10), green);
    EXPECT_EQ(image.pixel(300, 450), red);
    // Shape 4 corners curve inwards, so (20, 320), near the lower box's top-left, and (590, 590),
    // at its bottom-right, lie outside its outline.
    EXPECT_EQ(image.pixel(20, 320), white); // inside the hollow: outside the clip
    EXPECT_EQ(image.pixel(590, 590), white);
    EXPECT_EQ(image.pixel(300, 590), red);
}

} // namespace
} // namespace meta::test
