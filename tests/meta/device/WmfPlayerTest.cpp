/*
 * Builds small WMF files with libUEMF and checks that the WMF player draws them exactly as the
 * same calls made directly on a device context would. It also checks that text is read in the
 * font's code page, that object slots are reused, that the file's window maps onto the target, and
 * that unsupported or damaged records are skipped or refused. WmfBuilder wraps libUEMF's track and
 * handle table: the constructor writes the header, each helper appends one record and returns the
 * slot libUEMF assigned, and finish closes the file and returns its bytes. samplePicture and
 * recordAt give the damage cases a known file and the offsets to corrupt in it.
 */
#include "tests/meta/device/DrawingFixture.hpp"

#include "client/meta/device/PainterDevice.hpp"
#include "client/meta/device/WmfPlayer.hpp"

#include <QImage>

#include <uwmf.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

using namespace meta;
using namespace meta::test;

namespace {

// Builds a placeable WMF of 200 x 150 logical units (two inches by one and
// a half at 100 units an inch) with libUEMF.
class WmfBuilder {
public:
    WmfBuilder()
    {
        // The bytes used by the tests are taken from the track's in-memory buffer in finish; the
        // file name only satisfies wmf_start.
        wmf_start("/dev/null", 4096, 4096, &wt_);
        wmf_htable_create(32, 32, &handles_);
        U_PAIRF size{2.0f, 1.5f};
        wmf_header_append(reinterpret_cast<U_METARECORD*>(U_WMRHEADER_set(&size, 100)), wt_, 1);
    }
    ~WmfBuilder()
    {
        wmf_free(&wt_);
        wmf_htable_free(&handles_);
    }

    // The trailing 1 lets libUEMF release the record once it is copied into the track, so records
    // built by *_set calls are not freed here.
    void add(char* record) { wmf_append(reinterpret_cast<U_METARECORD*>(record), wt_, 1); }

    std::uint32_t pen(std::uint16_t style, std::uint16_t width, Color c)
    {
        // libUEMF fills index with the handle-table slot the new object takes; select and remove
        // refer to the object by that slot.
        std::uint32_t index = 0;
        add(wcreatepenindirect_set(&index, handles_,
                                   U_PEN_set(style, width, colorref3_set(redOf(c), greenOf(c), blueOf(c)))));
        return index;
    }
    std::uint32_t brush(std::uint16_t style, Color c, std::uint16_t hatch)
    {
        std::uint32_t index = 0;
        add(wcreatebrushindirect_set(&index, handles_,
                                     U_WLOGBRUSH_set(style, colorref3_set(redOf(c), greenOf(c), blueOf(c)), hatch)));
        return index;
    }
    std::uint32_t font(std::int16_t height, std::uint8_t charSet, const char* face)
    {
        std::uint32_t index = 0;
        U_FONT* f = U_FONT_set(height, 0, 0, 0, 400, 0, 0, 0, charSet, 0, 0, 0, 0, const_cast<char*>(face));
        add(wcreatefontindirect_set(&index, handles_, f));
        // The create record has already copied the font structure, so the allocation from
        // U_FONT_set is released here.
        std::free(f);
        return index;
    }
    void select(std::uint32_t index) { add(wselectobject_set(index, handles_)); }
    void remove(std::uint32_t index) { add(wdeleteobject_set(&index, handles_)); }

