// Bitmaps in EMF records: every uncompressed depth decodes to the same
// picture, in either row order, and what does not fit is refused.

#include "client/meta/device/Dib.hpp"

#include <gtest/gtest.h>

#include <cstring>

using namespace meta;

namespace {

// A BITMAPINFO: header, then the colour table (blue, green, red, 0).
std::vector<std::uint8_t> info(std::int32_t width, std::int32_t height, std::uint16_t bitsPerPixel,
                               std::vector<std::uint32_t> palette = {})
{
    // Every header field is zero except size, width, height, planes, depth and the used-colour
    // count, so compression at offset 16 stays uncompressed.
    std::vector<std::uint8_t> out(40 + 4 * palette.size(), 0);
    // Height is signed, and a negative value, kept here by its bits, marks rows stored top row
    // first.
    const std::uint32_t fields[] = {40, std::uint32_t(width), std::uint32_t(height)};
    std::memcpy(out.data(), fields, sizeof fields);
    const std::uint16_t planes = 1;
    std::memcpy(out.data() + 12, &planes, 2);
    std::memcpy(out.data() + 14, &bitsPerPixel, 2);
    const std::uint32_t used = std::uint32_t(palette.size());
    // The used-colour count at offset 32 tells the decoder how many palette entries follow the
    // header; it is zero for the direct-colour depths.
    std::memcpy(out.data() + 32, &used, 4);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // Each entry is stored blue, green, red, reserved, so the low byte of 0xRRGGBB goes first.
        out[40 + 4 * i] = std::uint8_t(palette[i]);
        out[41 + 4 * i] = std::uint8_t(palette[i] >> 8);
        out[42 + 4 * i] = std::uint8_t(palette[i] >> 16);
    }
    return out;
}

// Each picture is 3 x 2: top row red, green, blue; bottom row white, black,
// red (a bitmap of two colours has red for the first three). Rows are
// padded to 4 bytes.
const std::uint32_t kArgbRed = 0xffff0000, kArgbGreen = 0xff00ff00, kArgbBlue = 0xff0000ff, kArgbWhite = 0xffffffff,
                    kArgbBlack = 0xff000000;
const std::vector<std::uint32_t> kExpected = {kArgbRed, kArgbGreen, kArgbBlue, kArgbWhite, kArgbBlack, kArgbRed};
const std::vector<std::uint32_t> kPalette = {0xff0000, 0x00ff00, 0x0000ff, 0xffffff, 0x000000};

struct DepthCase {
    const char* name;
    std::vector<std::uint8_t> info;
    std::vector<std::uint8_t> bits;
    std::vector<std::uint32_t> expected;
};

// Bottom-up data starts with the bottom row. In the 24-bit case the first 12 bytes are white,
// black and red as blue-green-red triples plus three pad bytes, then red, green and blue. The
// 8-bit case uses palette indices 3, 4, 0 and then 0, 1, 2. The 4-bit case packs the same indices
// two to a byte, high nibble first. In the 1-bit case, set bit 7 of the bottom row makes its first
// pixel white.
const DepthCase kDepths[] = {
    {"24 bottom-up",
     info(3, 2, 24),
     {255, 255, 255, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0},
     kExpected},
    {"24 top-down",
     info(3, -2, 24),
     {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 255, 0, 0, 0},
     kExpected},
    {"32",
     info(3, 2, 32),
     {255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0},
     kExpected},
    // 5-5-5: white 0x7FFF, red 0x7C00, green 0x03E0, blue 0x001F.
    {"16",
     info(3, 2, 16),
     {0xFF, 0x7F, 0x00, 0x00, 0x00, 0x7C, 0, 0, 0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0},
     kExpected},
    {"8", info(3, 2, 8, kPalette), {3, 4, 0, 0, 0, 1, 2, 0}, kExpected},
    {"4", info(3, 2, 4, kPalette), {0x34, 0x00, 0, 0, 0x01, 0x20, 0, 0}, kExpected},
    {"1",
     info(3, 2, 1, {0xff0000, 0xffffff}),
     {0b10000000, 0, 0, 0, 0, 0, 0, 0},
     {kArgbRed, kArgbRed, kArgbRed, kArgbWhite, kArgbRed, kArgbRed}},
};

TEST(Dib, DecodesEveryUncompressedDepth)
{
    for (const DepthCase& c : kDepths) {
        DecodedImage image;
        ASSERT_TRUE(decodeDib(c.info, c.bits, image)) << c.name;
        EXPECT_EQ(image.width, 3) << c.name;
        EXPECT_EQ(image.height, 2) << c.name;
        EXPECT_EQ(image.pixels, c.expected) << c.name;
    }
}

TEST(Dib, EncodedBitmapsDecodeToTheSamePixels)
{
    const Dib dib = encodeDib(ImagePixels{3, 2, kExpected});
    ASSERT_FALSE(dib.info.empty());
    EXPECT_EQ(dib.bits.size(), 24u); // two rows of 9 bytes padded to 12
    DecodedImage image;
    ASSERT_TRUE(decodeDib(dib.info, dib.bits, image));
    EXPECT_EQ(image.pixels, kExpected);
    EXPECT_TRUE(encodeDib(ImagePixels{3, 3, kExpected}).info.empty()); // pixels do not match the size
}

TEST(Dib, RefusesWhatDoesNotFit)
{
    // Twenty-four bytes is exactly two padded 24-bit rows, so every case but "bits end early",
    // which is one byte short, fails because of its header alone.
    const std::vector<std::uint8_t> twoRows(24, 0);
    auto compressed = info(3, 2, 24);
    // Offset 16 is the compression field.
    compressed[16] = 1; // BI_RLE8
    struct Refused {
        const char* name;
        std::vector<std::uint8_t> info;
        std::vector<std::uint8_t> bits;
    };
    // In the huge case the bits are exactly enough: 2048 bytes a row times 16384 rows is 2^25. So
    // only the image's size can refuse it.
    const Refused cases[] = {
        {"short header", std::vector<std::uint8_t>(39, 0), twoRows},
        {"bits end early", info(3, 2, 24), std::vector<std::uint8_t>(23, 0)},
        {"palette missing", info(3, 2, 8), twoRows},
        {"compressed", compressed, twoRows},
        {"no width", info(0, 2, 24), twoRows},
        {"no height", info(3, 0, 24), twoRows},
        {"2 bits a pixel", info(3, 2, 2, kPalette), twoRows},
        {"huge", info(1 << 14, 1 << 14, 1), std::vector<std::uint8_t>(std::size_t(1) << 25, 0)},
    };
    for (const Refused& c : cases) {
        DecodedImage image;
        EXPECT_FALSE(decodeDib(c.info, c.bits, image)) << c.name;
    }
}

TEST(Dib, CropsToWhatLiesInside)
{
    const DecodedImage image{3, 2, kExpected};
    // The rectangle is clipped to the image, so starting at column 1 and five wide keeps only
    // columns 1 and 2 of the top row.
    EXPECT_EQ(cropImage(image, 1, 0, 5, 1).pixels, (std::vector<std::uint32_t>{kArgbGreen, kArgbBlue}));
    // Starting at column -1 and two wide reaches only column 0, and rows past the bottom drop off,
    // which leaves the bottom-left white.
    EXPECT_EQ(cropImage(image, -1, 1, 2, 5).pixels, (std::vector<std::uint32_t>{kArgbWhite}));
    // Column 3 is just past the right edge, so nothing remains.
    EXPECT_TRUE(cropImage(image, 3, 0, 1, 1).pixels.empty());
}

} // namespace
