// What the page object's calls look like when the QPainter device renders
// them: gradients, the mask mix, hatch gaps and dotted lines, at 600 dpi on
// a small image.

#include "tests/meta/FakeDevice.hpp"
#include "tests/meta/ImagePages.hpp"

#include "client/meta/EnhMeta.hpp"
#include "platform/FixedPrinter.hpp"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace meta::test {
namespace {

// Colour of one pixel without alpha. operator== and operator<< let gtest compare colours and print
// them when an expectation fails.
struct Rgb {
    int r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Rgb& c)
    {
        return out << "(" << c.r << "," << c.g << "," << c.b << ")";
    }
};

// Reads column x, row y and keeps only the red, green and blue parts.
Rgb at(const QImage& image, int x, int y)
{
    const QRgb pixel = image.pixel(x, y);
    return {qRed(pixel), qGreen(pixel), qBlue(pixel)};
}

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

// SetUp opens a fresh page for each test, and finish closes it and reads the rendered image.
// printer and images are declared before meta, so they are built before it and destroyed after it,
// and meta holds references to both.
class Rendering : public ::testing::Test {
protected:
    platform::FixedPrinter printer;
    ImagePages images;
    EnhMeta meta{printer, nullptr, std::make_unique<PagesProxy>(images)};

    void SetUp() override { meta.OpenMeta(QStringLiteral("page"), 0, 0, 20000, 25000); }
    QImage finish()
    {
        meta.CloseMeta();
        return images.picture();
    }
};

TEST_F(Rendering, GradientRunsFromBeginColourInFirstColumnToEndColourInLast)
{
    meta.setGradientFill(true);
    meta.setBeginColor(int(rgb(0, 0, 0)));
    meta.setEndColor(int(rgb(255, 0, 0)));
    // An unframed text box paints its gradient unclipped: 0..99 pixels across.
    meta.TextBox(QStringLiteral(" "), 0, 0, 42, 20);
    const QImage image = finish();
    EXPECT_EQ(at(image, 0, 10), kBlack);
    EXPECT_EQ(at(image, 99, 10), (Rgb{255, 0, 0}));
    EXPECT_EQ(at(image, 50, 10), (Rgb{129, 0, 0})); // 255 / 99 x 50 = 128.8
    // Column 100 lies past the 42-unit box: 42 x 600 / 254 = 99.2, so the last painted column is
    // 99.
    EXPECT_EQ(at(image, 100, 10), kWhite);
}

TEST_F(Rendering, ClippedGradientStaysInsideTheOutline)
{
    meta.setGradientFill(true);
    meta.setBeginColor(int(rgb(0, 0, 255)));
    meta.setEndColor(int(rgb(0, 0, 255)));
    meta.L_Circle(42, 42, 30); // centre 99, radius 71 pixels
    const QImage image = finish();
    // Begin and end colour are the same, so the fill is one even blue in every column.
    EXPECT_EQ(at(image, 99, 99), (Rgb{0, 0, 255}));
    EXPECT_EQ(at(image, 99 - 60, 99 - 60), kWhite); // inside the square, outside the circle
    EXPECT_EQ(at(image, 99, 99 - 71), kBlack);      // the outline on top
}