    // Call once, after all other records. The bytes are copied out so they outlive the builder,
    // whose destructor frees the track.
    std::vector<std::uint8_t> finish()
    {
        add(U_WMREOF_set());
        wmf_finish(wt_);
        return std::vector<std::uint8_t>(reinterpret_cast<std::uint8_t*>(wt_->buf),
                                         reinterpret_cast<std::uint8_t*>(wt_->buf) + wt_->used);
    }

private:
    WMFTRACK* wt_ = nullptr;
    WMFHANDLES* handles_ = nullptr;
};

U_RECT16 rect16(std::int16_t l, std::int16_t t, std::int16_t r, std::int16_t b)
{
    return U_RECT16{l, t, r, b};
}

TEST(WmfPlayer, DrawsShapesLikeTheDevicesDo)
{
    WmfBuilder wmf;
    wmf.add(U_WMRSETBKMODE_set(TRANSPARENT));
    const std::uint32_t pen = wmf.pen(PS_SOLID, 3, rgb(0, 0, 160));
    const std::uint32_t brush = wmf.brush(U_BS_HATCHED, rgb(0, 120, 0), HS_DIAGCROSS);
    wmf.select(pen);
    wmf.select(brush);
    wmf.add(U_WMRRECTANGLE_set(rect16(5, 5, 60, 50)));
    wmf.add(U_WMRROUNDRECT_set(20, 14, rect16(70, 5, 130, 50)));
    wmf.add(U_WMRELLIPSE_set(rect16(140, 5, 195, 50)));
    wmf.add(U_WMRPIE_set(U_POINT16{97, 60}, U_POINT16{70, 87}, rect16(70, 60, 125, 115)));
    const U_POINT16 line[3] = {{10, 140}, {60, 120}, {110, 145}};
    wmf.add(U_WMRPOLYLINE_set(3, line));
    wmf.remove(pen);
    wmf.remove(brush);
    const auto bytes = wmf.finish();

    PlayResult result;
    // result counts played and skipped records. Zero skipped shows that every record in this file
    // is supported.
    const QImage fromFile = played(renderWmf, bytes, kPictureSize, result);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.skipped, 0u);
    // The expected image repeats each record as a direct device call. Zero differing pixels means
    // the player turned every record into the matching call.
    const QImage expected = drawnDirectly(kPictureSize, [](DeviceContext& dc) {
        dc.setBkMode(TRANSPARENT);
        dc.selectObject(dc.createPen(PS_SOLID, 3, rgb(0, 0, 160)));
        dc.selectObject(dc.createHatchBrush(HS_DIAGCROSS, rgb(0, 120, 0)));
        dc.rectangle({5, 5, 60, 50});
        dc.roundRect({70, 5, 130, 50}, 20, 14);
        dc.ellipse({140, 5, 195, 50});
        dc.pie({70, 60, 125, 115}, {97, 60}, {70, 87});
        const Point pts[3] = {{10, 140}, {60, 120}, {110, 145}};
        dc.polyline(pts);
    });
    EXPECT_EQ(differingPixels(fromFile, expected), 0);
}

TEST(WmfPlayer, ReadsTextInTheFontsCodePage)
{
    WmfBuilder wmf;
    wmf.add(U_WMRSETBKMODE_set(TRANSPARENT));
    const std::uint32_t font = wmf.font(-30, 134, "\xcb\xce\xcc\xe5"); // GB2312, "宋体"
    wmf.select(font);
    char text[] = "\xd6\xd0\xce\xc4"; // "中文" in GBK
    wmf.add(U_WMRTEXTOUT_set(U_POINT16{10, 20}, text));
    wmf.remove(font);
    const auto bytes = wmf.finish();

    PlayResult result;
    const QImage fromFile = played(renderWmf, bytes, kPictureSize, result);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.skipped, 0u);
    const QImage expected = drawnDirectly(kPictureSize, [](DeviceContext& dc) {
        dc.setBkMode(TRANSPARENT);
        LogFont lf = songFont(-30);
        lf.charSet = 134;
        dc.selectObject(dc.createFont(lf));
        // The same text as UTF-16. Matching pixels show the player decoded the GBK bytes through
        // the font's character set.
        dc.textOut({10, 20}, u"中文");
    });
    EXPECT_EQ(differingPixels(fromFile, expected), 0);
    // A blank expected image would let the comparison pass with nothing drawn, so the text must
    // actually mark the page.
    EXPECT_NE(expected, blankPage(kPictureSize));
}

TEST(WmfPlayer, NewObjectsTakeTheLowestFreeSlot)
{
    WmfBuilder wmf;
    const std::uint32_t first = wmf.pen(PS_SOLID, 1, rgb(255, 0, 0));
    const std::uint32_t blue = wmf.brush(U_BS_SOLID, rgb(0, 0, 255), 0);
    // Deleting the pen frees the lowest slot, so the green brush takes it while blue keeps its own
    // slot. A player that numbered slots differently would fill the left half with the wrong
    // brush.
    wmf.remove(first);
    const std::uint32_t green = wmf.brush(U_BS_SOLID, rgb(0, 255, 0), 0);
    ASSERT_EQ(green, first); // libUEMF numbers objects the way GDI does
    wmf.select(green);
    wmf.add(U_WMRRECTANGLE_set(rect16(0, 0, 100, 150)));
    wmf.select(blue);
    wmf.add(U_WMRRECTANGLE_set(rect16(100, 0, 200, 150)));
    const auto bytes = wmf.finish();
    PlayResult result;
    const QImage image = played(renderWmf, bytes, kPictureSize, result);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(image.pixel(50, 75), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(150, 75), qRgb(0, 0, 255));
}

