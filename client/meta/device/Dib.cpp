/*
 * Converts between arrays of 0xffRRGGBB pixels and the pair of header bytes and bit rows that an
 * EMF bitmap record carries. encodeDib always writes 24-bit rows, bottom row first, with no colour
 * table. decodeDib reads several bit depths, checks every size against the two spans before
 * reading, and turns rows into top-first order. cropImage then cuts a decoded image to a source
 * rectangle. All byte access goes through the small little-endian put and get helpers, so the
 * bytes produced and read do not depend on the host's byte order.
 */
#include "client/meta/device/Dib.hpp"

#include <algorithm>
#include <limits>

namespace meta {

namespace {

// 40 is the size in bytes of the fixed BITMAPINFOHEADER, and it is the smallest header that
// decodeDib accepts.
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kBiRgb = 0;

// Little-endian writers: the low byte goes first, as the header layout needs. The caller must have
// sized out so that at+2 (or at+4 for put32) bytes exist.
void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v)
{
    out[at] = std::uint8_t(v);
    out[at + 1] = std::uint8_t(v >> 8);
}

void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

// The readers do no bounds check of their own. decodeDib reads only offsets below 40, and it does
// so only after checking that info holds at least 40 bytes.
std::uint32_t get32(std::span<const std::uint8_t> in, std::size_t at)
{
    return std::uint32_t(in[at]) | std::uint32_t(in[at + 1]) << 8 | std::uint32_t(in[at + 2]) << 16 |
           std::uint32_t(in[at + 3]) << 24;
}

std::uint16_t get16(std::span<const std::uint8_t> in, std::size_t at)
{
    return std::uint16_t(in[at] | in[at + 1] << 8);
}

// Bytes of one row: rows are padded to whole 32-bit words.
std::uint64_t strideOf(std::uint64_t width, std::uint32_t bitsPerPixel)
{
    // Example: width 3 at 24 bits is 72 bits, and (72+31)/32 gives 3 words, so 12 bytes, of which
    // 3 are padding. At 1 bit per pixel, width 33 gives 2 words, so 8 bytes.
    return (width * bitsPerPixel + 31) / 32 * 4;
}

std::uint32_t rgbOf(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    // The alpha byte is always set to 0xff, so every pixel made here is opaque.
    return 0xff000000u | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b;
}

} // namespace

Dib encodeDib(const ImagePixels& image)
{
    // An invalid image gives a Dib with both vectors empty.
    if (!image.valid())
        return {};
    // The width is widened to 64 bits, so width*24 and stride*height cannot overflow before the
    // size check below.
    const std::uint64_t stride = strideOf(std::uint64_t(image.width), 24);
    const std::uint64_t size = stride * std::uint64_t(image.height);
    // The record holds the bits and its own fields; keep well inside 32 bits.
    if (size > std::numeric_limits<std::uint32_t>::max() / 2)
        return {};
    Dib dib;
    // The bytes that are not set below (resolution and colour counts) stay zero.
    dib.info.assign(kInfoHeaderSize, 0);
    put32(dib.info, 0, kInfoHeaderSize);
    put32(dib.info, 4, std::uint32_t(image.width));
    // A positive height marks the bitmap as bottom-up, which is why the loop below writes image
    // row y into the last DIB rows first.
    put32(dib.info, 8, std::uint32_t(image.height));
    put16(dib.info, 12, 1);
    put16(dib.info, 14, 24);
    put32(dib.info, 16, kBiRgb);
    // This is the exact byte count of all padded rows, equal to the length of bits.
    put32(dib.info, 20, std::uint32_t(size));
    // The zero fill leaves the padding at the end of each row as zero.
    dib.bits.assign(std::size_t(size), 0);
    for (std::int32_t y = 0; y < image.height; ++y) {
        const std::uint32_t* row = image.pixels.data() + std::size_t(y) * std::size_t(image.width);
        // Image row y goes to DIB row height-1-y. For height 3, image row 0 is written at offset
        // 2*stride.
        std::uint8_t* out = dib.bits.data() + std::size_t(image.height - 1 - y) * std::size_t(stride);
        for (std::int32_t x = 0; x < image.width; ++x) {
            // The bytes go out in blue, green, red order, the 24-bit DIB layout. The source
            // pixel's alpha byte is dropped.
            out[3 * x] = std::uint8_t(row[x]);
            out[3 * x + 1] = std::uint8_t(row[x] >> 8);
            out[3 * x + 2] = std::uint8_t(row[x] >> 16);
        }
    }
    return dib;
}

