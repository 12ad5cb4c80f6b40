#include "client/strokes/StrokeTable.hpp"

#include <QLoggingCategory>

#include <cstring>

Q_LOGGING_CATEGORY(lcStrokes, "marvisten.strokes", QtInfoMsg)

extern "C" const char marvisten_stroke_table_begin[];
extern "C" const char marvisten_stroke_table_end[];

namespace strokes {

namespace {

// The unpacked table, little-endian: "MVSK", version, character count n,
// n entries (code point, offset of its data after the entries) sorted by
// code point, then the data. A character's data: its stroke count; per
// stroke its segment count and start point; per segment its point count
// (1 to 3) and points. Counts are unsigned LEB128; each coordinate is the
// zigzag-coded difference from the one before it in the character.
constexpr char kMagic[4] = {'M', 'V', 'S', 'K'};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kHeaderBytes = 12;
constexpr std::size_t kEntryBytes = 8;

std::uint32_t u32At(const QByteArray& bytes, std::size_t at)
{
    std::uint8_t b[4];
    std::memcpy(b, bytes.constData() + at, 4);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

struct Damaged {};

// Reads the numbers of one character, never past end.
class NumberReader {
public:
    NumberReader(const char* at, const char* end)
        : at_(at)
        , end_(end)
    {
    }

    std::uint32_t count()
    {
        std::uint64_t value = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            if (at_ == end_)
                throw Damaged{};
            const auto byte = std::uint8_t(*at_++);
            value |= std::uint64_t(byte & 0x7f) << shift;
            if (byte & 0x80)
                continue;
            if (value > UINT32_MAX)
                break;
            return std::uint32_t(value);
        }
        throw Damaged{};
    }

    // The next point: the differences from the one before.
    OutlinePoint point()
    {
        last_.x = add(last_.x, count());
        last_.y = add(last_.y, count());
        return last_;
    }

private:
    static std::int32_t add(std::int32_t to, std::uint32_t zigzag)
    {
        const std::int64_t step = zigzag % 2 ? -std::int64_t(zigzag / 2) - 1 : std::int64_t(zigzag / 2);
        const std::int64_t sum = to + step;
        if (sum < INT32_MIN || sum > INT32_MAX)
            throw Damaged{};
        return std::int32_t(sum);
    }

    const char* at_;
    const char* end_;
    OutlinePoint last_{};
};

// More strokes or segments than any character has: a count past these is
// damage, not a reason to reserve memory.
constexpr std::uint32_t kMostStrokes = 256;
constexpr std::uint32_t kMostSegments = 4096;

std::vector<Stroke> readStrokes(NumberReader& numbers)
{
    const std::uint32_t strokeCount = numbers.count();
    if (strokeCount > kMostStrokes)
        throw Damaged{};
    std::vector<Stroke> strokes(strokeCount);
    for (Stroke& stroke : strokes) {
        const std::uint32_t segmentCount = numbers.count();
        if (segmentCount > kMostSegments)
            throw Damaged{};
        stroke.start = numbers.point();
        stroke.segments.resize(segmentCount);
        for (Segment& segment : stroke.segments) {
            const std::uint32_t pointCount = numbers.count();
            if (pointCount < 1 || pointCount > 3)
                throw Damaged{};
            segment.pointCount = std::int32_t(pointCount);
            for (std::uint32_t i = 0; i < pointCount; ++i)
                segment.points[i] = numbers.point();
        }
    }
    return strokes;
}

// Null when the header and the index can be used: the entries lie inside
// the table, in order, and point into its data.
const char* whyUnusable(const QByteArray& inside)
{
    if (std::size_t(inside.size()) < kHeaderBytes || std::memcmp(inside.constData(), kMagic, 4) != 0)
        return "not a stroke table";
    if (u32At(inside, 4) != kVersion)
        return "another version";
    const std::size_t count = u32At(inside, 8);
    if (count > (std::size_t(inside.size()) - kHeaderBytes) / kEntryBytes)
        return "its index runs past its end";
    const std::size_t dataBytes = std::size_t(inside.size()) - kHeaderBytes - count * kEntryBytes;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = kHeaderBytes + i * kEntryBytes;
        if (i > 0 && u32At(inside, entry) <= u32At(inside, entry - kEntryBytes))
            return "its index is out of order";
        if (u32At(inside, entry + 4) >= dataBytes)
            return "an entry points past its end";
    }
    return nullptr;
}

} // namespace

StrokeTable::StrokeTable(QByteArrayView stored)
    : inside_(qUncompress(reinterpret_cast<const uchar*>(stored.data()), stored.size()))
{
    if (const char* why = whyUnusable(inside_)) {
        qCWarning(lcStrokes) << "the stroke table is unusable:" << why;
        inside_.clear();
        return;
    }
    count_ = u32At(inside_, 8);
}

const StrokeTable& StrokeTable::linked()
{
    static const StrokeTable table(
        QByteArrayView(marvisten_stroke_table_begin, marvisten_stroke_table_end - marvisten_stroke_table_begin));
    return table;
}

std::optional<std::uint32_t> StrokeTable::offsetOf(char32_t ch) const
{
    std::size_t low = 0;
    std::size_t high = count_;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const std::uint32_t code = u32At(inside_, kHeaderBytes + middle * kEntryBytes);
        if (code == ch)
            return u32At(inside_, kHeaderBytes + middle * kEntryBytes + 4);
        if (code < ch)
            low = middle + 1;
        else
            high = middle;
    }
    return std::nullopt;
}

std::optional<std::vector<Stroke>> StrokeTable::strokesOf(char32_t ch) const
{
    const std::optional<std::uint32_t> offset = offsetOf(ch);
    if (!offset)
        return std::nullopt;
    const char* data = inside_.constData() + kHeaderBytes + count_ * kEntryBytes;
    NumberReader numbers(data + *offset, inside_.constData() + inside_.size());
    try {
        return readStrokes(numbers);
    } catch (const Damaged&) {
        qCWarning(lcStrokes) << "the stroke table's entry for U+" << Qt::hex << std::uint32_t(ch) << "is damaged";
        return std::nullopt;
    }
}

} // namespace strokes
