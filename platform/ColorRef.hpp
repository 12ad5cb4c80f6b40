#pragma once

// Colours as Windows keeps them (COLORREF): 32-bit values with red in the
// low byte, then green, then blue, and a zero high byte. The page engine,
// its files and the grid settings all hold colours this way.

#include <QColor>

#include <cstdint>

namespace platform {

using ColorRef = std::uint32_t;

// rgb(223, 255, 255) == 0xFFFFDF; each component is taken modulo 256.
constexpr ColorRef rgb(int red, int green, int blue)
{
    return ColorRef(red & 0xFF) | ColorRef(green & 0xFF) << 8 | ColorRef(blue & 0xFF) << 16;
}

constexpr std::uint8_t redOf(ColorRef color)
{
    return std::uint8_t(color & 0xFF);
}
constexpr std::uint8_t greenOf(ColorRef color)
{
    return std::uint8_t((color >> 8) & 0xFF);
}
constexpr std::uint8_t blueOf(ColorRef color)
{
    return std::uint8_t((color >> 16) & 0xFF);
}

inline QColor toQColor(ColorRef color)
{
    return QColor(redOf(color), greenOf(color), blueOf(color));
}

inline ColorRef toColorRef(const QColor& color)
{
    return rgb(color.red(), color.green(), color.blue());
}

} // namespace platform
