#pragma once

// What both devices keep alike: the modes of a device context with GDI's
// checks of their values, the bracket of a path, and what extTextOut checks
// and measures before it draws. The objects and the selection are in
// GdiObjects.hpp.

#include "client/meta/device/DeviceContext.hpp"
#include "client/meta/device/GdiFont.hpp"

#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace meta {

// The modes of a device context, as a new one has them.
struct DcModes {
    std::int32_t mapMode = MM_TEXT;
    std::int32_t bkMode = OPAQUE;
    std::int32_t rop2 = R2_COPYPEN;
    std::int32_t polyFillMode = ALTERNATE;
    Color textColor = 0;
    Color bkColor = rgb(255, 255, 255);
    XForm xform;

    bool operator==(const DcModes&) const = default;

    // Each returns the value it replaced, or MODE_ERROR and changes nothing
    // when GDI refuses the value.
    std::int32_t setMapMode(std::int32_t mode);
    std::int32_t setBkMode(std::int32_t mode);
    std::int32_t setROP2(std::int32_t rop);
    std::int32_t setPolyFillMode(std::int32_t mode);
    // Colours keep their low 24 bits; each returns the colour it replaced.
    Color setTextColor(Color color);
    Color setBkColor(Color color);
};

// The bracket of a path: beginPath opens it, endPath closes it and leaves
// the path ready, and the first fill, stroke or clip that uses the path
// takes it.
struct PathBracket {
    bool open = false;  // between beginPath and endPath
    bool ready = false; // a closed path waits to be used

    void begin()
    {
        open = true;
        ready = false;
    }
    // False when no path was open.
    bool end()
    {
        if (!open)
            return false;
        open = false;
        ready = true;
        return true;
    }
    void abort()
    {
        open = false;
        ready = false;
    }
    // False when no closed path waits.
    bool take()
    {
        if (!ready)
            return false;
        ready = false;
        return true;
    }
};

// What extTextOut draws with: the selected font, realised, and the advance
// of every code unit (the given ones, the font's own past them).
struct TextRun {
    enum Outcome {
        Fails,   // a clip box is asked for but missing, or the font cannot be realised
        Nothing, // an empty text without an opaque box: done, nothing drawn
        Draws,
    };
    Outcome outcome = Fails;
    std::shared_ptr<const GdiFont> font;
    std::vector<std::int32_t> advances;
};

// The checks and measures both devices make before extTextOut draws.
TextRun prepareTextOut(const LogFont& font, std::u16string_view text, std::uint32_t options, const Rect* clip,
                       std::span<const std::int32_t> advances);

} // namespace meta
