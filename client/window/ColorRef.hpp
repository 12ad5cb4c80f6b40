#pragma once
// The window's colours are the platform's COLORREF values.

#include "platform/ColorRef.hpp"

namespace client {

using platform::ColorRef;
using platform::rgb;
using platform::toColorRef;
using platform::toQColor;

} // namespace client
