#pragma once

namespace platform {

// What a page file records about the device it was made for: resolution and
// the printable area in pixels and in millimetres.
struct ReferenceDevice {
    int dpiX = 0;
    int dpiY = 0;
    int widthPixels = 0;
    int heightPixels = 0;
    int widthMillimetres = 0;
    int heightMillimetres = 0;
};

} // namespace platform
