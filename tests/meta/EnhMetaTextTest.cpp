// Fonts, positions and frames of SetText and TextBox.

#include "tests/meta/PageFixture.hpp"

namespace meta::test {
namespace {

// Printer font size, SetText size argument and the font height expected on the page.
struct FontCase {
    const char* name;
    double printerSize;
    int fs;
    int height; // at 600 dpi; negative asks for the character height
};

class TextFont : public PageTest, public ::testing::WithParamInterface<FontCase> {};

// A size argument of 0 falls back to the printer's size rounded to whole points. The height is
// points x 600 / 72, negated for a positive size.
TEST_P(TextFont, SizeFromArgumentOrPrinter)
{
    printer.setFontSize(GetParam().printerSize);
    Recorded& page = openPage();
    meta.SetText(QStringLiteral("字"), 25, 254, 0, GetParam().fs);
    ASSERT_EQ(page.fonts.size(), 1u);
    EXPECT_EQ(page.fonts.begin()->second.height, GetParam().height);
}

// Given 24 points: -24 x 600 / 72 = -200.
INSTANTIATE_TEST_SUITE_P(Text, TextFont,
                         ::testing::Values(
                             // 10.5 points round to 10: -10 x 600 / 72 = -83.3.
                             FontCase{"printerHalfDown", 10.5, 0, -83},
                             // 11.5 points round to 12: -100.
                             FontCase{"printerHalfUp", 11.5, 0, -100}, FontCase{"given", 10.5, 24, -200},
                             // A negative size asks for the cell height instead.
                             FontCase{"negative", 10.5, -24, 200}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageTest, SetTextDrawsAtTopLeftInTheRequestedFont)
{
    printer.setFontName(QStringLiteral("PrinterFace"));
    Recorded& page = openPage();
    // 25 and 254 page units land at pixel (59, 600), because 254 units make 600 pixels at 600 dpi.
    meta.SetText(QStringLiteral("nǐ"), 25, 254, 1, 12, QStringLiteral("宋体"), 3);
    // No face name is given here, so the font takes the printer's face.
    meta.SetText(QStringLiteral("hǎo"), 0, 0);
    const auto texts = page.named("extTextOut");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].points[0], (Point{59, 600}));
    EXPECT_EQ(texts[0].text, u"nǐ");
    // The fake logs the font selected at draw time as extTextOut's second argument, so the font in
    // use can be looked up by handle.
    const LogFont& first = page.fonts.at(Handle(texts[0].args[1]));
    EXPECT_EQ(first.faceName, u"宋体");
    EXPECT_EQ(first.escapement, 1);
    EXPECT_EQ(first.orientation, 1);
    EXPECT_EQ(first.underline, 1);
    EXPECT_EQ(first.weight, 400);
    EXPECT_EQ(first.italic, 0);
    EXPECT_EQ(first.strikeOut, 0);
    EXPECT_EQ(first.outPrecision, 7);
    EXPECT_EQ(page.fonts.at(Handle(texts[1].args[1])).faceName, u"PrinterFace");
}

TEST_F(PageTest, EmptyTextDrawsNothing)
{
    Recorded& page = openPage();
    // Empty text creates no font and draws nothing.
    meta.SetText(QString(), 10, 10);
    EXPECT_TRUE(page.named("extTextOut").empty());
    EXPECT_TRUE(page.fonts.empty());
}

TEST_F(PageTest, TextBoxFlagsAndFrames)
{
    Recorded& page = openPage();
    // Alignment 1 centres and 2 aligns right. Frame 1 adds an outline, frame 2 a filled rectangle
    // and frame 0 neither.
    meta.TextBox(QStringLiteral("a b c"), 0, 0, 254, 127, 0, 12, {}, 0, 1, 0);
    meta.TextBox(QStringLiteral("a b c"), 0, 0, 254, 127, 0, 12, {}, 0, 2, 1);
    meta.TextBox(QStringLiteral("a b c"), 0, 0, 254, 127, 0, 12, {}, 0, 0, 2);
    const auto texts = page.named("drawText");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].args[0], DT_CENTER | DT_WORDBREAK | DT_EXTERNALLEADING);
    EXPECT_EQ(texts[1].args[0], DT_RIGHT | DT_WORDBREAK | DT_EXTERNALLEADING);
    EXPECT_EQ(texts[2].args[0], DT_WORDBREAK | DT_EXTERNALLEADING);
    // A 254 by 127 box is 600 by 300 pixels.
    EXPECT_EQ(texts[0].points, (std::vector<Point>{{0, 0}, {600, 300}}));
    // Frame 1: an outline of five points with the page's own pen; frame 2:
    // a rectangle with the page's pen and brush.
    const auto outlines = page.named("polyline");
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0].points, (std::vector<Point>{{0, 0}, {600, 0}, {600, 300}, {0, 300}, {0, 0}}));
    // The pen logged is whichever is selected, here the device's initial BLACK_PEN.
    EXPECT_EQ(Handle(outlines[0].args[0]), BLACK_PEN);
    const auto rectangles = page.named("rectangle");
    ASSERT_EQ(rectangles.size(), 1u);
    EXPECT_EQ(Handle(rectangles[0].args[1]), WHITE_BRUSH);
}

TEST_F(PageTest, FilledTextBoxGetsNoGradient)
{
    meta.setGradientFill(true);
    Recorded& page = openPage();
    // Frame 2 fills the box with the page's brush, so no gradient pen is created.
    meta.TextBox(QStringLiteral("x"), 0, 0, 50, 50, 0, 12, {}, 0, 0, 2);
    EXPECT_TRUE(page.named("createPen").empty());
    meta.TextBox(QStringLiteral("x"), 0, 0, 50, 50, 0, 12, {}, 0, 0, 1);
    // 50 page units: 118 pixels, so 119 one-pixel lines under the text.
    EXPECT_EQ(page.named("createPen").size(), 119u);
    // The gradient lines are drawn without selecting a clip region.
    EXPECT_TRUE(page.named("selectClipRgn").empty());
}

} // namespace
} // namespace meta::test
