#pragma once
// Places and sizes of the windows are kept in twips (1/1440 inch) and shown at
// 15 twips a pixel.

#include <QRect>

#include <cmath>

namespace platform {

// px(240) == 16.
inline int px(double twips)
{
    return int(std::lround(twips / 15.0));
}

inline QRect twipsRect(double left, double top, double width, double height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

} // namespace platform
