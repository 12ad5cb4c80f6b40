#pragma once

// The one rounding of the program: every computed value that becomes a whole
// number (pixels, twips, font sizes, page coordinates) goes through it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace platform {

// The nearest whole number, halves to the even neighbour (2.5 gives 2, 3.5
// gives 4, -0.5 gives 0), saturated to 32 bits; NaN gives 0.
inline std::int32_t roundEven(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<std::int32_t>(std::clamp(std::nearbyint(value), double(std::numeric_limits<std::int32_t>::min()),
                                                double(std::numeric_limits<std::int32_t>::max())));
}

} // namespace platform
