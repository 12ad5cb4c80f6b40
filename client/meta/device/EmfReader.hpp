#pragma once

// Bounds-checked access to the records of an EMF file.
//
// parseEmf() walks the record chain once and accepts it only when every
// record lies inside the buffer, has a size that is a multiple of four and at
// least eight, the first is a header with the EMF signature and the last an
// end-of-file record. Fields inside a record are read through RecordView,
// whose getters check each offset and count against the record's own end
// with 64-bit arithmetic and fail instead of reading outside it.

#include "client/meta/device/DeviceContext.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace meta {

class RecordView {
public:
    RecordView() = default;
    RecordView(std::span<const std::uint8_t> bytes, std::size_t offset)
        : bytes_(bytes)
        , offset_(offset)
    {
    }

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

    // A structure of plain fields as the record stores it at `at`: its first
    // `size` bytes are copied into out (the rest of out is zero), e.g. the
    // fixed part of a record into libUEMF's structure for it, whose fields
    // name every offset. False, with out untouched, when they do not fit.
    template <typename T> bool read(T& out, std::uint64_t size = sizeof(T), std::uint64_t at = 0) const
    {
        static_assert(std::is_trivially_copyable_v<T>);
        if (size > sizeof(T) || !fits(at, size))
            return false;
        out = T{};
        std::memcpy(&out, bytes_.data() + at, std::size_t(size));
        return true;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t offset_ = 0;
};

struct EmfHeader {
    Rect bounds; // device units, inclusive
    Rect frame;  // 0.01 mm, inclusive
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
