// Pages written through the real recorder into page files, read back and
// rendered: what the fake device cannot show.

#include "tests/meta/PageFixture.hpp"
#include "tests/meta/device/DrawingFixture.hpp"

#include "client/meta/device/EmfPlayer.hpp"
#include "client/meta/device/EmfReader.hpp"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace meta::test {
namespace {

// Pages go through the real recorder into files in a temporary folder; RecordingMessages keeps
// every message the recorder shows, so a test can require that none was shown.
class PageFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    platform::FixedPrinter printer;
    RecordingMessages messages;
    EnhMeta meta{printer, &messages};

    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    static std::vector<std::uint8_t> read(const QString& file)
    {
        // A file that cannot be opened reads as an empty vector, which the tests reject with
        // ASSERT_FALSE(page.empty()).
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = f.readAll();
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }

    // The page's top-left 24 x 12 mm, one pixel a page unit.
    static QImage topLeft(const std::vector<std::uint8_t>& page)
    {
        PlayResult result;
        // A play error fails the test through EXPECT_TRUE, but the image is still returned, so the
        // checks that follow still run.
        const QImage image = played(renderEmf, page, QSize(240, 120), result, QRectF(0, 0, 2000, 2500));
        EXPECT_TRUE(result.ok) << result.error;
        return image;
    }

    // Whether column x has a dark pixel between rows y - 2 and y + 2.
    static bool inkNear(const QImage& image, int x, int y)
    {
        // The five-row window still finds a line drawn up to two pixels from y; a grey level below
        // 128 counts as ink.
        for (int row = y - 2; row <= y + 2; ++row) {
            if (qGray(image.pixel(x, row)) < 128)
                return true;
        }
        return false;
    }
};

// One named drawing call per case; operator<< prints the name when gtest reports a failing
// parameter.
struct EmptyShape {
    const char* name;
    std::function<void(EnhMeta&)> draw;
};

std::ostream& operator<<(std::ostream& out, const EmptyShape& s)
{
    return out << s.name;
}

// Gradient-capable outlines whose clip region is empty.
const EmptyShape kEmptyShapes[] = {
    {"box_without_width", [](EnhMeta& m) { m.L_Box(100, 50, 100, 90); }},
    {"box_without_height", [](EnhMeta& m) { m.L_Box(50, 100, 90, 100); }},
    {"round_box_without_height", [](EnhMeta& m) { m.L_RoundBox(50, 100, 90, 100, 10, 10); }},
    {"circle_of_radius_0", [](EnhMeta& m) { m.L_Circle(100, 100, 0); }},
    {"ellipse_of_no_size", [](EnhMeta& m) { m.L_Ellipse(100, 100, 100, 100, 0); }},
    {"polygon_of_radius_0", [](EnhMeta& m) { m.L_Polygon(100, 100, 5, 0); }},
    {"star_of_radii_0", [](EnhMeta& m) { m.L_Star(100, 100, 5, 0, 0); }},
};

class EmptyClip : public PageFileTest, public ::testing::WithParamInterface<EmptyShape> {};

// After each shape with an empty clip, the line at y = 20 must show ink both near x = 10 and near
// x = 200, so the clip did not stay on for later drawing; no message may be shown, and CloseMeta
// must end recording and close the page.
TEST_P(EmptyClip, PageIsWrittenAndLaterDrawingIsNotClipped)
{
    meta.WithReport(path("test9.epr"));
    meta.OpenMeta(path("t0.emf"), 0, 0, 20000, 25000);
    meta.setGradientFill(true);
    meta.setGradientType(0);
    GetParam().draw(meta);
    meta.L_Line(0, 20, 240, 20); // after the shape, across the page
    meta.CloseMeta();

    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(u'\n').toStdString();
    EXPECT_FALSE(meta.recording());
    EXPECT_FALSE(meta.pageOpen());
    const auto page = read(path("t0.emf"));
    ASSERT_FALSE(page.empty());
    const QImage image = topLeft(page);
    EXPECT_TRUE(inkNear(image, 10, 20));
    EXPECT_TRUE(inkNear(image, 200, 20));
}

// Each case's name is used as its test name suffix.
INSTANTIATE_TEST_SUITE_P(Shapes, EmptyClip, ::testing::ValuesIn(kEmptyShapes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageFileTest, GradientOfABoxWithoutHeightDrawsOneLinePerStep)
{
    meta.OpenMeta(path("t0.emf"), 0, 0, 20000, 25000);
    meta.setGradientFill(true);
    meta.setGradientType(0);
    // Zero height leaves a single pixel row; the gradient draws pixel columns 0..236, so one
    // polyline per step plus one for the outline.
    meta.L_Box(100, 100, 200, 100); // 236 pixels wide at 600 dpi: 237 steps
    meta.CloseMeta();
    ASSERT_TRUE(messages.shown.isEmpty());

    const auto page = read(path("t0.emf"));
    EmfFile file;
    std::string error;
    ASSERT_TRUE(parseEmf(page, file, error)) << error;
    int lines = 0;
    for (const RecordView& r : file.records)
        lines += r.type() == 87; // EMR_POLYLINE16
    EXPECT_EQ(lines, 237 + 1);   // the steps, then the outline
}

} // namespace
} // namespace meta::test
