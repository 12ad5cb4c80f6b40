#pragma once

// The GDI-like drawing interface of the page engine.
//
// A DeviceContext behaves like a Windows device context: objects (pens,
// brushes, fonts, regions) are created and get a handle, are selected into the
// context, draw, and are deleted by whoever created them. Coordinates are
// logical units; pages are drawn in MM_TEXT, so logical units are device
// pixels of the reference printer. Two devices implement it: EmfRecorder
// writes every call as an EMF record, PainterDevice renders it with QPainter.
// EmfPlayer reads EMF records and drives either of them.
//
// Every operation reports failure the way GDI does (0 handle, false, or the
// documented "error" value) and never throws: the page object ignores results.

#include "platform/ColorRef.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace meta {

// 0 means "no object" and is what failed creations return.
using Handle = std::uint32_t;

// COLORREF: red in the low byte, then green, then blue; high byte 0.
using Color = platform::ColorRef;
using platform::blueOf;
using platform::greenOf;
using platform::redOf;
using platform::rgb;

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Like GDI's RECT: right and bottom are exclusive for filled shapes.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// World transform (XFORM): x' = x*m11 + y*m21 + dx, y' = x*m12 + y*m22 + dy.
struct XForm {
    float m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
    friend bool operator==(const XForm&, const XForm&) = default;
};

// LOGFONTW. Height < 0 asks for the character height, > 0 for the cell
// height, 0 for a default size. Escapement and orientation are tenths of a
// degree, counter-clockwise.
struct LogFont {
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 400;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charSet = 1; // DEFAULT_CHARSET
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    std::u16string faceName; // at most 31 characters are kept
    friend bool operator==(const LogFont&, const LogFont&) = default;
};

// An angle in tenths of a degree (escapement, orientation) within
// (-3600, 3600), the same turn: safe to negate and scale whatever a file or
// a caller holds, INT_MIN included.
constexpr std::int32_t normalisedAngle(std::int32_t tenths)
{
    return tenths % 3600;
}

// An image for stretchImage: width x height pixels, the top row first, each
// pixel 0xffRRGGBB as in QImage's RGB32 (not a COLORREF: red is in the third
// byte; the high byte is ignored).
struct ImagePixels {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::span<const std::uint32_t> pixels;

    bool valid() const { return width > 0 && height > 0 && pixels.size() == std::size_t(width) * std::size_t(height); }
};

// Pen styles (CreatePen).
inline constexpr std::int32_t PS_SOLID = 0;
inline constexpr std::int32_t PS_DASH = 1;
inline constexpr std::int32_t PS_DOT = 2;
inline constexpr std::int32_t PS_DASHDOT = 3;
inline constexpr std::int32_t PS_DASHDOTDOT = 4;
inline constexpr std::int32_t PS_NULL = 5;
inline constexpr std::int32_t PS_INSIDEFRAME = 6;

// Hatch patterns (CreateHatchBrush).
inline constexpr std::int32_t HS_HORIZONTAL = 0;
inline constexpr std::int32_t HS_VERTICAL = 1;
inline constexpr std::int32_t HS_FDIAGONAL = 2; // falling to the right
inline constexpr std::int32_t HS_BDIAGONAL = 3; // rising to the right
inline constexpr std::int32_t HS_CROSS = 4;
inline constexpr std::int32_t HS_DIAGCROSS = 5;

// Mapping modes (SetMapMode).
inline constexpr std::int32_t MM_TEXT = 1;
inline constexpr std::int32_t MM_LOMETRIC = 2;
inline constexpr std::int32_t MM_HIMETRIC = 3;
inline constexpr std::int32_t MM_LOENGLISH = 4;
inline constexpr std::int32_t MM_HIENGLISH = 5;
inline constexpr std::int32_t MM_TWIPS = 6;
inline constexpr std::int32_t MM_ISOTROPIC = 7;
inline constexpr std::int32_t MM_ANISOTROPIC = 8;

constexpr bool validMapMode(std::int64_t mode)
{
    return mode >= MM_TEXT && mode <= MM_ANISOTROPIC;
}

// Background and fill modes.
inline constexpr std::int32_t TRANSPARENT = 1;
inline constexpr std::int32_t OPAQUE = 2;
inline constexpr std::int32_t ALTERNATE = 1;
inline constexpr std::int32_t WINDING = 2;

