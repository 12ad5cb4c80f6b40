// The golden page: a fixed sequence of page-object calls that makes the
// recorder write every kind of record the page object can produce. The EMF
// and a text dump of its records are committed under tests/data; any change
// to the bytes shows up as a diff of the dump to review. To accept a
// reviewed change, run the test with MARVISTEN_UPDATE_GOLDEN=1.

#include "client/meta/EnhMeta.hpp"
#include "client/meta/device/EmfDump.hpp"
#include "client/meta/device/EmfReader.hpp"
#include "platform/FixedPrinter.hpp"
#include "tests/meta/PageFixture.hpp"
#include "tests/meta/UemfCheck.hpp"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <uemf.h>

#include <utility>
#include <vector>

namespace meta::test {
namespace {

const QString kDataFolder = QStringLiteral(MARVISTEN_TEST_DATA);

void drawGoldenPage(EnhMeta& m, const QString& path)
{
    m.OpenMeta(path, 0, 0, 20000, 25000);

    // Default pen and brush, then the properties.
    m.L_Line(25, 50, 1000, 50);
    m.setLineColor(int(rgb(0, 128, 255)));
    m.setLineStyle(2);
    m.L_Line(25, 80, 1000, 80);
    m.setLineStyle(0);
    m.setLineWidth(3);
    m.Vector(1100, 80, 200, 30.5f);
    m.setLineWidth(1);
    m.setLineColor(0);

    // Boxes: outline, fill with the property brush, hatched fill, both.
    m.L_Box(25, 120, 225, 220);
    m.setFillColor(int(rgb(255, 255, 223)));
    m.F_Box(250, 120, 450, 220);
    m.setFillStyle(5);
    m.F_Box(475, 120, 675, 220, int(rgb(255, 0, 0)));
    m.setFillStyle(8);
    m.LF_Box(700, 120, 900, 220, 2, int(rgb(0, 0, 255)), 1, int(rgb(0, 255, 0)));

    // Rounded boxes and rotated rectangles.
    m.L_RoundBox(25, 250, 225, 350, 40, 30);
    m.F_RoundBox(250, 250, 450, 350, 40, 30);
    m.LF_RoundBox(475, 250, 675, 350, 40, 30, 1, 0, 0, int(rgb(200, 200, 255)));
    m.L_Rectangle(700, 250, 900, 350, 15.0f);
    m.F_Rectangle(925, 250, 1125, 350, -15.0f, int(rgb(255, 200, 0)));
    m.LF_Rectangle(1150, 250, 1350, 350, 90.0f);

    // Circles, ellipses, arcs, chords and pies.
    m.L_Circle(125, 450, 60);
    m.F_Circle(350, 450, 60, int(rgb(0, 200, 0)));
    m.LF_Circle(575, 450, 60, 2, int(rgb(128, 0, 0)));
    m.L_Ellipse(750, 420, 850, 480, 20);
    m.F_Ellipse(950, 420, 1050, 480, 20);
    m.LF_Ellipse(1150, 420, 1250, 480, 20);
    m.L_Arc(125, 650, 60, 0.0f, 90.0f);
    m.L_Chord(350, 650, 60, 30.0f, 240.0f);
    m.F_Chord(575, 650, 60, 30.0f, 240.0f);
    m.LF_Chord(800, 650, 60, 30.0f, 240.0f);
    m.L_Pie(1025, 650, 60, -45.0f, 45.0f);
    m.F_Pie(1250, 650, 60, -45.0f, 45.0f);
    m.LF_Pie(1475, 650, 60, -45.0f, 45.0f);

    // Polygons and stars.
    m.L_Polygon(125, 850, 3, 70);
    m.F_Polygon(350, 850, 7, 70);
    m.LF_Polygon(575, 850, 8, 70, 10.0f);
    m.L_Star(800, 850, 5, 70, 30);
    m.F_Star(1025, 850, 20, 70, 50);
    m.LF_Star(1250, 850, 6, 70, 35, 0.0f, 1, int(rgb(0, 0, 128)));

    // Gradients clipped to outlines, small so that the dump stays readable.
    m.setGradientFill(true);
    m.setBeginColor(int(rgb(255, 0, 0)));
    m.setEndColor(int(rgb(0, 0, 255)));
    m.L_Box(25, 1000, 45, 1030);
    m.setGradientType(3);
    m.L_Circle(100, 1015, 10);
    m.setGradientType(4);
    m.L_Polygon(160, 1015, 5, 12);
    m.L_Circle(220, 1015, 0); // no inside: an empty clip region
    m.setGradientFill(false);

    // Text: at a point, turned, underlined, and laid into framed boxes.
    m.SetText(QStringLiteral(u"zhōng wén"), 25, 1100, 1, 10);
    m.SetText(QStringLiteral(u"中文"), 25, 1150, 0, 23, QStringLiteral(u"宋体"), 1);
    m.SetText(QStringLiteral(u"斜"), 300, 1150, 450, 12);
    m.TextBox(QStringLiteral(u"拼音 练习 lian xi pin yin"), 25, 1250, 400, 1350, 0, 10, {}, 0, 1, 1);
    m.TextBox(QStringLiteral(u"right"), 450, 1250, 800, 1350, 0, 12, {}, 0, 2, 2);

    // Far off the page: coordinates past 16 bits need the 32-bit records.
    m.L_Line(14000, 14000, 15000, 15000);
    m.F_Polygon(15000, 15000, 4, 100);

    m.CloseMeta();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(GoldenPage, RecordsAsCommitted)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("golden.emf"));
    platform::FixedPrinter printer;
    {
        EnhMeta meta(printer);
        drawGoldenPage(meta, path);
    }
    const QByteArray emf = readFile(path);
    ASSERT_FALSE(emf.isEmpty());
    const std::string dump = dumpEmf(bytesOf(emf));

