// Filled outlines: the path the call makes (quadratic curves raised to
// cubic ones, runs of curves in one call), outlines that do not read, the
// records libUEMF reads back from a page file, and the pixels of the same
// outline painted directly and played from its file. Geometry in printer
// pixels of the fixed 600-dpi printer, where a square of 254 page units is
// 600 pixels and so a unit of the outline's box 600 / 1024 of a pixel.

#include "tests/meta/ImagePages.hpp"
#include "tests/meta/PageFixture.hpp"
#include "tests/meta/RecordedPages.hpp"
#include "tests/meta/UemfCheck.hpp"

#include <uemf.h>

#include <algorithm>
#include <map>

namespace meta::test {
namespace {

using Points = std::vector<Point>;

// A curve from (0, 0) through the control point (300, 600) to (600, 0)
// pixels, closed by a line back: a bowl whose lowest point is (300, 300).
const QString kBowl = QStringLiteral("M 0 0 Q 512 1024 1024 0 L 0 0 Z");

TEST_F(PageTest, OutlineIsOnePathFilledSolidInItsColourWithoutAPen)
{
    Recorded& page = openPage();
    meta.setFillStyle(2); // a hatch the outline must not take
    page.calls.clear();
    meta.F_Outline(0, 0, 254, kBowl, 0x808080);
    EXPECT_EQ(page.names(), (std::vector<std::string>{"createSolidBrush", "selectObject", "beginPath", "moveTo",
                                                      "polyBezierTo", "lineTo", "closeFigure", "endPath", "fillPath",
                                                      "abortPath", "selectObject", "deleteObject"}));
    const Call fill = page.named("fillPath").front();
    EXPECT_EQ(brushColour(page, Handle(fill.args[1])), 0x808080);
    // The cubic's controls lie two thirds of the way from each end to the
    // quadratic's control point.
    EXPECT_EQ(page.named("polyBezierTo").front().points, (Points{{200, 400}, {400, 400}, {600, 0}}));
    EXPECT_EQ(page.named("lineTo").front().points, (Points{{0, 0}}));
    expectToolsReleased(page);
}

TEST_F(PageTest, OutlineRunsCurvesTogetherAndKeepsFiguresApart)
{
    Recorded& page = openPage();
    // Placed at (254, 127) page units: 600 pixels right and 300 down.
    meta.F_Outline(254, 127, 254,
                   QStringLiteral("M 0 0 C 0 512 512 512 512 0 Q 768 -512 1024 0 L 1024 1024 Z  M -512 0 L -1024 0 Z"),
                   0);
    EXPECT_EQ(page.named("moveTo").size(), 2u);
    EXPECT_EQ(page.named("closeFigure").size(), 2u);
    EXPECT_EQ(page.named("moveTo").back().points, (Points{{300, 300}}));
    ASSERT_EQ(page.named("polyBezierTo").size(), 1u);
    EXPECT_EQ(page.named("polyBezierTo").front().points,
              (Points{{600, 600}, {900, 600}, {900, 300}, {1000, 100}, {1100, 100}, {1200, 300}}));
    EXPECT_EQ(page.named("lineTo").front().points, (Points{{1200, 900}}));
}

TEST_F(PageTest, OutlineThatDoesNotReadIsRecordedButNotDrawn)
{
    const QString cases[] = {
        QString(),
        QStringLiteral("   "),
        QStringLiteral("L 1 2 Z"),             // no figure begun
        QStringLiteral("M 1 2 L 3 4"),         // figure not closed
        QStringLiteral("M 1 2 L 3 Z"),         // a number missing
        QStringLiteral("M 1 2 L 3 4.5 Z"),     // not a whole number
        QStringLiteral("M 1 2 A 3 4 Z"),       // unknown command
        QStringLiteral("m 1 2 l 3 4 z"),       // commands are capitals
        QStringLiteral("M 1 2 M 3 4 L 5 6 Z"), // a figure begun twice
        QStringLiteral("M 1 2 L 3 4 Z Z"),     // closed twice
    };
    meta.WithReport(QStringLiteral("outline.epr"));
    Recorded& page = openPage();
    for (const QString& outline : cases) {
        page.calls.clear();
        meta.F_Outline(0, 0, 254, outline, 0);
        EXPECT_EQ(page.names(), std::vector<std::string>{}) << outline.toStdString();
    }
    meta.CloseMeta();
    const QStringList lines = readLines(QStringLiteral("outline.epr"));
    EXPECT_EQ(lines.size(), 2 + int(std::size(cases)));
    EXPECT_EQ(lines[2], QStringLiteral("FOutline_ 0_ 0_ 254_   _ 0"));
    QFile::remove(QStringLiteral("outline.epr"));
}

class OutlineFile : public RecordedPages {};

TEST_F(OutlineFile, LibUemfReadsThePathRecordsBackAsWritten)
{
    const QString page = file(QStringLiteral("outline.emf"));
    meta.OpenMeta(page, 0, 0, 20000, 25000);
    meta.F_Outline(0, 0, 254, kBowl, 0x0000FF);
    meta.F_Outline(0, 300, 254, kBowl, 0xB0B0B0);
    meta.F_Outline(0, 600, 254, kBowl, 0x0000FF);
    meta.CloseMeta();
    const QByteArray bytes = read(page);
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                             std::size_t(bytes.size()));
    const UemfWalk walk = walkWithUemf(data);
    ASSERT_EQ(walk.problems, std::vector<std::string>{});

