/*
 * Tests the EMF player against the painter device. Pages are recorded with EmfRecorder into bytes
 * and played by renderEmf onto an image, and that image must match the same drawing painted
 * directly, pixel for pixel. Further tests cover scaling the frame onto a target, restoring the
 * device's state after playing into a recorder, empty clip regions, and Inkscape-written files
 * played alone or re-recorded as a page. Others cover damaged files that must be refused or partly
 * skipped, the exact dump text, and the record support table. The offsets used to damage files
 * follow the EMF record layouts of uemf.
 */
#include "tests/meta/device/DrawingFixture.hpp"

#include "client/meta/device/EmfDump.hpp"
#include "client/meta/device/EmfPlayer.hpp"
#include "client/meta/device/EmfReader.hpp"
#include "client/meta/device/EmfRecorder.hpp"
#include "client/meta/device/PainterDevice.hpp"

#include <QFile>
#include <QImage>

#include <uemf.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

using namespace meta;
using namespace meta::test;

namespace {

// Ten device pixels a millimetre, so that a frame of 0.01 mm maps 1:1 onto
// an image: a 200 x 150 pixel picture is a 2000 x 1500 frame.
const ReferenceDevice kTenPerMm{254, 254, 2100, 2970, 210, 297};
// At ten pixels a millimetre, one device pixel is 10 frame units, so drawing coordinates 0..200 by
// 0..150 cover the frame and kPictureSize.
const Rect kFrame{0, 0, 2000, 1500};

// Finishing the recorder yields the complete file bytes, with the header and end record included.
std::vector<std::uint8_t> record(const Drawing& draw)
{
    EmfRecorder rec(kTenPerMm, kFrame);
    draw(rec);
    return rec.finish();
}

struct PageCase {
    const char* name;
    Drawing draw;
};

// RoundTrip both records and directly draws each page, so every call a page makes must play back
// with no skipped record and give the same pixels.
const std::vector<PageCase> kPages = {
    {"grid_lines",
     [](DeviceContext& dc) {
         // Odd rows use dotted pens, and the transparent background leaves the gaps between dots
         // unpainted. Each pen is selected, restored and deleted in turn, so the file holds twelve
         // create/select/delete sequences.
         dc.setBkMode(TRANSPARENT);
         for (int i = 0; i < 12; ++i) {
             const Handle pen = dc.createPen(i % 2 ? PS_DOT : PS_SOLID, 1, rgb(200, 0, 200));
             const Handle old = dc.selectObject(pen);
             const Point line[2] = {{5, 5 + 12 * i}, {195, 5 + 12 * i}};
             dc.polyline(line);
             dc.selectObject(old);
             dc.deleteObject(pen);
         }
     }},
    {"shapes",
     [](DeviceContext& dc) {
         const Handle pen = dc.createPen(PS_SOLID, 3, rgb(0, 0, 160));
         const Handle brush = dc.createHatchBrush(HS_DIAGCROSS, rgb(0, 120, 0));
         dc.setBkMode(TRANSPARENT);
         dc.selectObject(pen);
         dc.selectObject(brush);
         dc.rectangle({5, 5, 60, 50});
         dc.roundRect({70, 5, 130, 50}, 20, 14);
         dc.ellipse({140, 5, 195, 50});
         // Chord, pie and arc take the bounding box and two radial points that set where the curve
         // starts and ends.
         dc.chord({5, 60, 60, 115}, {32, 115}, {60, 87});
         dc.pie({70, 60, 125, 115}, {97, 60}, {70, 87});
         dc.arc({140, 60, 195, 115}, {167, 115}, {195, 87});
         const Point star[11] = {{30, 120}, {35, 135}, {50, 135}, {38, 142}, {43, 149}, {30, 143},
                                 {17, 149}, {22, 142}, {10, 135}, {25, 135}, {30, 120}};
         dc.polygon(star);
         const Point curve[4] = {{60, 145}, {90, 110}, {120, 149}, {150, 120}};
         dc.polyBezier(curve);
         // Stock objects are selected before the deletes, so no created object is deleted while it
         // is selected.
         dc.selectObject(BLACK_PEN);
         dc.selectObject(WHITE_BRUSH);
         dc.deleteObject(pen);
         dc.deleteObject(brush);
     }},
    {"mask_mix_over_gradient",
     [](DeviceContext& dc) {
         // The gradient is made of 101 one-pixel columns. Red rises by 2 and blue falls by 2 per
         // column, from (40, 200, 215) at x = 20 to (240, 200, 15) at x = 120.
         for (int x = 20; x <= 120; ++x) {
             const Handle pen = dc.createPen(PS_SOLID, 1, rgb(std::uint8_t(2 * x), 200, 255 - std::uint8_t(2 * x)));
             const Handle old = dc.selectObject(pen);
             const Point line[2] = {{x, 20}, {x, 120}};
             dc.polyline(line);
             dc.selectObject(old);
             dc.deleteObject(pen);
         }
         const Handle pen = dc.createPen(PS_SOLID, 2, rgb(255, 0, 0));
         dc.selectObject(pen);
         // The mask mix combines the ellipse's outline and fill with the gradient beneath, so the
         // player must apply the mix mode rather than paint over it. The old mode is put back
         // afterwards.
         const std::int32_t old = dc.setROP2(R2_MASKPEN);
         dc.ellipse({10, 10, 130, 130});
         dc.setROP2(old);
         dc.selectObject(BLACK_PEN);
         dc.deleteObject(pen);
     }},
    {"gradient_clipped_to_a_circle",
     [](DeviceContext& dc) {
         // Lines are clipped to a circle of diameter 100; green is 2 * y, which is 40 at the top
         // and 240 at the bottom.
         const Handle region = dc.createEllipticRgn({20, 20, 120, 120});
         dc.selectClipRgn(region);
         for (int y = 20; y <= 120; ++y) {
             const Handle pen = dc.createPen(PS_SOLID, 1, rgb(0, std::uint8_t(2 * y), 100));
             const Handle old = dc.selectObject(pen);
             const Point line[2] = {{20, y}, {120, y}};
             dc.polyline(line);
             dc.selectObject(old);
             dc.deleteObject(pen);
         }
         // Clearing the clip must also play back. The full-width line at y = 140 lies outside the
         // circle and appears only if the region was dropped.
         dc.selectClipRgn(0);
         dc.deleteObject(region);
         const Point after[2] = {{0, 140}, {200, 140}};
         dc.polyline(after);
     }},
    {"bezier_clip_path",
     [](DeviceContext& dc) {
         // The seven points are a start and two cubic segments. The first segment has its controls
         // on its ends, so it is the straight edge from (20,20) to (150,20). The second curves
         // back through the controls (190,20) and (190,130) to the start.
         const Point outline[7] = {{20, 20}, {20, 20}, {150, 20}, {150, 20}, {190, 20}, {190, 130}, {20, 20}};
         dc.beginPath();
         dc.polyBezier(outline);
         dc.endPath();
         // The path becomes the clip, so the orange rectangle that covers the page shows only
         // inside the outline.
         dc.selectClipPath(RGN_COPY);
         const Handle brush = dc.createSolidBrush(rgb(250, 180, 0));
         dc.selectObject(brush);
         dc.rectangle({0, 0, 200, 150});
         dc.selectClipRgn(0);
         // The clip is removed and any leftover path is discarded before the same outline is
         // rebuilt and stroked with the current pen.
         dc.abortPath();
         dc.beginPath();
         dc.polyBezier(outline);
         dc.endPath();
         dc.strokePath();
         dc.selectObject(WHITE_BRUSH);
         dc.deleteObject(brush);
     }},
    {"stretched_images",
     [](DeviceContext& dc) {
         // Three columns of two rows, stretched, then mirrored both ways.
         static const std::uint32_t pixels[6] = {0xffff0000, 0xff00ff00, 0xff0000ff,
                                                 0xffffff00, 0xff00ffff, 0xff000000};
         // A 3 x 2 image holding the six colours in row order.
         const ImagePixels image{3, 2, pixels};
         dc.stretchImage({10, 10, 70, 50}, image);
         dc.stretchImage({190, 100, 100, 60}, image);
         const Handle region = dc.createRectRgn({0, 120, 40, 150});
         dc.selectClipRgn(region);
         // The clip keeps x < 40 and y >= 120, so only the lower left part of this stretch, which
         // spans 10..70 by 110..150, shows.
         dc.stretchImage({10, 110, 70, 150}, image);
         dc.selectClipRgn(0);
         dc.deleteObject(region);
     }},
    {"texts",
     [](DeviceContext& dc) {
         dc.setBkMode(TRANSPARENT);
         // Escapements are in tenths of a degree: 1 turns the small font by a tenth of a degree
         // and 450 turns it by 45 degrees.
         const Handle small = dc.createFont(songFont(-14, 1));
         const Handle big = dc.createFont(songFont(-30));
         const Handle turned = dc.createFont(songFont(-20, 450));
         const Handle old = dc.selectObject(small);
         dc.textOut({10, 5}, u"zhōng wén");
         dc.selectObject(big);
         dc.textOut({10, 25}, u"中文字");
         dc.selectObject(turned);
         dc.textOut({120, 80}, u"斜字");
         dc.selectObject(small);
         const Handle frame = dc.createPen(PS_SOLID, 1, rgb(0, 0, 255));
         dc.selectObject(frame);
         dc.rectangle({10, 70, 100, 120});
         // Word-broken, centred text in the 90 x 50 box framed by the rectangle just drawn.
         dc.drawText(u"一二三四五六七八九十一二三四五六七八九十", {10, 70, 100, 120},
                     DT_WORDBREAK | DT_EXTERNALLEADING | DT_CENTER);
         dc.selectObject(old);
         dc.selectObject(BLACK_PEN);
         dc.deleteObject(small);
         dc.deleteObject(big);
         dc.deleteObject(turned);
         dc.deleteObject(frame);
     }},
};

class RoundTrip : public ::testing::TestWithParam<PageCase> {};

TEST_P(RoundTrip, RecordedPagePlaysLikeDirectRendering)
{
    const auto bytes = record(GetParam().draw);
    PlayResult result;
    const QImage fromFile = played(renderEmf, bytes, kPictureSize, result);
    ASSERT_TRUE(result.ok) << result.error;
    // Any skipped record fails the test, and the dump of the file is printed to show which record
    // it was.
    EXPECT_EQ(result.skipped, 0u) << dumpEmf(bytes);
    const QImage expected = drawnDirectly(kPictureSize, GetParam().draw);
    EXPECT_EQ(differingPixels(fromFile, expected), 0);
    // Guards against a page that draws nothing, which would match the direct drawing trivially.
    EXPECT_NE(expected, blankPage(kPictureSize)); // the page drew something
}

INSTANTIATE_TEST_SUITE_P(Pages, RoundTrip, ::testing::ValuesIn(kPages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EmfPlayer, ScalesTheFrameOntoTheTarget)
{
    const auto bytes = record([](DeviceContext& dc) {
        dc.selectObject(BLACK_BRUSH);
        dc.rectangle({100, 75, 200, 150}); // the bottom-right quarter of the frame
    });
    PlayResult result;
    // The 2000 x 1500 frame is played onto 40 x 30, a scale of 0.2. The rectangle's device pixels
    // 100..200 by 75..150 land at 20..40 by 15..30, so (30,22) is black, while (10,7) and (18,22),
    // just left of x = 20, stay white.
    const QImage image = played(renderEmf, bytes, QSize(40, 30), result);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(image.pixel(30, 22), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(10, 7), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(18, 22), qRgb(255, 255, 255));
}

TEST(EmfPlayer, LeavesTheDeviceAsItFoundIt)
{
    const auto bytes = record([](DeviceContext& dc) {
        dc.setROP2(R2_XORPEN);
        const Handle pen = dc.createPen(PS_SOLID, 5, rgb(255, 0, 0));
        dc.selectObject(pen); // left selected and undeleted by the file
        const Handle region = dc.createRectRgn({0, 0, 10, 10});
        dc.selectClipRgn(region);
    });
    EmfRecorder page(kTenPerMm, kFrame);
    // The file leaves behind a selected pen, an XOR mix and a clip region, and the player must
    // undo them on the page it played into.
    ASSERT_TRUE(playEmf(bytes, page, QRectF(0, 0, 100, 75)).ok);
    // setROP2 and selectObject return what was current, so these checks show the page is back in
    // copy mode with the black pen.
    EXPECT_EQ(page.setROP2(R2_COPYPEN), R2_COPYPEN);
    EXPECT_EQ(page.selectObject(BLACK_PEN), BLACK_PEN);
}

std::vector<std::uint8_t> dataFile(const char* name)
{
    // Data files are found under MARVISTEN_TEST_DATA; a file that cannot be read gives an empty
    // vector, which each caller asserts against.
    QFile f(QStringLiteral(MARVISTEN_TEST_DATA "/") + QString::fromUtf8(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// An empty clip region means "draw nothing here", in a file played on its
// own and in a picture played into a page's recorder.
TEST(EmfPlayer, EmptyClipRegionDrawsNothingAndKeepsThePage)
{
    const auto picture = dataFile("emf/empty-clip/region-without-rectangles.emf");
    ASSERT_FALSE(picture.empty());
    EmfRecorder page(kTenPerMm, kFrame);
    // The picture is placed at 100 x 100 on the page through the recorder, and the page is then
    // finished into its own file.
    ASSERT_TRUE(playEmf(picture, page, QRectF(0, 0, 100, 100)).ok);
    const auto pageBytes = page.finish();
    ASSERT_FALSE(pageBytes.empty());

    // The picture alone drawn 100 x 100, and the page it was placed on.
    const std::pair<const std::vector<std::uint8_t>*, QRectF> renders[] = {{&picture, QRectF(0, 0, 100, 100)},
                                                                           {&pageBytes, QRectF(QPointF(0, 0), kPictureSize)}};
    // Both renders put the picture at the same 100 x 100 place on the paper, since the page's
    // frame maps 1:1 onto kPictureSize, so the same pixels are checked in each.
    for (const auto& [bytes, target] : renders) {
        PlayResult result;
        const QImage image = played(renderEmf, *bytes, kPictureSize, result, target);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.skipped, 0u);
        EXPECT_EQ(image.pixel(25, 25), qRgb(0, 0, 0)) << dumpEmf(*bytes);       // drawn after the clip went
        EXPECT_EQ(image.pixel(75, 75), qRgb(255, 255, 255)) << dumpEmf(*bytes); // drawn inside it
    }
}

// ---- files written by other programs ---------------------------------------------

// Shapes and text of tests/data/emf/foreign/shapes.svg, written by Inkscape:
// 80 x 51 mm, drawn here at ten pixels a millimetre. Circles are four
// POLYBEZIERTO records after a MOVETOEX, glyph outlines mix them with
// LINETO; each figure runs until CLOSEFIGURE or the next MOVETOEX.
struct ForeignCase {
    const char* name;
    const char* file;
    bool throughRecorder; // placed on a page as a picture first
};

// Lets gtest print a case by its name.
std::ostream& operator<<(std::ostream& out, const ForeignCase& c)
{
    return out << c.name;
}

class ForeignFile : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignFile, FiguresAreFilledWholeAndTextShows)
{
    std::vector<std::uint8_t> bytes = dataFile(GetParam().file);
    ASSERT_FALSE(bytes.empty());
    if (GetParam().throughRecorder) {
        // A page of the picture's own size, so the picture fills it.
        EmfRecorder page(ReferenceDevice{254, 254, 800, 510, 80, 51}, Rect{0, 0, 7999, 5099});
        ASSERT_TRUE(playEmf(bytes, page, QRectF(0, 0, 800, 510)).ok);
        bytes = page.finish();
        ASSERT_FALSE(bytes.empty());
    }
    PlayResult result;
    // Whether the file is played alone or as the re-recorded page, the result is drawn at ten
    // pixels a millimetre, so a pixel coordinate is tenths of a millimetre in the drawing.
    const QImage image = played(renderEmf, bytes, QSize(800, 510), result);
    ASSERT_TRUE(result.ok) << result.error;

    EXPECT_EQ(image.pixel(140, 140), qRgb(0x30, 0x70, 0xc0)); // the circle's centre
    EXPECT_EQ(image.pixel(140, 60), qRgb(0x30, 0x70, 0xc0));
    EXPECT_EQ(image.pixel(400, 140), qRgb(255, 255, 255));    // the ring's hole
    EXPECT_EQ(image.pixel(400, 65), qRgb(0xc0, 0x30, 0x30));  // the ring
    EXPECT_EQ(image.pixel(660, 140), qRgb(0x30, 0xa0, 0x50)); // the ellipse
    // 汉字回, 14 mm each from x = 4 mm on the baseline at 44 mm.
    for (int k = 0; k < 3; ++k) {
        // Each character's box is 140 pixels wide and starts at x = 40 + 140k, and rows 320..440
        // span 32 mm down to the 44 mm baseline. More than 1000 dark pixels out of the box's 16800
        // means the glyph was drawn.
        int dark = 0;
        for (int y = 320; y < 440; ++y) {
            for (int x = 40 + 140 * k; x < 180 + 140 * k; ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        }
        EXPECT_GT(dark, 1000) << "character " << k;
    }
    EXPECT_EQ(image.pixel(390, 388), qRgb(255, 255, 255)); // inside 回's inner square
}

INSTANTIATE_TEST_SUITE_P(
    Inkscape, ForeignFile,
    ::testing::Values(ForeignCase{"outlined_text", "emf/foreign/inkscape-text-as-outlines.emf", false},
                      ForeignCase{"outlined_text_placed_on_a_page", "emf/foreign/inkscape-text-as-outlines.emf", true},
                      ForeignCase{"text_in_fonts_missing_here", "emf/foreign/inkscape-text-as-text.emf", false},
                      ForeignCase{"text_placed_on_a_page", "emf/foreign/inkscape-text-as-text.emf", true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- damaged files ----------------------------------------------------------------

std::vector<std::uint8_t> samplePage()
{
    // Provides the records the damage cases look up: a font, a text record, a clip region and a
    // polyline. offsetOf fails the test if a type it looks up is absent.
    return record([](DeviceContext& dc) {
        const Handle font = dc.createFont(songFont(-20));
        dc.selectObject(font);
        dc.textOut({10, 10}, u"中文");
        const Handle region = dc.createRectRgn({0, 0, 50, 50});
        dc.selectClipRgn(region);
        const Point line[3] = {{0, 0}, {40, 40}, {80, 0}};
        dc.polyline(line);
        dc.selectClipRgn(0);
        dc.selectObject(SYSTEM_FONT);
        dc.deleteObject(font);
        dc.deleteObject(region);
    });
}

// Returns the offset of the first record of the type. EXPECT and ADD_FAILURE are used because
// ASSERT cannot be used in a function that returns a value. On a miss, 0 is returned and the
// damage lands in the header.
std::size_t offsetOf(const std::vector<std::uint8_t>& bytes, std::uint32_t type)
{
    EmfFile file;
    std::string error;
    EXPECT_TRUE(parseEmf(bytes, file, error));
    for (const RecordView& r : file.records) {
        if (r.type() == type)
            return r.offset();
    }
    ADD_FAILURE() << "no record of type " << type;
    return 0;
}

class DamagedFile : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedFile, IsRefusedOrSkippedWithoutReadingOutOfBounds)
{
    std::vector<std::uint8_t> bytes = samplePage();
    GetParam().apply(bytes);
    // An exact-size copy, so that the sanitizer sees any read past the end.
    const std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[bytes.size() ? bytes.size() : 1]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    const std::span<const std::uint8_t> data(exact.get(), bytes.size());

    PlayResult result;
    played(renderEmf, data, kPictureSize, result);
    // A refused file must say why, and a parsed one must have skipped at least the damaged record.
    EXPECT_EQ(result.ok, GetParam().parses) << result.error;
    if (GetParam().parses)
        EXPECT_GE(result.skipped, 1u);
    else
        EXPECT_FALSE(result.error.empty());
    // The dump must also cope with every damaged file.
    EXPECT_FALSE(dumpEmf(data).empty());
}

// Every record's size is at offset 4. A POLYLINE16 point count is at 24. In EXTTEXTOUTW, the
// character count, string offset and advance offset are at 44, 48 and 72. In EXTSELECTCLIPRGN, the
// region data size is at 8 and its rectangle count at 24. Offset 40 in the header is the
// signature. Dropping 20 bytes removes an end record that has no palette.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    ::testing::Values(
        Damage{"empty", [](auto& b) { b.clear(); }, false},
        Damage{"cut_inside_the_header", [](auto& b) { b.resize(60); }, false},
        Damage{"cut_inside_a_record", [](auto& b) { b.resize(b.size() - 6); }, false},
        Damage{"no_end_of_file_record", [](auto& b) { b.resize(b.size() - 20); }, false},
        Damage{"record_size_zero", [](auto& b) { put32(b, offsetOf(b, U_EMR_POLYLINE16) + 4, 0); }, false},
        Damage{"record_size_unaligned", [](auto& b) { put32(b, offsetOf(b, U_EMR_POLYLINE16) + 4, 30); }, false},
        Damage{"record_past_the_end", [](auto& b) { put32(b, offsetOf(b, U_EMR_POLYLINE16) + 4, 0xFFFFFFF0u); }, false},
        Damage{"not_an_emf", [](auto& b) { put32(b, 40, 0x12345678); }, false},
        Damage{"huge_point_count", [](auto& b) { put32(b, offsetOf(b, U_EMR_POLYLINE16) + 24, 0x40000000u); }, true},
        Damage{"text_length_past_the_record",
               [](auto& b) { put32(b, offsetOf(b, U_EMR_EXTTEXTOUTW) + 44, 0x7FFFFFFFu); }, true},
        Damage{"text_offset_past_the_record",
               [](auto& b) { put32(b, offsetOf(b, U_EMR_EXTTEXTOUTW) + 48, 0xFFFFFFFCu); }, true},
        Damage{"advances_offset_past_the_record",
               [](auto& b) { put32(b, offsetOf(b, U_EMR_EXTTEXTOUTW) + 72, 0xFFFFFFF0u); }, true},
        Damage{"region_rect_count_too_big",
               [](auto& b) { put32(b, offsetOf(b, U_EMR_EXTSELECTCLIPRGN) + 24, 0x10000000u); }, true},
        Damage{"region_size_too_big", [](auto& b) { put32(b, offsetOf(b, U_EMR_EXTSELECTCLIPRGN) + 8, 0xFFFFFFF0u); },
               true},
        Damage{"restore_below_the_first_save",
               [](auto& b) { put32(b, offsetOf(b, U_EMR_RESTOREDC) + 8, std::uint32_t(-100)); }, true},
        Damage{"select_of_an_unknown_object", [](auto& b) { put32(b, offsetOf(b, U_EMR_SELECTOBJECT) + 8, 77); }, true},
        Damage{"font_record_too_short",
               [](auto& b) {
                   // Shrink the font record to its first 16 bytes and pad
                   // the rest as a comment, so the chain stays intact.
                   const std::size_t at = offsetOf(b, U_EMR_EXTCREATEFONTINDIRECTW);
                   // The record's original size, read before it is overwritten.
                   std::uint32_t size = 0;
                   std::memcpy(&size, b.data() + at + 4, 4);
                   put32(b, at + 4, 16);
                   // The comment starts at the font's old offset 16 and spans the remaining size -
                   // 16 bytes, so the next record still starts where it did.
                   put32(b, at + 16, U_EMR_COMMENT);
                   put32(b, at + 20, size - 16);
               },
               true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- dump ---------------------------------------------------------------------------

TEST(EmfDump, ShowsOneLinePerRecordWithItsFields)
{
    const auto bytes = record([](DeviceContext& dc) {
        const Handle pen = dc.createPen(PS_DOT, 1, rgb(255, 0, 16));
        dc.selectObject(pen);
        const Point line[2] = {{3, 4}, {50, 4}};
        dc.polyline(line);
        dc.selectObject(BLACK_PEN);
        dc.deleteObject(pen);
    });
    const std::string dump = dumpEmf(bytes);
    // The page's one created pen gets index 1, so the header declares 2 handles. rgb(255, 0, 16)
    // prints as #ff0010 and PS_DOT as style 2, and going back to BLACK_PEN selects stock index
    // 0x80000007.
    EXPECT_EQ(dump,
              "0 EMR_HEADER bounds=(3,4,50,4) frame=(0,0,2000,1500) bytes=228 records=7 handles=2 description=0 "
              "device_px_w=2100 device_px_h=2970 device_mm_w=210 device_mm_h=297\n"
              "1 EMR_CREATEPEN ih=1 style=2 width=1 color=#ff0010\n"
              "2 EMR_SELECTOBJECT ih=0x1\n"
              "3 EMR_POLYLINE16 bounds=(3,4,50,4) points=[(3,4) (50,4)]\n"
              "4 EMR_SELECTOBJECT ih=0x80000007\n"
              "5 EMR_DELETEOBJECT ih=0x1\n"
              "6 EMR_EOF palette_entries=0\n");
}

TEST(EmfDump, SaysWhyAFileIsNotAnEmf)
{
    const std::vector<std::uint8_t> junk(100, 0xAB);
    // rfind from position 0 can only match at the start, so this checks the prefix.
    EXPECT_EQ(dumpEmf(junk).rfind("invalid EMF: ", 0), 0u);
}

// ---- what the player supports ---------------------------------------------------------

TEST(EmfPlayer, SupportTableNamesEveryRecordTypeOnce)
{
    // Counts the rows for each type by its number; the range asserts keep that index inside the
    // vector.
    std::vector<int> seen(U_EMR_MAX + 1, 0);
    for (const RecordSupport& support : emfRecordSupport()) {
        ASSERT_GE(support.type, std::uint32_t(U_EMR_MIN));
        ASSERT_LE(support.type, std::uint32_t(U_EMR_MAX));
        ++seen[support.type];
    }
    for (std::uint32_t type = U_EMR_MIN; type <= U_EMR_MAX; ++type)
        EXPECT_EQ(seen[type], 1) << recordName(type);
    const std::string table = dumpEmfSupport();
    // Besides the line count, one known partial entry is checked by its exact text.
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), U_EMR_MAX) << table;
    EXPECT_NE(table.find("Drawing EMR_ARCTO partial: no line to the arc's start\n"), std::string::npos) << table;
}

TEST(EmfPlayer, SkipsEveryRecordTheTableMarksIgnored)
{
    // An empty page holds only a header and an end record, and each ignored type is inserted just
    // in front of that end record.
    const std::vector<std::uint8_t> empty = record([](DeviceContext&) {});
    EmfFile file;
    std::string error;
    ASSERT_TRUE(parseEmf(empty, file, error)) << error;
    const std::size_t end = file.records.back().offset();
    for (const RecordSupport& support : emfRecordSupport()) {
        if (support.support != Support::Ignored)
            continue;
        // A record of the type, 64 bytes of zeros after its type and size,
        // just before the end of the file.
        std::vector<std::uint8_t> bytes = empty;
        // The record is 72 bytes: its type and size, then 64 zero bytes. The size field covers all
        // 72, so the record chain stays intact.
        std::vector<std::uint8_t> added(72, 0);
        put32(added, 0, support.type);
        put32(added, 4, std::uint32_t(added.size()));
        bytes.insert(bytes.begin() + std::ptrdiff_t(end), added.begin(), added.end());
        PlayResult result;
        played(renderEmf, bytes, kPictureSize, result);
        ASSERT_TRUE(result.ok) << recordName(support.type) << ": " << result.error;
        // Nothing in the empty page counts as played, so the played and skipped counts reflect
        // only the inserted record.
        EXPECT_EQ(result.played, 0u) << recordName(support.type);
        EXPECT_EQ(result.skipped, 1u) << recordName(support.type);
    }
}

TEST(EmfPlayer, PagesHoldOnlyRecordsItPlaysFully)
{
    const std::vector<std::uint8_t> page = dataFile("golden_page.emf");
    EmfFile file;
    std::string error;
    ASSERT_TRUE(parseEmf(page, file, error)) << error;
    std::map<std::uint32_t, Support> support;
    for (const RecordSupport& s : emfRecordSupport())
        support[s.type] = s.support;
    // support.at throws for a type missing from the table, so an unknown record in the golden page
    // also fails.
    for (const RecordView& r : file.records)
        EXPECT_EQ(support.at(r.type()), Support::Full) << recordName(r.type()) << "\n" << dumpEmfSupport();
}

} // namespace