TEST(WmfPlayer, WindowOfTheFileMapsOntoTheTarget)
{
    WmfBuilder wmf;
    wmf.add(U_WMRSETMAPMODE_set(8)); // MM_ANISOTROPIC
    // A 20 x 15 window from (1000, 1000) maps onto the whole target. The rectangle from x 1010
    // reaches past the window's far edges, so it covers exactly the right half.
    wmf.add(U_WMRSETWINDOWORG_set(U_POINT16{1000, 1000}));
    wmf.add(U_WMRSETWINDOWEXT_set(U_POINT16{20, 15}));
    wmf.select(wmf.brush(U_BS_SOLID, rgb(0, 0, 0), 0));
    wmf.add(U_WMRRECTANGLE_set(rect16(1010, 1000, 1021, 1016))); // the right half
    const auto bytes = wmf.finish();
    PlayResult result;
    const QImage image = played(renderWmf, bytes, kPictureSize, result);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(image.pixel(150, 75), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(50, 75), qRgb(255, 255, 255));
}

// ---- damaged files ----------------------------------------------------------------

std::vector<std::uint8_t> samplePicture()
{
    // Holds a font, text, a polygon and a delete, giving the damage cases records of known kinds
    // to find and corrupt.
    WmfBuilder wmf;
    const std::uint32_t font = wmf.font(-20, 134, "SimSun");
    wmf.select(font);
    char text[] = "\xd6\xd0\xce\xc4";
    wmf.add(U_WMRTEXTOUT_set(U_POINT16{10, 20}, text));
    const U_POINT16 pts[3] = {{10, 140}, {60, 120}, {110, 145}};
    wmf.add(U_WMRPOLYGON_set(3, pts));
    wmf.remove(font);
    return wmf.finish();
}

// Offset of the first record with the given function after the headers.
std::size_t recordAt(const std::vector<std::uint8_t>& b, std::uint16_t function)
{
    // Records start after the 22-byte placeable header and the 18-byte standard header. Each
    // record begins with its size in 16-bit words (4 bytes) and then its function (2 bytes), so
    // the walk steps by twice the size.
    std::size_t at = 22 + 18;
    while (at + 6 <= b.size()) {
        std::uint32_t words = 0;
        std::uint16_t f = 0;
        std::memcpy(&words, b.data() + at, 4);
        std::memcpy(&f, b.data() + at + 4, 2);
        if (f == function)
            return at;
        at += std::size_t(words) * 2;
    }
    // Returns offset 0 after reporting the failure, so a case whose record is missing fails
    // instead of stopping silently.
    ADD_FAILURE() << "no record " << function;
    return 0;
}

// ---- what the player supports ---------------------------------------------------------

TEST(WmfPlayer, SupportTableNamesEachRecordKindOnceByItsFunction)
{
    std::map<std::uint32_t, int> seen;
    for (const RecordSupport& support : wmfRecordSupport()) {
        // Each entry's type must equal what libUEMF returns for its low byte, and no type may
        // appear twice.
        EXPECT_EQ(U_wmr_values(int(support.type & 0xFF)), support.type) << std::hex << support.type;
        EXPECT_EQ(++seen[support.type], 1) << std::hex << support.type;
    }
    // Each of these five functions, four of which the damage cases corrupt, must appear in the
    // table.
    for (const std::uint32_t drawn : {0x0324u, 0x0521u, 0x02FBu, 0x012Du, 0x01F0u})
        EXPECT_EQ(seen.count(drawn), 1u) << std::hex << drawn;
}