    std::vector<std::uint32_t> first; // the records of the first outline
    std::vector<std::pair<int, int>> curve;
    std::map<std::uint32_t, U_LOGBRUSH> brushes; // by object index
    std::uint32_t selected = 0;
    std::vector<std::uint32_t> colours; // of the brush selected at each BEGINPATH
    for (const std::size_t at : walk.offsets) {
        const std::uint32_t type = uemfRecord<U_EMR>(data, at)->iType;
        if (type == U_EMR_CREATEBRUSHINDIRECT) {
            const auto record = uemfRecord<U_EMRCREATEBRUSHINDIRECT>(data, at);
            brushes[record->ihBrush] = record->lb;
        }
        if (type == U_EMR_SELECTOBJECT && brushes.count(uemfRecord<U_EMRSELECTOBJECT>(data, at)->ihObject))
            selected = uemfRecord<U_EMRSELECTOBJECT>(data, at)->ihObject;
        if (type == U_EMR_BEGINPATH) {
            const U_LOGBRUSH& brush = brushes[selected];
            EXPECT_EQ(brush.lbStyle, std::uint32_t(U_BS_SOLID));
            colours.push_back(brush.lbColor.Red | brush.lbColor.Green << 8 | brush.lbColor.Blue << 16);
        }
        if (colours.size() == 1 && curve.size() < 3 && type == U_EMR_POLYBEZIERTO16) {
            const auto record = uemfRecord<U_EMRPOLYBEZIERTO16>(data, at);
            for (std::uint32_t i = 0; i < record->cpts; ++i) {
                const auto p = uemfRecord<U_POINT16>(data, at + offsetof(U_EMRPOLYBEZIERTO16, apts) + 4 * i);
                curve.emplace_back(p->x, p->y);
            }
        }
        if ((type == U_EMR_CREATEBRUSHINDIRECT || !first.empty()) && colours.size() <= 1 &&
            std::find(first.begin(), first.end(), std::uint32_t(U_EMR_FILLPATH)) == first.end())
            first.push_back(type);
    }
    // The brush goes out before the path, where every reader takes it.
    EXPECT_EQ(first, (std::vector<std::uint32_t>{U_EMR_CREATEBRUSHINDIRECT, U_EMR_SELECTOBJECT, U_EMR_BEGINPATH,
                                                 U_EMR_MOVETOEX, U_EMR_POLYBEZIERTO16, U_EMR_LINETO, U_EMR_CLOSEFIGURE,
                                                 U_EMR_ENDPATH, U_EMR_FILLPATH}));
    EXPECT_EQ(curve, (std::vector<std::pair<int, int>>{{200, 400}, {400, 400}, {600, 0}}));
    EXPECT_EQ(colours, (std::vector<std::uint32_t>{0x0000FF, 0xB0B0B0, 0x0000FF}));
}

// The bowl's pixels: inside under the curve, outside below it. Where the
// quadratic's control point was taken as both cubic controls, the bowl would
// reach 450 pixels down instead of 300.
void expectBowl(const QImage& image, QRgb colour)
{
    const struct {
        int x, y;
        bool inside;
    } probes[] = {{300, 290, true}, {300, 310, false}, {100, 150, true}, {100, 180, false},
                  {500, 150, true}, {500, 180, false}, {300, 5, true},   {599, 400, false}};
    for (const auto& p : probes) {
        EXPECT_EQ(image.pixel(p.x, p.y), p.inside ? colour : qRgb(255, 255, 255)) << p.x << "," << p.y;
    }
}

TEST(OutlinePixels, PaintedDirectly)
{
    platform::FixedPrinter printer;
    ImagePages images(640, 480);
    EnhMeta meta{printer, nullptr, std::make_unique<PagesProxy>(images)};
    meta.OpenMeta(QStringLiteral("page"), 0, 0, 20000, 25000);
    meta.F_Outline(0, 0, 254, kBowl, int(rgb(0, 0, 255)));
    meta.CloseMeta();
    expectBowl(images.picture(), qRgb(0, 0, 255));
}

TEST_F(OutlineFile, PlayedFromThePageFile)
{
    // A 25.4 mm page drawn at one image pixel per printer pixel.
    const QString page = file(QStringLiteral("outline.emf"));
    meta.OpenMeta(page, 0, 0, 2540, 2540);
    meta.F_Outline(0, 0, 254, kBowl, int(rgb(0, 0, 255)));
    meta.CloseMeta();
    expectBowl(render(page, QSize(600, 600)), qRgb(0, 0, 255));
}

} // namespace
} // namespace meta::test