bool decodeDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits, DecodedImage& out)
{
    // The fixed header must be present before any field is read, which keeps every get below
    // inside the first 40 bytes.
    if (info.size() < kInfoHeaderSize)
        return false;
    const std::uint32_t headerSize = get32(info, 0);
    const std::int32_t width = std::int32_t(get32(info, 4));
    const std::int32_t height = std::int32_t(get32(info, 8));
    const std::uint16_t planes = get16(info, 12);
    const std::uint16_t bitsPerPixel = get16(info, 14);
    const std::uint32_t compression = get32(info, 16);
    // Offset 32 holds the number of colours used, which limits the colour table for palette
    // depths.
    const std::uint32_t colorsUsed = get32(info, 32);
    // A header longer than 40 bytes is accepted, and its extra fields are skipped because the
    // colour table is read from headerSize onward. Only data with one plane and no compression is
    // decoded.
    if (headerSize < kInfoHeaderSize || headerSize > info.size() || planes != 1 || compression != kBiRgb)
        return false;
    switch (bitsPerPixel) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        return false;
    }
    // INT32_MIN is refused because its negation does not fit in int32, and both the row count and
    // the out.height cast depend on that.
    if (width <= 0 || height == 0 || height == std::numeric_limits<std::int32_t>::min())
        return false;
    const bool topDown = height < 0;
    // Example: height -5 gives topDown true and 5 rows. Height 5 also gives 5 rows, but stored
    // bottom row first.
    const std::uint64_t rows = std::uint64_t(topDown ? -std::int64_t(height) : height);
    // The pixel limit is checked before anything is allocated. The product cannot overflow,
    // because both factors are below 2^32.
    if (std::uint64_t(width) * rows > kMaxDibPixels)
        return false;
    const std::uint64_t stride = strideOf(std::uint64_t(width), bitsPerPixel);
    // Once this holds, every row read below lies inside bits. Any bytes after the last row are
    // ignored.
    if (stride * rows > bits.size())
        return false;

    std::vector<std::uint32_t> palette;
    if (bitsPerPixel <= 8) {
        // A palette depth has at most 2, 16 or 256 entries. A colorsUsed of 0, or one above that
        // maximum, means the full table.
        const std::uint64_t most = std::uint64_t(1) << bitsPerPixel;
        const std::uint64_t count = colorsUsed == 0 || colorsUsed > most ? most : colorsUsed;
        // Each table entry is 4 bytes (blue, green, red, then one unused byte), starting right
        // after the header. The whole table must lie inside info.
        if (headerSize + count * 4 > info.size())
            return false;
        palette.reserve(std::size_t(count));
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::size_t at = std::size_t(headerSize + i * 4);
            palette.push_back(rgbOf(info[at + 2], info[at + 1], info[at]));
        }
    }

    out.width = width;
    out.height = std::int32_t(rows);
    // Every pixel starts as opaque black, and the loop below overwrites each one.
    out.pixels.assign(std::size_t(std::uint64_t(width) * rows), rgbOf(0, 0, 0));
    for (std::uint64_t y = 0; y < rows; ++y) {
        // When the bitmap is top-down, output row y reads source row y; otherwise it reads row
        // rows-1-y. Either way the output is top row first.
        const std::uint8_t* row = bits.data() + std::size_t((topDown ? y : rows - 1 - y) * stride);
        std::uint32_t* target = out.pixels.data() + std::size_t(y * std::uint64_t(width));
        for (std::int32_t x = 0; x < width; ++x) {
            const std::size_t ux = std::size_t(x);
            switch (bitsPerPixel) {
            case 24:
                target[x] = rgbOf(row[3 * ux + 2], row[3 * ux + 1], row[3 * ux]);
                break;
            case 32:
                target[x] = rgbOf(row[4 * ux + 2], row[4 * ux + 1], row[4 * ux]);
                break;
            // 16-bit pixels are read as 5-5-5 and the top bit is ignored. The lambda five widens a
            // 5-bit channel by repeating its high bits: 31 becomes 255, and 16 becomes 128|4 =
            // 132.
            case 16: {
                const std::uint16_t v = std::uint16_t(row[2 * ux] | row[2 * ux + 1] << 8);
                const auto five = [](unsigned c) { return std::uint8_t(c << 3 | c >> 2); };
                target[x] = rgbOf(five(v >> 10 & 31), five(v >> 5 & 31), five(v & 31));
                break;
            }
            // Palette depths pack pixels from the most significant bit of each byte. At 4 bits,
            // x=3 is bit 12, so byte 1 with shift 8-4-4 = 0, which is its low nibble. At 1 bit,
            // x=9 is byte 1 with shift 6.
            default: {
                const std::size_t bit = ux * bitsPerPixel;
                const unsigned shift = unsigned(8 - bitsPerPixel - bit % 8);
                const std::size_t index = (row[bit / 8] >> shift) & ((1u << bitsPerPixel) - 1);
                // An index past a short table, which happens when colorsUsed is below the maximum,
                // gives black instead of reading outside palette.
                target[x] = index < palette.size() ? palette[index] : rgbOf(0, 0, 0);
                break;
            }
            }
        }
    }
    return true;
}

// The rectangle is intersected with the image bounds; the 64-bit arguments keep x+w from
// overflowing. Example: a 10x10 image with x=-2, y=3, w=5, h=20 gives left 0, top 3, right 3,
// bottom 10, so the result is 3x7.
DecodedImage cropImage(const DecodedImage& image, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h)
{
    const std::int64_t left = std::max<std::int64_t>(x, 0);
    const std::int64_t top = std::max<std::int64_t>(y, 0);
    const std::int64_t right = std::min<std::int64_t>(x + w, image.width);
    const std::int64_t bottom = std::min<std::int64_t>(y + h, image.height);
    DecodedImage part;
    // When nothing overlaps, including when w or h is zero or negative, the result is the default
    // 0x0 image with no pixels.
    if (right <= left || bottom <= top)
        return part;
    part.width = std::int32_t(right - left);
    part.height = std::int32_t(bottom - top);
    part.pixels.reserve(std::size_t(part.width) * std::size_t(part.height));
    for (std::int64_t row = top; row < bottom; ++row) {
        // Each output row is one contiguous copy of part.width pixels, starting at row*width+left.
        const auto begin = image.pixels.begin() + std::ptrdiff_t(row * image.width + left);
        part.pixels.insert(part.pixels.end(), begin, begin + part.width);
    }
    return part;
}

} // namespace meta