TEST(WmfPlayer, SkipsEveryRecordTheTableDoesNotPlayFully)
{
    const std::vector<std::uint8_t> picture = samplePicture();
    for (const RecordSupport& support : wmfRecordSupport()) {
        if (support.support == Support::Full)
            continue;
        // A record of the kind with eight zero words, just before the end-of-file record.
        std::vector<std::uint8_t> added(22, 0);
        // The size field counts words: 22 bytes give 11 words, three for the record header and
        // eight zero words.
        put32(added, 0, std::uint32_t(added.size() / 2));
        put16(added, 4, std::uint16_t(support.type));
        std::vector<std::uint8_t> bytes = picture;
        // Inserting before the final six bytes keeps the end-of-file record last.
        bytes.insert(bytes.end() - 6, added.begin(), added.end());
        PlayResult plain, with;
        played(renderWmf, picture, kPictureSize, plain);
        played(renderWmf, bytes, kPictureSize, with);
        ASSERT_TRUE(with.ok) << std::hex << support.type << ": " << with.error;
        // The unchanged picture serves as a baseline. The added record must not change the played
        // count and must add exactly one skip.
        EXPECT_EQ(with.played, plain.played) << std::hex << support.type;
        EXPECT_EQ(with.skipped, plain.skipped + 1) << std::hex << support.type;
    }
}

class DamagedWmf : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedWmf, IsRefusedOrSkippedWithoutReadingOutOfBounds)
{
    std::vector<std::uint8_t> bytes = samplePicture();
    GetParam().apply(bytes);
    // Copying into a buffer of exactly the file's size (one byte if it is empty, so there is still
    // an allocation) makes any read past the end leave the allocation, where a memory checker can
    // see it. A vector might have spare capacity beyond its size.
    const std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[bytes.size() ? bytes.size() : 1]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    PlayResult result;
    played(renderWmf, std::span<const std::uint8_t>(exact.get(), bytes.size()), kPictureSize, result);
    // Each Damage says whether the file should still be played. If it is played, the damaged
    // record must be counted as skipped.
    EXPECT_EQ(result.ok, GetParam().parses) << result.error;
    if (GetParam().parses) {
        EXPECT_GE(result.skipped, 1u);
    }
}

// Damage to the headers or to the record chain (empty file, cut headers, missing end record, a
// size below three words or past the end) must be refused. Damage inside one record's fields must
// only cause that record to be skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedWmf,
    ::testing::Values(
        Damage{"empty", [](auto& b) { b.clear(); }, false},
        Damage{"cut_inside_the_placeable_header", [](auto& b) { b.resize(12); }, false},
        Damage{"cut_inside_the_header", [](auto& b) { b.resize(30); }, false},
        Damage{"no_end_of_file_record", [](auto& b) { b.resize(b.size() - 6); }, false},
        Damage{"record_size_below_three_words", [](auto& b) { put32(b, recordAt(b, 0x0324), 2); }, false},
        Damage{"record_past_the_end", [](auto& b) { put32(b, recordAt(b, 0x0324), 0x7FFFFFFF); }, false},
        Damage{"point_count_past_the_record", [](auto& b) { put16(b, recordAt(b, 0x0324) + 6, 30000); }, true},
        Damage{"text_length_past_the_record", [](auto& b) { put16(b, recordAt(b, 0x0521) + 6, 30000); }, true},
        Damage{"negative_text_length", [](auto& b) { put16(b, recordAt(b, 0x0521) + 6, 0xFFFF); }, true},
        Damage{"select_of_a_missing_slot", [](auto& b) { put16(b, recordAt(b, 0x012D) + 6, 500); }, true},
        Damage{"font_record_cut_short",
               [](auto& b) {
                   // Shrink the font record to its header and pad with an
                   // unknown record, keeping the chain intact.
                   const std::size_t at = recordAt(b, 0x02FB);
                   std::uint32_t words = 0;
                   std::memcpy(&words, b.data() + at, 4);
                   // The font record shrinks to four words. Its remaining words - 4 become a
                   // record with an unknown function, so the walk still lands on the next record.
                   // E.g. a 20-word font record becomes 4 words plus a 16-word filler.
                   put32(b, at, 4);
                   put32(b, at + 8, words - 4);
                   put16(b, at + 12, 0x00FE);
               },
               true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
