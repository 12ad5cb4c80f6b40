#pragma once

// DrawText's line layout, shared by the devices so that text laid into a
// rectangle is recorded and rendered line for line alike.
//
// Example: "ab cd" in a box just wide enough for "ab" with DT_WORDBREAK gives
// two lines, "ab" at the box's top-left and "cd" one line height below.

#include "client/meta/device/DeviceContext.hpp"
#include "client/meta/device/GdiFont.hpp"

#include <string>
#include <vector>

namespace meta {

struct TextLine {
    std::u16string text;                // as drawn: prefixes and break spaces removed
    Point origin;                       // top-left of the line's character cells
    std::vector<std::int32_t> advances; // one per code unit of text
};

struct TextLayout {
    std::vector<TextLine> lines;
    std::int32_t lineHeight = 0;
    std::int32_t height = 0; // of all lines together
};

// Lays text out in box with the DT_ flags: line breaks at CR LF, CR or LF
// (unless DT_SINGLELINE), breaks between words and around CJK characters at
// the box's right edge (DT_WORDBREAK), a word wider than the box kept whole,
// line spacing of the font's height plus its external leading
// (DT_EXTERNALLEADING), horizontal alignment (DT_CENTER, DT_RIGHT), vertical
// alignment of a single line (DT_VCENTER, DT_BOTTOM), tab stops every eight
// average character widths (DT_EXPANDTABS) and "&" prefixes (unless
// DT_NOPREFIX: "&&" stands for "&", a lone "&" is dropped).
TextLayout layoutText(const GdiFont& font, std::u16string_view text, const Rect& box, std::uint32_t format);

// Text alignment of metafiles (SetTextAlign). The devices draw text from
// its top-left corner; a file may anchor it at its baseline or bottom, right
// end or centre, or at the current position.
inline constexpr std::uint32_t TA_UPDATECP = 0x01;
inline constexpr std::uint32_t TA_RIGHT = 0x02;
inline constexpr std::uint32_t TA_CENTER = 0x06;
inline constexpr std::uint32_t TA_BOTTOM = 0x08;
inline constexpr std::uint32_t TA_BASELINE = 0x18;

struct AlignedText {
    Point origin;   // top-left corner to draw the text from
    Point position; // the current position after drawing
};

// Where text anchored by align at reference (or, with TA_UPDATECP, at
// position) starts, along the font's escapement; advances as for
// extTextOut (empty: the font's own).
AlignedText alignText(std::uint32_t align, Point reference, Point position, const LogFont& font,
                      std::u16string_view text, std::span<const std::int32_t> advances);

// DrawText on any device: lays text out with font and draws each line with
// extTextOut, clipped to box unless DT_NOCLIP. Lines wholly outside a
// clipping box are left out. Returns the height of the laid-out text, 0 when
// the font cannot be realised or a line fails to draw.
std::int32_t drawLaidOutText(DeviceContext& dc, const LogFont& font, std::u16string_view text, const Rect& box,
                             std::uint32_t format);

} // namespace meta