    const QString goldenEmf = kDataFolder + QStringLiteral("/golden_page.emf");
    const QString goldenDump = kDataFolder + QStringLiteral("/golden_page.txt");
    if (qEnvironmentVariableIsSet("MARVISTEN_UPDATE_GOLDEN")) {
        QFile emfOut(goldenEmf);
        QFile dumpOut(goldenDump);
        ASSERT_TRUE(emfOut.open(QIODevice::WriteOnly) && dumpOut.open(QIODevice::WriteOnly));
        emfOut.write(emf);
        dumpOut.write(QByteArray::fromStdString(dump));
        GTEST_SKIP() << "golden page written to " << kDataFolder.toStdString();
    }

    EXPECT_EQ(dump, readFile(goldenDump).toStdString());
    EXPECT_TRUE(emf == readFile(goldenEmf)) << "bytes differ from the committed page although the dump may not";
}

TEST(PageFiles, UncreatableFileShowsTheMessageAndDrawsNothing)
{
    class Messages final : public MessageSink {
    public:
        QStringList shown;
        void showMessage(const QString& text, const QString&) override { shown << text; }
    } messages;
    QTemporaryDir dir;
    platform::FixedPrinter printer;
    EnhMeta meta(printer, &messages);
    meta.OpenMeta(dir.filePath(QStringLiteral("no/such/folder/t0.emf")), 0, 0, 20000, 25000);
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral("Metafile creation failed")});
    meta.L_Line(0, 0, 100, 100);
    meta.CloseMeta();
    EXPECT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown.value(1), QStringLiteral("Delete metafile error in function clMeta !"));

    const QString path = dir.filePath(QStringLiteral("t0.emf"));
    meta.OpenMeta(path, 0, 0, 20000, 25000);
    meta.CloseMeta();
    EXPECT_EQ(messages.shown.size(), 2);
    EXPECT_GT(QFileInfo(path).size(), 0);
}

TEST(GoldenPage, HeaderMatchesTheRecords)
{
    const QByteArray emf = readFile(kDataFolder + QStringLiteral("/golden_page.emf"));
    EmfFile file;
    std::string error;
    ASSERT_TRUE(parseEmf(bytesOf(emf), file, error)) << error;
    EXPECT_EQ(file.header.bytes, std::uint32_t(emf.size()));
    EXPECT_EQ(file.header.records, file.records.size());
    EXPECT_EQ(file.header.frame, (Rect{0, 0, 20000, 25000}));
    EXPECT_EQ(file.header.deviceWidthPx, 4761);
}

// The golden page through libUEMF's own reading and checks rather than ours.
TEST(GoldenPage, LibUemfAcceptsEveryRecord)
{
    const QByteArray emf = readFile(kDataFolder + QStringLiteral("/golden_page.emf"));
    ASSERT_FALSE(emf.isEmpty());
    const UemfWalk walk = walkWithUemf(bytesOf(emf));
    EXPECT_EQ(walk.problems, std::vector<std::string>{});
    EXPECT_EQ(walk.offsets.size(), 633u);
}

using XY = std::pair<std::int32_t, std::int32_t>;

// The device coordinates a record holds, read through libUEMF's structures:
// the points of a polyline or polygon, the corners of a box, the box and the
// two radial points of an arc, a text's reference point.
std::vector<XY> coordinates(std::span<const std::uint8_t> data, std::size_t at, std::uint32_t type)
{
    std::vector<XY> out;
    const auto corners = [&](const U_RECTL& r) {
        out.emplace_back(r.left, r.top);
        out.emplace_back(r.right, r.bottom);
    };
    switch (type) {
    case U_EMR_POLYLINE16:
    case U_EMR_POLYGON16:
        if (const auto r = uemfRecord<U_EMRPOLYLINE16>(data, at)) {
            for (std::uint32_t i = 0; i < r->cpts; ++i)
                if (const auto p = uemfRecord<U_POINT16>(data, at + offsetof(U_EMRPOLYLINE16, apts) + 4 * i))
                    out.emplace_back(p->x, p->y);
        }
        break;
    case U_EMR_POLYLINE:
    case U_EMR_POLYGON:
        if (const auto r = uemfRecord<U_EMRPOLYLINE>(data, at)) {
            for (std::uint32_t i = 0; i < r->cptl; ++i)
                if (const auto p = uemfRecord<U_POINTL>(data, at + offsetof(U_EMRPOLYLINE, aptl) + 8 * i))
                    out.emplace_back(p->x, p->y);
        }
        break;
    case U_EMR_RECTANGLE:
    case U_EMR_ELLIPSE:
        if (const auto r = uemfRecord<U_EMRRECTANGLE>(data, at))
            corners(r->rclBox);
        break;
    case U_EMR_ARC:
        if (const auto r = uemfRecord<U_EMRARC>(data, at)) {
            corners(r->rclBox);
            out.emplace_back(r->ptlStart.x, r->ptlStart.y);
            out.emplace_back(r->ptlEnd.x, r->ptlEnd.y);
        }
        break;
    case U_EMR_EXTTEXTOUTW:
        if (const auto r = uemfRecord<U_EMREXTTEXTOUTW>(data, at))
            out.emplace_back(r->emrtext.ptlReference.x, r->emrtext.ptlReference.y);
        break;
    default:
        break;
    }
    return out;
}

