/*
 * Renders GDI-style calls through PainterDevice onto a QPainter over a blank QImage and checks
 * single pixels against GDI's drawing rules. paint() builds the image, hands a scoped
 * PainterDevice to a test lambda and returns the result. fillRect() fills an inclusive box and
 * inkBox() finds where dark ink landed. Parameterized suites cover hatch patterns and dashed pen
 * styles. Single tests cover thin and wide pens under scaling, left-out right and bottom edges,
 * inside-frame pens, mix and fill modes, clips and saved states, arcs, text placement and turning,
 * and handles of deleted objects.
 */
#include "tests/meta/device/DrawingFixture.hpp"

#include "client/meta/device/GdiFont.hpp"
#include "client/meta/device/PainterDevice.hpp"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

using namespace meta;
using namespace meta::test;

namespace {

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kBlack = qRgb(0, 0, 0);

// The painter's world transform is set before the device is made, so tests can check results in
// device pixels under scaling.
QImage paint(int width, int height, const std::function<void(PainterDevice&)>& draw,
             const QTransform& transform = QTransform())
{
    QImage image = blankPage({width, height});
    QPainter painter(&image);
    painter.setWorldTransform(transform);
    {
        PainterDevice dc(painter);
        draw(dc);
    }
    painter.end();
    return image;
}

// Fills box, both corners included.
void fillRect(PainterDevice& dc, const Rect& box, Color color)
{
    // A pen-less rectangle fills up to right - 2 and bottom - 2, so adding 2 makes the fill reach
    // box.right and box.bottom. {0,0,23,23} becomes {0,0,25,25} and fills pixels 0..23.
    const Handle brush = dc.createSolidBrush(color);
    const Handle oldBrush = dc.selectObject(brush);
    // NULL_PEN keeps an outline from being drawn over the fill.
    const Handle oldPen = dc.selectObject(NULL_PEN);
    dc.rectangle({box.left, box.top, box.right + 2, box.bottom + 2}); // a pen-less fill leaves out two edges
    dc.selectObject(oldPen);
    dc.selectObject(oldBrush);
    dc.deleteObject(brush);
}

// ---- hatches --------------------------------------------------------------------

struct HatchCase {
    const char* name;
    std::int32_t hatch;
    // Says which device pixels the hatch colour must cover, within the 8-by-8 cell counted from
    // pixel 0,0.
    std::function<bool(int x, int y)> onPattern;
};

class Hatch : public ::testing::TestWithParam<HatchCase> {};

TEST_P(Hatch, PaintsTheEightByEightPatternAndLeavesGapsTransparent)
{
    const HatchCase& c = GetParam();
    // Red goes down first, then a transparent hatch over the same 24 pixels, so the gaps must show
    // red.
    const QImage image = paint(24, 24, [&](PainterDevice& dc) {
        fillRect(dc, {0, 0, 23, 23}, rgb(255, 0, 0));
        dc.setBkMode(TRANSPARENT);
        const Handle brush = dc.createHatchBrush(c.hatch, rgb(0, 0, 255));
        dc.selectObject(brush);
        dc.selectObject(NULL_PEN);
        dc.rectangle({0, 0, 25, 25});
    });
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(image.pixel(x, y), c.onPattern(x, y) ? kBlue : kRed) << "pixel " << x << "," << y;
    }
}