// Binary raster operations, the mix modes of SetROP2: how the pen or brush
// colour P combines with the destination D.
inline constexpr std::int32_t R2_BLACK = 1;
inline constexpr std::int32_t R2_NOTMERGEPEN = 2; // NOT (D OR P)
inline constexpr std::int32_t R2_MASKNOTPEN = 3;  // D AND NOT P
inline constexpr std::int32_t R2_NOTCOPYPEN = 4;  // NOT P
inline constexpr std::int32_t R2_MASKPENNOT = 5;  // P AND NOT D
inline constexpr std::int32_t R2_NOT = 6;
inline constexpr std::int32_t R2_XORPEN = 7;
inline constexpr std::int32_t R2_NOTMASKPEN = 8; // NOT (D AND P)
inline constexpr std::int32_t R2_MASKPEN = 9;    // D AND P
inline constexpr std::int32_t R2_NOTXORPEN = 10;
inline constexpr std::int32_t R2_NOP = 11;
inline constexpr std::int32_t R2_MERGENOTPEN = 12; // D OR NOT P
inline constexpr std::int32_t R2_COPYPEN = 13;
inline constexpr std::int32_t R2_MERGEPENNOT = 14; // P OR NOT D
inline constexpr std::int32_t R2_MERGEPEN = 15;    // D OR P
inline constexpr std::int32_t R2_WHITE = 16;

constexpr bool validMixMode(std::int64_t rop)
{
    return rop >= R2_BLACK && rop <= R2_WHITE;
}

// Region combination modes (selectClipPath, extSelectClipRgn).
inline constexpr std::int32_t RGN_AND = 1;
inline constexpr std::int32_t RGN_OR = 2;
inline constexpr std::int32_t RGN_XOR = 3;
inline constexpr std::int32_t RGN_DIFF = 4;
inline constexpr std::int32_t RGN_COPY = 5;

// DrawText format flags.
inline constexpr std::uint32_t DT_LEFT = 0x0;
inline constexpr std::uint32_t DT_TOP = 0x0;
inline constexpr std::uint32_t DT_CENTER = 0x1;
inline constexpr std::uint32_t DT_RIGHT = 0x2;
inline constexpr std::uint32_t DT_VCENTER = 0x4;
inline constexpr std::uint32_t DT_BOTTOM = 0x8;
inline constexpr std::uint32_t DT_WORDBREAK = 0x10;
inline constexpr std::uint32_t DT_SINGLELINE = 0x20;
inline constexpr std::uint32_t DT_EXPANDTABS = 0x40;
inline constexpr std::uint32_t DT_NOCLIP = 0x100;
inline constexpr std::uint32_t DT_EXTERNALLEADING = 0x200;
inline constexpr std::uint32_t DT_NOPREFIX = 0x800;

// ExtTextOut options.
inline constexpr std::uint32_t ETO_OPAQUE = 0x2;
inline constexpr std::uint32_t ETO_CLIPPED = 0x4;

// Stock objects: selectable, never deleted. The values are EMF's own stock
// object indexes, so records can name them directly.
inline constexpr Handle STOCK_OBJECT = 0x80000000u;
inline constexpr Handle WHITE_BRUSH = STOCK_OBJECT | 0;
inline constexpr Handle BLACK_BRUSH = STOCK_OBJECT | 4;
inline constexpr Handle NULL_BRUSH = STOCK_OBJECT | 5;
inline constexpr Handle WHITE_PEN = STOCK_OBJECT | 6;
inline constexpr Handle BLACK_PEN = STOCK_OBJECT | 7;
inline constexpr Handle NULL_PEN = STOCK_OBJECT | 8;
inline constexpr Handle SYSTEM_FONT = STOCK_OBJECT | 13;

// Returned by setROP2, setBkMode and the like when the argument is invalid.
inline constexpr std::int32_t MODE_ERROR = 0;
// Returned by the colour setters of a device that cannot draw any more.
inline constexpr Color CLR_INVALID = 0xFFFFFFFF;

class DeviceContext {
public:
    virtual ~DeviceContext() = default;
    DeviceContext() = default;
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // Objects. A new device has BLACK_PEN, WHITE_BRUSH and SYSTEM_FONT
    // selected and no clip region.
    virtual Handle createPen(std::int32_t style, std::int32_t width, Color color) = 0;
    virtual Handle createSolidBrush(Color color) = 0;
    // Returns 0 for a hatch outside HS_HORIZONTAL..HS_DIAGCROSS.
    virtual Handle createHatchBrush(std::int32_t hatch, Color color) = 0;
    virtual Handle createFont(const LogFont& font) = 0;
    virtual Handle createRectRgn(const Rect& box) = 0;
    virtual Handle createEllipticRgn(const Rect& box) = 0;
    virtual Handle createRoundRectRgn(const Rect& box, std::int32_t cornerWidth, std::int32_t cornerHeight) = 0;
    virtual Handle createPolygonRgn(std::span<const Point> points, std::int32_t fillMode) = 0;
    // The union of rects (an empty list gives an empty region).
    virtual Handle createRegion(std::span<const Rect> rects) = 0;

    // Selects a pen, brush or font and returns the one of that kind it
    // replaces (0 when h is not a live pen, brush or font of this device;
    // regions are selected with selectClipRgn instead).
    virtual Handle selectObject(Handle h) = 0;
    // Deletes a created object; false for stock objects and unknown handles.
    // A selected object keeps drawing until something else is selected
    // (GDI's deferred deletion), but its handle is dead at once.
    virtual bool deleteObject(Handle h) = 0;

