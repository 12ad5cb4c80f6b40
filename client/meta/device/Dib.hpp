#pragma once

// Device-independent bitmaps as EMF bitmap records carry them: a
// BITMAPINFO block (header and colour table) and the rows of bits, bottom
// row first unless the height is negative.

#include "client/meta/device/DeviceContext.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace meta {

// The most pixels a decoded bitmap may have (256 MB of RGB32).
inline constexpr std::uint64_t kMaxDibPixels = std::uint64_t(1) << 26;

struct Dib {
    std::vector<std::uint8_t> info; // BITMAPINFOHEADER, no colour table
    std::vector<std::uint8_t> bits;
};

// image as a 24-bit bottom-up DIB, which every reader of EMF files draws;
// empty when the image is not valid or too large for a record.
Dib encodeDib(const ImagePixels& image);

struct DecodedImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels; // top row first, 0xffRRGGBB

    ImagePixels view() const { return {width, height, pixels}; }
};

// Decodes an uncompressed DIB of 1, 4, 8, 16 (5-5-5), 24 or 32 bits per
// pixel with its colour table given as RGB values. Every offset and count is
// checked against the two spans; false for anything else, and for bitmaps
// larger than kMaxDibPixels.
bool decodeDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits, DecodedImage& out);

// The part of image from (x, y) (top-left origin), w x h pixels, cut to the
// image; empty when nothing of it lies inside.
DecodedImage cropImage(const DecodedImage& image, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h);

} // namespace meta
