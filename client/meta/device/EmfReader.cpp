/*
 * Splits an EMF byte buffer into bounds-checked record views and decodes its header. parseEmf
 * walks the buffer by each record's size field and keeps a RecordView for every record up to and
 * including the first end-of-file record. It then decodes the first record as the header. Every
 * RecordView reader checks that its field lies inside the record and returns false instead of
 * reading past it. recordName turns a record type into a printable name.
 */
#include "client/meta/device/EmfReader.hpp"

#include <uemf.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace meta {

namespace {

// Headers shorter than this offset are rejected. The whole buffer must also be at least this long
// before any record is read.
constexpr std::uint32_t kMinHeaderSize = offsetof(U_EMRHEADER, cbPixelFormat); // without the extensions

// Copying through memcpy reads a value at any byte alignment, in the host's byte order.
template <typename T> T load(const std::uint8_t* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

} // namespace

// Returns 0 when the view is shorter than 4 bytes, because u32 then leaves t unchanged.
std::uint32_t RecordView::type() const
{
    std::uint32_t t = 0;
    u32(0, t);
    return t;
}

bool RecordView::fits(std::uint64_t at, std::uint64_t length) const
{
    // Both operands are below 2^63 when the product checks in the callers
    // pass, so the sum cannot wrap.
    return at <= bytes_.size() && length <= bytes_.size() - at;
}

bool RecordView::u8(std::uint64_t at, std::uint8_t& out) const
{
    if (!fits(at, 1))
        return false;
    out = bytes_[at];
    return true;
}

bool RecordView::u16(std::uint64_t at, std::uint16_t& out) const
{
    if (!fits(at, 2))
        return false;
    out = load<std::uint16_t>(bytes_.data() + at);
    return true;
}

bool RecordView::u32(std::uint64_t at, std::uint32_t& out) const
{
    if (!fits(at, 4))
        return false;
    out = load<std::uint32_t>(bytes_.data() + at);
    return true;
}

bool RecordView::i32(std::uint64_t at, std::int32_t& out) const
{
    if (!fits(at, 4))
        return false;
    out = load<std::int32_t>(bytes_.data() + at);
    return true;
}

bool RecordView::f32(std::uint64_t at, float& out) const
{
    if (!fits(at, 4))
        return false;
    out = load<float>(bytes_.data() + at);
    return true;
}

bool RecordView::point(std::uint64_t at, Point& out) const
{
    if (!fits(at, 8))
        return false;
    out = {load<std::int32_t>(bytes_.data() + at), load<std::int32_t>(bytes_.data() + at + 4)};
    return true;
}

bool RecordView::rect(std::uint64_t at, Rect& out) const
{
    if (!fits(at, 16))
        return false;
    const std::uint8_t* p = bytes_.data() + at;
    out = {load<std::int32_t>(p), load<std::int32_t>(p + 4), load<std::int32_t>(p + 8), load<std::int32_t>(p + 12)};
    return true;
}

bool RecordView::points32(std::uint64_t at, std::uint64_t count, std::vector<Point>& out) const
{
    // Testing count against size/8 first keeps count*8 from overflowing. For example, a 40-byte
    // record allows at most 5 points, and a larger count fails before anything is resized.
    if (count > bytes_.size() / 8 || !fits(at, count * 8))
        return false;
    out.resize(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t* p = bytes_.data() + at + i * 8;
        out[i] = {load<std::int32_t>(p), load<std::int32_t>(p + 4)};
    }
    return true;
}

// Each 16-bit coordinate is widened into a Point, and each point takes 4 bytes of the record.
bool RecordView::points16(std::uint64_t at, std::uint64_t count, std::vector<Point>& out) const
{
    if (count > bytes_.size() / 4 || !fits(at, count * 4))
        return false;
    out.resize(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t* p = bytes_.data() + at + i * 4;
        out[i] = {load<std::int16_t>(p), load<std::int16_t>(p + 2)};
    }
    return true;
}

bool RecordView::u32s(std::uint64_t at, std::uint64_t count, std::vector<std::uint32_t>& out) const
{
    if (count > bytes_.size() / 4 || !fits(at, count * 4))
        return false;
    out.resize(count);
    for (std::uint64_t i = 0; i < count; ++i)
        out[i] = load<std::uint32_t>(bytes_.data() + at + i * 4);
    return true;
}

// Count is in UTF-16 code units of 2 bytes each. Units are copied as they stand, so zero units are
// kept rather than ending the string.
bool RecordView::utf16(std::uint64_t at, std::uint64_t count, std::u16string& out) const
{
    if (count > bytes_.size() / 2 || !fits(at, count * 2))
        return false;
    out.resize(count);
    for (std::uint64_t i = 0; i < count; ++i)
        out[i] = char16_t(load<std::uint16_t>(bytes_.data() + at + i * 2));
    return true;
}

bool parseEmf(std::span<const std::uint8_t> data, EmfFile& out, std::string& error)
{
    // Resetting out first means nothing remains from an earlier call. On failure, out can still
    // hold the records read before the error.
    out = EmfFile{};
    if (data.size() < kMinHeaderSize) {
        error = "too short for an EMF header";
        return false;
    }
    std::uint64_t offset = 0;
    std::size_t index = 0;
    bool sawEof = false;
    while (offset < data.size()) {
        const std::uint64_t left = data.size() - offset;
        // Fewer than 8 bytes cannot hold a record's type and size fields.
        if (left < 8) {
            error = "record " + std::to_string(index) + " at byte " + std::to_string(offset) + " is cut off";
            return false;
        }
        const std::uint32_t size = load<std::uint32_t>(data.data() + offset + 4);
        // A size below 8 would not step past the record's own type and size fields, and a size of
        // 0 would never advance the offset. The multiple-of-4 rule keeps every record starting on
        // a 4-byte boundary.
        if (size < 8 || size % 4 != 0) {
            error = "record " + std::to_string(index) + " at byte " + std::to_string(offset) + " has size " +
                    std::to_string(size);
            return false;
        }
        if (size > left) {
            error = "record " + std::to_string(index) + " at byte " + std::to_string(offset) +
                    " runs past the end of the file";
            return false;
        }
        RecordView record(data.subspan(std::size_t(offset), size), std::size_t(offset));
        out.records.push_back(record);
        offset += size;
        ++index;
        // Parsing stops at the first end-of-file record, and any bytes after it are neither read
        // nor checked.
        if (record.type() == U_EMR_EOF) {
            sawEof = true;
            break;
        }
    }
    if (!sawEof) {
        error = "no end-of-file record";
        return false;
    }

    // Older headers end before the extensions; what they lack reads as 0.
    const RecordView& first = out.records.front();
    U_EMRHEADER header;
    // The header must be the first record, be at least kMinHeaderSize long, read successfully and
    // carry the EMF signature.
    if (first.type() != U_EMR_HEADER || first.size() < kMinHeaderSize ||
        !first.read(header, std::min<std::uint64_t>(first.size(), sizeof header)) ||
        header.dSignature != U_ENHMETA_SIGNATURE) {
        error = "no EMF header";
        return false;
    }
    EmfHeader& h = out.header;
    h.bounds = {header.rclBounds.left, header.rclBounds.top, header.rclBounds.right, header.rclBounds.bottom};
    h.frame = {header.rclFrame.left, header.rclFrame.top, header.rclFrame.right, header.rclFrame.bottom};
    // The byte and record counts are copied as the header states them and are not compared with
    // the parsed records.
    h.bytes = header.nBytes;
    h.records = header.nRecords;
    h.handles = header.nHandles;
    h.deviceWidthPx = header.szlDevice.cx;
    h.deviceHeightPx = header.szlDevice.cy;
    h.deviceWidthMm = header.szlMillimeters.cx;
    h.deviceHeightMm = header.szlMillimeters.cy;
    h.deviceWidthUm = header.szlMicrometers.cx;
    h.deviceHeightUm = header.szlMicrometers.cy;
    return true;
}

std::string recordName(std::uint32_t type)
{
    // A type outside the known range gets a generated name, so type 200 gives "EMR_UNKNOWN_200".
    if (type < U_EMR_MIN || type > U_EMR_MAX)
        return "EMR_UNKNOWN_" + std::to_string(type);
    std::string name = U_emr_names(type);
    // A leading "U_" is dropped, so a name such as U_EMR_EOF reads EMR_EOF.
    if (name.rfind("U_", 0) == 0)
        name.erase(0, 2);
    return name;
}

} // namespace meta
