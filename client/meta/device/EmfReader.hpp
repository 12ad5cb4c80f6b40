#pragma once

// Bounds-checked access to the records of an EMF file.
//
// parseEmf() walks the record chain once and accepts it only when every
// record lies inside the buffer, has a size that is a multiple of four and at
// least eight, the first is a header with the EMF signature and the last an
// end-of-file record. Fields inside a record are read through RecordView,
// whose getters check each offset and count against the record's own end
// with 64-bit arithmetic and fail instead of reading outside it.

#include "DeviceContext.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace meta {

class RecordView {
public:
    RecordView() = default;
    RecordView(std::span<const std::uint8_t> bytes, std::size_t offset) : bytes_(bytes), offset_(offset) {}

    std::uint32_t type() const;
    std::uint32_t size() const { return std::uint32_t(bytes_.size()); }
    // Byte offset of the record in the file.
    std::size_t offset() const { return offset_; }
    std::span<const std::uint8_t> bytes() const { return bytes_; }

    // Each getter reads at a byte offset from the record's start and
    // returns false, leaving out untouched, when the field does not fit.
    bool u8(std::uint64_t at, std::uint8_t& out) const;
    bool u16(std::uint64_t at, std::uint16_t& out) const;
    bool u32(std::uint64_t at, std::uint32_t& out) const;
    bool i32(std::uint64_t at, std::int32_t& out) const;
    bool f32(std::uint64_t at, float& out) const;
    bool point(std::uint64_t at, Point& out) const;
    bool rect(std::uint64_t at, Rect& out) const;
    // count points of 8 bytes (two int32) or 4 bytes (two int16).
    bool points32(std::uint64_t at, std::uint64_t count, std::vector<Point>& out) const;
    bool points16(std::uint64_t at, std::uint64_t count, std::vector<Point>& out) const;
    bool u32s(std::uint64_t at, std::uint64_t count, std::vector<std::uint32_t>& out) const;
    bool utf16(std::uint64_t at, std::uint64_t count, std::u16string& out) const;
    bool fits(std::uint64_t at, std::uint64_t length) const;

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t offset_ = 0;
};

struct EmfHeader {
    Rect bounds;         // device units, inclusive
    Rect frame;          // 0.01 mm, inclusive
    std::uint32_t bytes = 0;
    std::uint32_t records = 0;
    std::uint16_t handles = 0;
    std::int32_t deviceWidthPx = 0;
    std::int32_t deviceHeightPx = 0;
    std::int32_t deviceWidthMm = 0;
    std::int32_t deviceHeightMm = 0;
    std::int32_t deviceWidthUm = 0; // 0 when the header is too old to say
    std::int32_t deviceHeightUm = 0;
};

struct EmfFile {
    EmfHeader header;
    std::vector<RecordView> records; // header first, EOF last
};

// Parses data (which must outlive the result). On failure returns false and
// says why in error, e.g. "record 3 at byte 212 runs past the end of the
// file".
bool parseEmf(std::span<const std::uint8_t> data, EmfFile& out, std::string& error);

// The record type's name without libUEMF's prefix, e.g. "EMR_POLYLINE16",
// or "EMR_UNKNOWN_<n>".
std::string recordName(std::uint32_t type);

} // namespace meta