    // Clip regions are made in logical units and mapped with the world
    // transform in force when they are selected. selectClipRgn(0) removes the
    // clip; the region is copied, so the caller may delete it right after.
    virtual bool selectClipRgn(Handle region) = 0;
    // Combines region with the clip (RGN_AND..RGN_COPY; with no clip the
    // whole surface is the clip). Region 0 is allowed with RGN_COPY only and
    // removes the clip.
    virtual bool extSelectClipRgn(Handle region, std::int32_t mode) = 0;
    // Combines the current path with the clip (RGN_AND..RGN_COPY) and
    // discards the path.
    virtual bool selectClipPath(std::int32_t mode) = 0;

    // Modes; each returns the previous value, or MODE_ERROR. Pages are
    // drawn in MM_TEXT; other mapping modes are kept and recorded but not
    // applied by the devices (the player turns a file's mapping into a
    // world transform).
    virtual std::int32_t setMapMode(std::int32_t mode) = 0;
    virtual std::int32_t setBkMode(std::int32_t mode) = 0;
    virtual std::int32_t setROP2(std::int32_t rop) = 0;
    virtual std::int32_t setPolyFillMode(std::int32_t mode) = 0;
    virtual Color setTextColor(Color color) = 0;
    virtual Color setBkColor(Color color) = 0;
    virtual bool setWorldTransform(const XForm& xform) = 0;

    // saveDC returns the new save level (1, 2, ...) or 0; restoreDC takes a
    // level (> 0) or a count back from the top (< 0), like GDI.
    virtual std::int32_t saveDC() = 0;
    virtual bool restoreDC(std::int32_t level) = 0;

    // Paths: between beginPath and endPath the drawing calls below add
    // figures to the path instead of drawing.
    virtual bool beginPath() = 0;
    virtual bool endPath() = 0;
    virtual bool abortPath() = 0;
    virtual bool closeFigure() = 0;
    virtual bool fillPath() = 0;
    virtual bool strokePath() = 0;
    virtual bool strokeAndFillPath() = 0;

    // Lines and curves, drawn with the selected pen. polyBezier takes a start
    // point followed by three points per cubic segment. lineTo, polylineTo
    // and polyBezierTo start at the current position and move it to their
    // last point; inside a path they continue the current figure (until
    // closeFigure or moveTo), while polyline and polyBezier start a figure
    // of their own.
    virtual bool moveTo(Point p) = 0;
    virtual bool lineTo(Point p) = 0;
    virtual bool polyline(std::span<const Point> points) = 0;
    virtual bool polylineTo(std::span<const Point> points) = 0;
    virtual bool polyBezier(std::span<const Point> points) = 0;
    // Three points per cubic segment, the first starting at the position.
    virtual bool polyBezierTo(std::span<const Point> points) = 0;
    // Arc on the ellipse inscribed in box, counter-clockwise (as seen on the
    // page, y down) from the ray towards start to the ray towards end.
    virtual bool arc(const Rect& box, Point start, Point end) = 0;

    // Closed shapes: outlined with the pen, filled with the brush.
    virtual bool polygon(std::span<const Point> points) = 0;
    virtual bool rectangle(const Rect& box) = 0;
    virtual bool roundRect(const Rect& box, std::int32_t cornerWidth, std::int32_t cornerHeight) = 0;
    virtual bool ellipse(const Rect& box) = 0;
    // The arc as above closed by a straight line between its ends.
    virtual bool chord(const Rect& box, Point start, Point end) = 0;
    // The arc as above closed by the two radii to the centre.
    virtual bool pie(const Rect& box, Point start, Point end) = 0;

    // Text in the selected font and the text colour, with its top-left
    // corner at origin, turned by the font's escapement about origin.
    // advances: distance from each character cell to the next, in logical
    // units; empty means the font's own advances. With ETO_CLIPPED the text
    // is clipped to clip, with ETO_OPAQUE clip is filled with the background
    // colour first (clip is required with either). Fonts are realised with
    // Qt, so text needs a QGuiApplication (the offscreen platform will do).
    virtual bool extTextOut(Point origin, std::u16string_view text, std::uint32_t options, const Rect* clip,
                            std::span<const std::int32_t> advances) = 0;
    bool textOut(Point origin, std::u16string_view text) { return extTextOut(origin, text, 0, nullptr, {}); }

    // DrawText: lays text out in box with the DT_ flags (alignment, word
    // breaks at the right edge, external leading, clipping to box unless
    // DT_NOCLIP). Returns the height of the text drawn, 0 on failure.
    virtual std::int32_t drawText(std::u16string_view text, const Rect& box, std::uint32_t format) = 0;

    // StretchDIBits with SRCCOPY: the whole image copied into dest (logical
    // units), stretched to fit, its pixels unchanged; a dest with its right
    // left of its left (or bottom above top) mirrors it. False for an image
    // that is not valid().
    virtual bool stretchImage(const Rect& dest, const ImagePixels& image) = 0;
};

} // namespace meta
