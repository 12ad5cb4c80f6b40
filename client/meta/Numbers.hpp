#pragma once

// Whole numbers in the page engine.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace meta {

// GDI keeps coordinates within 27 bits; clamping device values there also
// keeps every sum of a few of them inside 32 bits.
inline constexpr double kDeviceLimit = 1 << 27;

// The one rounding: the nearest whole number, halves to the even neighbour
// (2.5 gives 2, 3.5 gives 4, -0.5 gives 0), saturated to 32 bits; NaN
// gives 0.
inline std::int32_t roundEven(double value)
{
    if (std::isnan(value))
        return 0;
    const double rounded = std::nearbyint(value);
    return static_cast<std::int32_t>(std::clamp(rounded, double(std::numeric_limits<std::int32_t>::min()),
        double(std::numeric_limits<std::int32_t>::max())));
}

// value clamped to the 32-bit range.
inline std::int32_t saturate(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// A device coordinate computed in 64 bits, clamped to GDI's range.
inline std::int32_t clampDevice(std::int64_t value)
{
    const auto limit = static_cast<std::int64_t>(kDeviceLimit);
    return static_cast<std::int32_t>(std::clamp(value, -limit, limit));
}

} // namespace meta
