#pragma once

// Whole numbers in the page engine and its devices.

#include "platform/Rounding.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace meta {

// GDI keeps coordinates within 27 bits. Clamping there keeps every sum of a
// few coordinates inside 32 bits, and Qt's dashing and scan conversion
// bounded, whatever values a file or a caller holds.
inline constexpr std::int32_t kCoordinateLimit = 1 << 27;

using platform::roundEven;

// value clamped to the 32-bit range.
inline std::int32_t saturate(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// A device coordinate computed in 64 bits, clamped to GDI's range.
constexpr std::int32_t clampCoordinate(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, -kCoordinateLimit, kCoordinateLimit));
}

} // namespace meta