TEST_P(Hatch, FillsGapsWithTheBackgroundColourWhenOpaque)
{
    const HatchCase& c = GetParam();
    const QImage image = paint(16, 16, [&](PainterDevice& dc) {
        // Opaque mode fills the gaps with the background colour, green, instead of leaving the
        // page white.
        dc.setBkMode(OPAQUE);
        dc.setBkColor(rgb(0, 255, 0));
        dc.selectObject(dc.createHatchBrush(c.hatch, rgb(0, 0, 255)));
        dc.selectObject(NULL_PEN);
        // By the pen-less rule, 17 fills pixels 0..15, the whole image.
        dc.rectangle({0, 0, 17, 17});
    });
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(image.pixel(x, y), c.onPattern(x, y) ? kBlue : kGreen) << "pixel " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Styles, Hatch,
    ::testing::Values(HatchCase{"horizontal", HS_HORIZONTAL, [](int, int y) { return y % 8 == 3; }},
                      HatchCase{"vertical", HS_VERTICAL, [](int x, int) { return x % 8 == 4; }},
                      HatchCase{"falling", HS_FDIAGONAL, [](int x, int y) { return x % 8 == y % 8; }},
                      HatchCase{"rising", HS_BDIAGONAL, [](int x, int y) { return x % 8 == 7 - y % 8; }},
                      HatchCase{"cross", HS_CROSS, [](int x, int y) { return y % 8 == 3 || x % 8 == 4; }},
                      HatchCase{"diagonal_cross", HS_DIAGCROSS,
                                [](int x, int y) { return x % 8 == y % 8 || x % 8 == 7 - y % 8; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PainterDevice, HatchStaysOnTheDevicePixelGridWhenScaled)
{
    const QImage image = paint(
        16, 16,
        [](PainterDevice& dc) {
            dc.setBkMode(TRANSPARENT);
            dc.selectObject(dc.createHatchBrush(HS_HORIZONTAL, rgb(0, 0, 255)));
            dc.selectObject(NULL_PEN);
            dc.rectangle({0, 0, 70, 70});
        },
        QTransform::fromScale(0.25, 0.25));
    // At scale 0.25 the rectangle covers about 17 device pixels, and the hatch must still repeat
    // every 8 device pixels, blue only on rows 3 and 11, rather than every 2.
    for (int y = 0; y < 16; ++y)
        EXPECT_EQ(image.pixel(8, y), y % 8 == 3 ? kBlue : kWhite) << "row " << y;
}

// ---- pen styles -----------------------------------------------------------------

struct DashCase {
    const char* name;
    std::int32_t style;
    std::vector<int> runs; // on, off, on, off, ... in pixels
};

class Dashes : public ::testing::TestWithParam<DashCase> {};

TEST_P(Dashes, FollowGdiPatternsWithGapsInTheBackgroundMode)
{
    const DashCase& c = GetParam();
    for (const bool opaque : {false, true}) {
        // Each pattern is drawn twice over a red strip, transparent then opaque, so gaps must show
        // red or the green background.
        const QImage image = paint(80, 3, [&](PainterDevice& dc) {
            fillRect(dc, {0, 0, 79, 2}, rgb(255, 0, 0));
            dc.setBkMode(opaque ? OPAQUE : TRANSPARENT);
            dc.setBkColor(rgb(0, 255, 0));
            dc.selectObject(dc.createPen(c.style, 1, rgb(0, 0, 255)));
            // The end point at 80 is left out, so x 0..79 is drawn along row 1.
            const Point line[2] = {{0, 1}, {80, 1}};
            dc.polyline(line);
        });
        // Walks the runs from x = 0, alternating on and off and repeating the list until x reaches
        // 80. For dash that gives 0..17 blue, 18..23 gap, then 24..41 blue.
        int x = 0;
        for (std::size_t i = 0; x < 80; ++i) {
            const bool on = i % 2 == 0;
            const int run = c.runs[i % c.runs.size()];
            for (int k = 0; k < run && x < 80; ++k, ++x)
                ASSERT_EQ(image.pixel(x, 1), on ? kBlue : (opaque ? kGreen : kRed))
                    << (opaque ? "opaque" : "transparent") << " pixel " << x;
        }
        // Row 0 stays red because the one-pixel pen touches only row 1.
        EXPECT_EQ(image.pixel(10, 0), kRed);
    }
}

INSTANTIATE_TEST_SUITE_P(Styles, Dashes,
                         ::testing::Values(DashCase{"dash", PS_DASH, {18, 6}}, DashCase{"dot", PS_DOT, {3, 3}},
                                           DashCase{"dash_dot", PS_DASHDOT, {9, 6, 3, 6}},
                                           DashCase{"dash_dot_dot", PS_DASHDOTDOT, {9, 3, 3, 3, 3, 3}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PainterDevice, StyledPenWiderThanOnePixelDrawsSolid)
{
    const QImage image = paint(40, 9, [](PainterDevice& dc) {
        // A dotted pen 3 wide draws solid: rows 3, 4 and 5 are blue along the whole line, and rows
        // 1 and 7 stay white.
        dc.selectObject(dc.createPen(PS_DOT, 3, rgb(0, 0, 255)));
        const Point line[2] = {{5, 4}, {35, 4}};
        dc.polyline(line);
    });
    for (int x = 5; x < 35; ++x) {
        EXPECT_EQ(image.pixel(x, 3), kBlue) << x;
        EXPECT_EQ(image.pixel(x, 4), kBlue) << x;
        EXPECT_EQ(image.pixel(x, 5), kBlue) << x;
    }
    EXPECT_EQ(image.pixel(20, 1), kWhite);
    EXPECT_EQ(image.pixel(20, 7), kWhite);
}

TEST(PainterDevice, ThinnestPenStaysOneDevicePixelAtAnyScale)
{
    // Widths 0 and 1 are both the thinnest pen, and at scales 0.2, 1 and 4 each must darken
    // exactly one device row.
    for (const std::int32_t width : {0, 1}) {
        for (const double scale : {0.2, 1.0, 4.0}) {
            const QImage image = paint(
                60, 20,
                [&](PainterDevice& dc) {
                    dc.selectObject(dc.createPen(PS_SOLID, width, 0));
                    // Dividing by the scale keeps the line at device row 10 and extends it to
                    // device x 50, past column 25.
                    const Point line[2] = {{0, std::int32_t(10 / scale)},
                                           {std::int32_t(50 / scale), std::int32_t(10 / scale)}};
                    dc.polyline(line);
                },
                QTransform::fromScale(scale, scale));
            int dark = 0;
            for (int y = 0; y < 20; ++y)
                dark += image.pixel(25, y) == kBlack;
            EXPECT_EQ(dark, 1) << "width " << width << " scale " << scale;
        }
    }
}

// ---- edges of shapes --------------------------------------------------------------

TEST(PainterDevice, ShapesLeaveOutTheirRightAndBottomEdges)
{
    const QImage image = paint(40, 30, [](PainterDevice& dc) {
        dc.rectangle({2, 2, 10, 8}); // black outline, white inside
        dc.selectObject(NULL_PEN);
        dc.selectObject(dc.createSolidBrush(rgb(255, 0, 0)));
        dc.rectangle({12, 2, 20, 8}); // without a pen the fill is a pixel smaller
        dc.selectObject(BLACK_PEN);
        const Point line[2] = {{2, 12}, {12, 12}};
        dc.polyline(line);
    });
    // With a pen, {2,2,10,8} outlines pixels 2..9 by 2..7. Without one, the fill covers 12..18 by
    // 2..6. The polyline from 2 to 12 stops at 11.
    EXPECT_EQ(image.pixel(2, 2), kBlack);
    EXPECT_EQ(image.pixel(9, 7), kBlack);
    EXPECT_EQ(image.pixel(10, 5), kWhite);
    EXPECT_EQ(image.pixel(5, 8), kWhite);
    EXPECT_EQ(image.pixel(12, 2), kRed);
    EXPECT_EQ(image.pixel(18, 6), kRed);
    EXPECT_EQ(image.pixel(19, 4), kWhite);
    EXPECT_EQ(image.pixel(15, 7), kWhite);
    EXPECT_EQ(image.pixel(11, 12), kBlack);
    EXPECT_EQ(image.pixel(12, 12), kWhite);
}

TEST(PainterDevice, InsideFramePenStaysInsideTheBox)
{
    const QImage image = paint(30, 30, [](PainterDevice& dc) {
        // A PS_INSIDEFRAME pen 6 wide keeps its whole stroke within 5..24: columns 5 and 24 are
        // blue, 4 and 25 white.
        dc.selectObject(dc.createPen(PS_INSIDEFRAME, 6, rgb(0, 0, 255)));
        dc.rectangle({5, 5, 25, 25});
    });
    EXPECT_EQ(image.pixel(5, 15), kBlue);
    EXPECT_EQ(image.pixel(4, 15), kWhite);
    EXPECT_EQ(image.pixel(24, 15), kBlue);
    EXPECT_EQ(image.pixel(25, 15), kWhite);
}

// ---- mix mode ---------------------------------------------------------------------

TEST(PainterDevice, MaskMixAndsThePenWithThePageAndKeepsTheInside)
{
    // Yellow on the left half; a cyan outline drawn with R2_MASKPEN and the
    // initial white brush across both halves.
    const QImage image = paint(40, 40, [](PainterDevice& dc) {
        fillRect(dc, {0, 0, 19, 39}, rgb(255, 255, 0));
        dc.selectObject(dc.createPen(PS_SOLID, 1, rgb(0, 255, 255)));
        // setROP2 returns the previous mode, the initial R2_COPYPEN.
        EXPECT_EQ(dc.setROP2(R2_MASKPEN), R2_COPYPEN);
        dc.ellipse({4, 4, 36, 36});
        dc.setROP2(R2_COPYPEN);
    });
    // Under R2_MASKPEN colours AND with the page: yellow 255,255,0 AND cyan 0,255,255 is 0,255,0,
    // which is green. The white brush ANDs to whatever was already inside.
    const QRgb yellow = qRgb(255, 255, 0), cyan = qRgb(0, 255, 255);
    EXPECT_EQ(image.pixel(4, 20), kGreen);  // yellow AND cyan on the outline
    EXPECT_EQ(image.pixel(34, 20), cyan);   // white AND cyan
    EXPECT_EQ(image.pixel(12, 20), yellow); // the inside keeps what was there
    EXPECT_EQ(image.pixel(28, 20), kWhite);
}

TEST(PainterDevice, NopMixDrawsNothing)
{
    const QImage image = paint(10, 10, [](PainterDevice& dc) {
        // R2_NOP leaves the page untouched even with a black brush and the default pen.
        dc.setROP2(R2_NOP);
        dc.selectObject(BLACK_BRUSH);
        dc.rectangle({0, 0, 10, 10});
    });
    EXPECT_EQ(image.pixel(5, 5), kWhite);
}

// ---- fill mode and clipping -------------------------------------------------------

TEST(PainterDevice, AlternateFillLeavesTheStarsCentreEmptyWindingFillsIt)
{
    // The five points, joined in this order, cross each other and enclose the centre twice. So
    // ALTERNATE leaves the centre empty and WINDING fills it.
    const Point star[6] = {{50, 5}, {76, 85}, {8, 35}, {92, 35}, {24, 85}, {50, 5}};
    for (const std::int32_t mode : {ALTERNATE, WINDING}) {
        const QImage image = paint(100, 100, [&](PainterDevice& dc) {
            dc.setPolyFillMode(mode);
            dc.selectObject(BLACK_BRUSH);
            dc.selectObject(NULL_PEN);
            dc.polygon(star);
        });
        EXPECT_EQ(image.pixel(50, 50), mode == ALTERNATE ? kWhite : kBlack);
        EXPECT_EQ(image.pixel(50, 20), kBlack); // a point of the star
    }
}

TEST(PainterDevice, ClipRegionLimitsDrawingUntilRemoved)
{
    const QImage image = paint(60, 30, [](PainterDevice& dc) {
        // The elliptic region spans 0..30, so the red fill shows at its centre but not at the
        // corner pixel 1,1.
        const Handle region = dc.createEllipticRgn({0, 0, 30, 30});
        dc.selectClipRgn(region);
        dc.deleteObject(region); // the clip keeps its own copy
        fillRect(dc, {0, 0, 29, 29}, rgb(255, 0, 0));
        dc.selectClipRgn(0);
        fillRect(dc, {30, 0, 59, 29}, rgb(0, 0, 255));
    });
    EXPECT_EQ(image.pixel(15, 15), kRed);
    EXPECT_EQ(image.pixel(1, 1), kWhite);
    EXPECT_EQ(image.pixel(58, 1), kBlue);
}

TEST(PainterDevice, ClipPathAndSavedStates)
{
    const QImage image = paint(40, 20, [](PainterDevice& dc) {
        // The clip made from the path lives inside the saved level. restoreDC drops it, so the red
        // fill stays inside the path's box and the later blue fill is not clipped.
        const std::int32_t level = dc.saveDC();
        dc.beginPath();
        dc.rectangle({0, 0, 11, 11});
        dc.endPath();
        EXPECT_TRUE(dc.selectClipPath(RGN_COPY));
        fillRect(dc, {0, 0, 39, 19}, rgb(255, 0, 0));
        EXPECT_TRUE(dc.restoreDC(level));
        fillRect(dc, {30, 0, 39, 19}, rgb(0, 0, 255));
    });
    EXPECT_EQ(image.pixel(5, 5), kRed);
    EXPECT_EQ(image.pixel(20, 5), kWhite);
    EXPECT_EQ(image.pixel(35, 15), kBlue);
}

// ---- arcs ---------------------------------------------------------------------------

// The page's quarter arc: from the rightmost point (0 degrees) clockwise on the
// page to the lowest point (90 degrees), passed as end ray first.
TEST(PainterDevice, ArcRunsCounterClockwiseFromStartRayToEndRay)
{
    const QImage image = paint(41, 41, [](PainterDevice& dc) { dc.arc({5, 5, 36, 36}, Point{20, 36}, Point{36, 20}); });
    // quadrant is indexed [below the centre][right of the centre]; only the lower-right entry may
    // count ink.
    int quadrant[2][2] = {};
    for (int y = 0; y < 41; ++y) {
        for (int x = 0; x < 41; ++x) {
            // The arc's ends lie on the axes; count only clear of them.
            if (image.pixel(x, y) == kBlack && std::abs(x - 20) > 1 && std::abs(y - 20) > 1)
                ++quadrant[y > 20][x > 20];
        }
    }
    EXPECT_GT(quadrant[1][1], 10);
    EXPECT_EQ(quadrant[0][0], 0);
    EXPECT_EQ(quadrant[0][1], 0);
    EXPECT_EQ(quadrant[1][0], 0);
}

TEST(PainterDevice, PieIsFilledBetweenItsRadii)
{
    const QImage image = paint(41, 41, [](PainterDevice& dc) {
        dc.selectObject(BLACK_BRUSH);
        // The pie covers the same lower-right quarter as the arc, so 27,27 is filled while the
        // other quarters stay white.
        dc.pie({5, 5, 36, 36}, Point{20, 36}, Point{36, 20});
    });
    EXPECT_EQ(image.pixel(27, 27), kBlack);
    EXPECT_EQ(image.pixel(13, 13), kWhite);
    EXPECT_EQ(image.pixel(13, 27), kWhite);
}

// ---- text ---------------------------------------------------------------------------

QRect inkBox(const QImage& image)
{
    // Unites every pixel darker than mid grey into one rectangle; with no such pixel the QRect
    // stays empty.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

TEST(PainterDevice, TextHangsFromItsTopLeftCorner)
{
    const auto font = GdiFont::get(songFont(-40));
    std::vector<std::int32_t> advance;
    font->advances(u"中", advance);
    const QImage image = paint(120, 120, [](PainterDevice& dc) {
        dc.selectObject(dc.createFont(songFont(-40)));
        dc.textOut({30, 30}, u"中");
    });
    const QRect ink = inkBox(image);
    ASSERT_FALSE(ink.isEmpty());
    // The reference point is the cell's top-left corner, so all ink lies within 30..30+advance by
    // 30..30+height.
    EXPECT_GE(ink.left(), 30);
    EXPECT_GE(ink.top(), 30);
    EXPECT_LE(ink.right(), 30 + advance[0]);
    EXPECT_LE(ink.bottom(), 30 + font->height());
    EXPECT_GT(ink.width(), advance[0] / 2);
}

TEST(PainterDevice, EscapementTurnsTextCounterClockwiseAboutItsOrigin)
{
    // Escapement is in tenths of a degree, so 900 is a quarter turn.
    const auto font = GdiFont::get(songFont(-40, 900));
    std::vector<std::int32_t> advance;
    font->advances(u"中", advance);
    const QImage image = paint(120, 120, [](PainterDevice& dc) {
        dc.selectObject(dc.createFont(songFont(-40, 900)));
        dc.textOut({30, 80}, u"中");
    });
    // A quarter turn: the line of text runs upwards from the origin and its
    // cells hang to the right of it.
    const QRect ink = inkBox(image);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 30);
    EXPECT_LE(ink.right(), 30 + font->height());
    EXPECT_GE(ink.top(), 80 - advance[0]);
    EXPECT_LE(ink.bottom(), 80);
}

TEST(PainterDevice, ExtremeEscapementTurnsLikeItsRemainderOfAFullTurn)
{
    const auto drawn = [](std::int32_t escapement) {
        return paint(120, 120, [escapement](PainterDevice& dc) {
            dc.selectObject(dc.createFont(songFont(-40, escapement)));
            dc.textOut({60, 60}, u"中");
        });
    };
    const QImage extreme = drawn(INT32_MIN);
    EXPECT_FALSE(inkBox(extreme).isEmpty());
    EXPECT_EQ(extreme, drawn(INT32_MIN % 3600)); // -848: 84.8 degrees clockwise
    // INT32_MAX % 3600 is 847, a turn of 84.7 degrees; both extremes must match their remainders
    // pixel for pixel.
    EXPECT_EQ(drawn(INT32_MAX), drawn(INT32_MAX % 3600));
}

// Glyph images fail or grow enormous for huge or far-stretched text, which a
// file can ask for; such text is filled as outlines in the same place.
TEST(PainterDevice, HugeOrStretchedTextIsDrawnAsOutlines)
{
    const auto font = GdiFont::get(songFont(-700));
    std::vector<std::int32_t> advance;
    font->advances(u"中", advance);
    // At 700 units the glyph must still appear, stay in its cell and reach more than 300 pixels
    // tall.
    const QImage huge = paint(800, 900, [](PainterDevice& dc) {
        dc.selectObject(dc.createFont(songFont(-700)));
        dc.textOut({0, 0}, u"中");
    });
    const QRect ink = inkBox(huge);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LE(ink.right(), advance[0]);
    EXPECT_LE(ink.bottom(), font->height());
    EXPECT_GT(ink.height(), 300);

    const QImage stretched = paint(
        200, 20,
        [](PainterDevice& dc) {
            // A 20000-unit font scaled by 0.01 across and 0.0005 down is roughly 200 by 10 device
            // pixels, and it must still leave ink.
            dc.selectObject(dc.createFont(songFont(-20000)));
            dc.textOut({0, 0}, u"中");
        },
        QTransform::fromScale(0.01, 0.0005));
    EXPECT_FALSE(inkBox(stretched).isEmpty());
}

TEST(PainterDevice, UnderlineRunsUnderTheTextEvenWhenTurned)
{
    // Text is drawn once level and once at 45 degrees.
    for (const std::int32_t escapement : {0, 450}) {
        LogFont plain = songFont(-40, escapement);
        LogFont underlined = plain;
        underlined.underline = 1;
        const auto font = GdiFont::get(plain);
        std::vector<std::int32_t> advances;
        font->advances(u"中文", advances);
        const auto drawWith = [](const LogFont& f) {
            return paint(160, 160, [&](PainterDevice& dc) {
                dc.selectObject(dc.createFont(f));
                dc.textOut({30, 100}, u"中文");
            });
        };
        const QImage withLine = drawWith(underlined);
        // The underline has to change the image.
        EXPECT_NE(withLine, drawWith(plain)) << escapement;
        // All ink, the underline's included, lies in the text's cells.
        QTransform turn;
        // QTransform::rotate turns clockwise on a y-down page, so the negative angle turns the
        // cell box counter-clockwise like the escapement. The box is then widened by one pixel on
        // each side.
        turn.translate(30, 100);
        turn.rotate(-escapement / 10.0);
        const QRect cells = turn.mapRect(QRectF(0, 0, double(totalAdvance(advances)), font->height()))
                                .toAlignedRect()
                                .adjusted(-1, -1, 1, 1);
        EXPECT_TRUE(cells.contains(inkBox(withLine))) << escapement;
    }
}

TEST(PainterDevice, ClippedTextStaysInsideItsRectangle)
{
    const QImage image = paint(120, 60, [](PainterDevice& dc) {
        dc.selectObject(dc.createFont(songFont(-40)));
        // The clip's right and bottom edges are left out, so ink stops at 39 and 29 although three
        // characters need far more width.
        const Rect clip{10, 10, 40, 30};
        dc.extTextOut({10, 10}, u"中中中", ETO_CLIPPED, &clip, {});
    });
    const QRect ink = inkBox(image);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 10);
    EXPECT_LE(ink.right(), 39);
    EXPECT_LE(ink.bottom(), 29);
}

TEST(PainterDevice, GivenAdvancesPlaceTheCharacters)
{
    const QImage image = paint(200, 60, [](PainterDevice& dc) {
        dc.selectObject(dc.createFont(songFont(-20)));
        // Given advances replace the font's: the second character starts 150 to the right, leaving
        // x 100 white.
        const std::int32_t advances[2] = {150, 20};
        dc.extTextOut({0, 10}, u"中中", 0, nullptr, advances);
    });
    const QRect ink = inkBox(image);
    EXPECT_LT(ink.left(), 20);
    EXPECT_GT(ink.right(), 150);
    EXPECT_EQ(qGray(image.pixel(100, 20)), 255); // nothing between the two
}

TEST(PainterDevice, DeletedSelectedObjectKeepsDrawingButItsHandleIsDead)
{
    QImage image = blankPage({10, 10});
    QPainter painter(&image);
    // No paint() here, so the device lives until the end of the test.
    PainterDevice dc(painter);
    const Handle brush = dc.createSolidBrush(rgb(255, 0, 0));
    dc.selectObject(brush);
    EXPECT_TRUE(dc.deleteObject(brush));
    // Deleting while the brush is selected succeeds; the second delete fails because the handle is
    // dead.
    EXPECT_FALSE(dc.deleteObject(brush));
    dc.selectObject(NULL_PEN);
    dc.rectangle({0, 0, 11, 11});
    // Selecting the dead handle returns 0, yet the brush the device still holds fills the 10-by-10
    // image red.
    EXPECT_EQ(dc.selectObject(brush), 0u);
    EXPECT_EQ(image.pixel(5, 5), kRed);
}

} // namespace
