#pragma once
// Colours as the page engine and the grid settings keep them: 32-bit values with
// red in the low byte, then green, then blue, and a zero high byte.

#include <QColor>

#include <cstdint>

namespace client {

using ColorRef = std::uint32_t;

/// rgb(223, 255, 255) == 0xFFFFDF.
constexpr ColorRef rgb(int red, int green, int blue)
{
    return ColorRef(red & 0xFF) | ColorRef(green & 0xFF) << 8 | ColorRef(blue & 0xFF) << 16;
}

inline QColor toQColor(ColorRef color)
{
    return QColor(int(color & 0xFF), int(color >> 8 & 0xFF), int(color >> 16 & 0xFF));
}

inline ColorRef toColorRef(const QColor& color)
{
    return rgb(color.red(), color.green(), color.blue());
}

}  // namespace client
