#pragma once

// The objects a device context hands out handles for, and the selection of
// one pen, one brush and one font. Both devices keep their objects by value,
// so a selected object keeps drawing after it was deleted (GDI's deferred
// deletion) and a saved state never dangles.

#include "client/meta/device/DeviceContext.hpp"

#include <QRegion>
#include <QTransform>

#include <optional>
#include <span>
#include <unordered_map>
#include <variant>

namespace meta {

// LOGBRUSH styles.
inline constexpr std::int32_t BS_SOLID = 0;
inline constexpr std::int32_t BS_NULL = 1;
inline constexpr std::int32_t BS_HATCHED = 2;

struct PenSpec {
    std::int32_t style = PS_SOLID;
    std::int32_t width = 1;
    Color color = 0;
    bool operator==(const PenSpec&) const = default;
};

struct BrushSpec {
    std::int32_t style = BS_SOLID;
    std::int32_t hatch = 0;
    Color color = rgb(255, 255, 255);
    bool operator==(const BrushSpec&) const = default;
};

// A region: the pixels it covers when logical units are device pixels, as
// GDI keeps regions and EMF region records list them.
struct RegionSpec {
    QRegion pixels;
};

// Regions as GDI makes them: right and bottom edges excluded, corners given
// in any order.
RegionSpec rectRegion(const Rect& box);
RegionSpec ellipticRegion(const Rect& box);
RegionSpec roundRectRegion(const Rect& box, std::int32_t cornerWidth, std::int32_t cornerHeight);
RegionSpec polygonRegion(std::span<const Point> points, std::int32_t fillMode);
RegionSpec rectsRegion(std::span<const Rect> rects);

// region mapped by transform, keeping only what falls inside limit (so that
// no transform a file holds can make coordinates overflow or a region grow
// without bound).
QRegion mapRegion(const QRegion& region, const QTransform& transform, const QRect& limit);

// The world transform as Qt keeps it, and back.
QTransform toQTransform(const XForm& xform);
XForm toXForm(const QTransform& transform);
bool isFinite(const XForm& xform);

using GdiObject = std::variant<PenSpec, BrushSpec, LogFont, RegionSpec>;

// The stock object behind a STOCK_OBJECT handle, if there is one.
std::optional<GdiObject> stockObject(Handle h);

// The objects of one device by handle. The create functions make objects
// as GDI does and return 0 where GDI refuses: a pen style outside
// PS_SOLID..PS_INSIDEFRAME, a hatch outside HS_HORIZONTAL..HS_DIAGCROSS, a
// polygon region of fewer than three points or with an unknown fill mode.
class ObjectTable {
public:
    Handle add(GdiObject object);
    Handle createPen(std::int32_t style, std::int32_t width, Color color);
    Handle createSolidBrush(Color color);
    Handle createHatchBrush(std::int32_t hatch, Color color);
    Handle createPolygonRgn(std::span<const Point> points, std::int32_t fillMode);
    // Created or stock object; null for unknown handles.
    const GdiObject* find(Handle h) const;
    // The region behind h; null when h is no region.
    const RegionSpec* findRegion(Handle h) const;
    // False for stock objects and unknown handles.
    bool remove(Handle h);
    std::size_t size() const { return objects_.size(); }

private:
    std::unordered_map<Handle, GdiObject> objects_;
    Handle next_ = 1;
};

// The pen, brush and font selected into a device context.
struct Selection {
    Handle pen = BLACK_PEN;
    Handle brush = WHITE_BRUSH;
    Handle font = SYSTEM_FONT;
    PenSpec penValue{PS_SOLID, 1, 0};
    BrushSpec brushValue{BS_SOLID, 0, rgb(255, 255, 255)};
    LogFont fontValue = systemFont();

    // Selects h when it is a pen, brush or font of table (or a stock one)
    // and returns the handle it replaced; 0 otherwise.
    Handle select(Handle h, const ObjectTable& table);

    static LogFont systemFont();
};

} // namespace meta