struct HandComputed {
    const char* call;
    std::uint32_t type;
    int ordinal; // among the page's records of that type, from 0
    std::vector<XY> expected;
};

// Page units (0.1 mm) times 600 / 254 on the 600-dpi test printer, rounded to
// the nearest pixel with halves to the even one, worked out by hand from the
// calls in drawGoldenPage.
TEST(GoldenPage, DeviceCoordinatesAsComputedByHand)
{
    ASSERT_EQ(platform::FixedPrinter().dpiX(), 600);
    ASSERT_EQ(platform::FixedPrinter().dpiY(), 600);
    const std::vector<HandComputed> cases = {
        // 25 -> 59.06, 50 -> 118.11, 1000 -> 2362.20.
        {"L_Line(25, 50, 1000, 50)", U_EMR_POLYLINE16, 0, {{59, 118}, {2362, 118}}},
        // From (2598.43, 188.98); length 472.44 -> 472; the end at
        // 2598 + 472 cos 30.5 = 3004.69 and 189 + 472 sin 30.5 = 428.56.
        {"Vector(1100, 80, 200, 30.5)", U_EMR_POLYLINE16, 2, {{2598, 189}, {3005, 429}}},
        // 120 -> 283.46, 225 -> 531.496, 220 -> 519.69; closed in five points.
        {"L_Box(25, 120, 225, 220)",
         U_EMR_POLYLINE16,
         3,
         {{59, 283}, {531, 283}, {531, 520}, {59, 520}, {59, 283}}},
        // 250 -> 590.55, 450 -> 1062.99.
        {"F_Box(250, 120, 450, 220)", U_EMR_RECTANGLE, 0, {{591, 283}, {1063, 520}}},
        // Centre (295.28, 1062.99) -> (295, 1063), radius 141.73 -> 142.
        {"L_Circle(125, 450, 60)", U_EMR_ELLIPSE, 0, {{153, 921}, {437, 1205}}},
        // Centre (295, 650 -> 1535.43 -> 1535), radius 142; the call gets the
        // end point (90 degrees, straight down) first, then the start (0).
        {"L_Arc(125, 650, 60, 0, 90)", U_EMR_ARC, 0, {{153, 1393}, {437, 1677}, {295, 1677}, {437, 1535}}},
        // Centre (295, 850 -> 2007.87 -> 2008), radius 70 -> 165.35 -> 165;
        // vertices at 30, 150 and 270 degrees. 2008 + 165 sin 30 is 2090.5 in
        // double precision and goes to the even 2090; at 150 degrees the page
        // object's pi (3.14159265358979, a little short) makes the sine a
        // little over one half, and 2090.5000000000005 gives 2091.
        {"L_Polygon(125, 850, 3, 70)",
         U_EMR_POLYLINE16,
         5,
         {{438, 2090}, {152, 2091}, {295, 1843}, {438, 2090}}},
        // 1150 -> 2716.54: the text's top-left corner is its reference point.
        {"SetText(\"中文\", 25, 1150, 0, 23)", U_EMR_EXTTEXTOUTW, 1, {{59, 2717}}},
        // 14000 -> 33070.87, 15000 -> 35433.07: past 16 bits, so 32-bit points.
        {"L_Line(14000, 14000, 15000, 15000)", U_EMR_POLYLINE, 0, {{33071, 33071}, {35433, 35433}}},
    };

    const QByteArray emf = readFile(kDataFolder + QStringLiteral("/golden_page.emf"));
    const std::span<const std::uint8_t> data = bytesOf(emf);
    const UemfWalk walk = walkWithUemf(data);
    ASSERT_TRUE(walk.problems.empty());
    for (const HandComputed& c : cases) {
        SCOPED_TRACE(c.call);
        int seen = 0;
        std::vector<XY> found;
        for (const std::size_t at : walk.offsets) {
            const auto record = uemfRecord<U_EMR>(data, at);
            if (record && record->iType == c.type && seen++ == c.ordinal) {
                found = coordinates(data, at, c.type);
                break;
            }
        }
        EXPECT_EQ(found, c.expected);
    }
}

} // namespace
} // namespace meta::test