TEST_F(Rendering, MaskMixOutlineKeepsWhatWasPaintedInside)
{
    const Rgb yellow{255, 255, 0};
    meta.F_Box(0, 0, 84, 84, int(rgb(255, 255, 0)));      // 0..198 pixels
    meta.L_Circle(42, 42, 30, 1, int(rgb(255, 0, 255)));  // over the yellow box
    meta.L_Circle(150, 42, 20, 1, int(rgb(255, 0, 255))); // over white paper
    const QImage image = finish();

    // The first circle's centre lies inside both the box and the circle, and the circle's interior
    // keeps the yellow below it.
    EXPECT_EQ(at(image, 99, 99), yellow);
    int outline = 0;
    // Scans to column 189, past the circle's edge at 99 + 71 = 170 but still inside the 198-pixel
    // box. Each pixel that is not yellow counts as outline.
    for (int x = 99; x < 190; ++x) {
        const Rgb c = at(image, x, 99);
        if (c != yellow) {
            EXPECT_EQ(c, (Rgb{255, 0, 0})) << "x " << x; // yellow AND magenta
            ++outline;
        }
    }
    EXPECT_GT(outline, 0);
    outline = 0;
    // The second circle is centred at 150 x 600 / 254 = 354 with radius 20 x 600 / 254 = 47, so
    // this scan crosses its edge at 401.
    for (int x = 354; x < 470; ++x) {
        const Rgb c = at(image, x, 99);
        if (c != kWhite) {
            EXPECT_EQ(c, (Rgb{255, 0, 255})) << "x " << x; // white AND magenta
            ++outline;
        }
    }
    EXPECT_GT(outline, 0);
}

TEST_F(Rendering, HatchGapsShowWhatLiesBelow)
{
    const Rgb blue{0, 0, 255};
    const Rgb red{255, 0, 0};
    meta.F_Box(0, 0, 84, 84, int(rgb(0, 0, 255)));
    meta.setFillStyle(0); // horizontal lines
    meta.F_Box(0, 0, 84, 84, int(rgb(255, 0, 0)));
    meta.setFillStyle(5); // diagonal cross
    meta.F_Box(100, 0, 184, 84, int(rgb(255, 0, 0)));
    const QImage image = finish();

    std::vector<int> redRows;
    // Column 50 lies under both boxes, so rows 0 to 95 may show only red hatch lines or the blue
    // box in their gaps.
    for (int y = 0; y < 96; ++y) {
        const Rgb c = at(image, 50, y);
        ASSERT_TRUE(c == red || c == blue) << "y " << y << " " << c;
        if (c == red)
            redRows.push_back(y);
    }
    // 96 rows with one line every 8 pixels give 12 red rows.
    ASSERT_EQ(redRows.size(), 12u);
    for (std::size_t i = 1; i < redRows.size(); ++i)
        EXPECT_EQ(redRows[i] - redRows[i - 1], 8);

    int redPixels = 0, whitePixels = 0;
    // The cross-hatched box starts at 100 x 600 / 254 = 236 pixels, so this 16 by 16 patch lies
    // inside it over white paper.
    for (int x = 240; x < 256; ++x) {
        for (int y = 0; y < 16; ++y) {
            const Rgb c = at(image, x, y);
            redPixels += c == red;
            whitePixels += c == kWhite;
        }
    }
    EXPECT_GT(redPixels, 0);
    EXPECT_GT(whitePixels, redPixels);
}

TEST_F(Rendering, DottedLineLeavesItsGapsUnpainted)
{
    const Rgb blue{0, 0, 255};
    // The blue box is 200 x 600 / 254 = 472 columns by 94 rows, under both lines.
    meta.F_Box(0, 0, 200, 40, int(rgb(0, 0, 255)));
    meta.L_Line(0, 20, 150, 20, 1, 0, 2); // dotted, black, 1 pixel: y = 47
    meta.setLineStyle(2);
    meta.L_Line(0, 30, 150, 30); // the property pen, y = 71
    const QImage image = finish();
    // 20 x 600 / 254 = 47.2 and 30 x 600 / 254 = 70.9. The scan covers the 150-unit length, 354
    // pixels.
    for (int y : {47, 71}) {
        int dots = 0, gaps = 0;
        for (int x = 0; x < 354; ++x) {
            const Rgb c = at(image, x, y);
            ASSERT_TRUE(c == kBlack || c == blue) << "x " << x << " " << c;
            (c == kBlack ? dots : gaps) += 1;
        }
        // More than 100 of each in 354 pixels shows that the line alternates and is neither solid
        // nor missing.
        EXPECT_GT(dots, 100) << "y " << y;
        EXPECT_GT(gaps, 100) << "y " << y;
    }
}

} // namespace
} // namespace meta::test
