#pragma once

// The strokes of Chinese characters in writing order, as outlines: each
// stroke one closed figure of lines and quadratic and cubic curves.
//
// Coordinates are whole units of the data's box, 1024 a side: x grows to the
// right from 0, y grows upward from -124 to 900 (kBoxTop), so a point lies
// on the page at (x, kBoxTop - y) units from the box's top-left corner.

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace strokes {

inline constexpr std::int32_t kBoxSize = 1024;
inline constexpr std::int32_t kBoxTop = 900;

struct OutlinePoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const OutlinePoint&, const OutlinePoint&) = default;
};

// A piece of a figure from the point before it: a line to its one point, a
// quadratic curve through a control point to its second, or a cubic curve
// through two control points to its third.
struct Segment {
    std::int32_t pointCount = 1;
    std::array<OutlinePoint, 3> points{};

    OutlinePoint end() const { return points[std::size_t(pointCount - 1)]; }
    friend bool operator==(const Segment&, const Segment&) = default;
};

// One stroke: a figure from start through its segments, closed back to start.
struct Stroke {
    OutlinePoint start;
    std::vector<Segment> segments;
    friend bool operator==(const Stroke&, const Stroke&) = default;
};

class StrokeTable {
public:
    // A table from its stored bytes (a qCompress stream). A table that is
    // damaged or of another version holds no character.
    explicit StrokeTable(QByteArrayView stored);

    // The table linked into the program, unpacked at the first call and kept
    // until the program ends; conversion never calls it, so only programs
    // that draw stroke rows pay for it.
    static const StrokeTable& linked();

    std::size_t size() const { return count_; }
    // The strokes of the character with the code point ch, in writing order;
    // none when the table lacks it (or its entry is damaged).
    std::optional<std::vector<Stroke>> strokesOf(char32_t ch) const;

private:
    std::optional<std::uint32_t> offsetOf(char32_t ch) const;

    QByteArray inside_;
    std::size_t count_ = 0;
};

} // namespace strokes
