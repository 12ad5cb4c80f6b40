/*
 * Builds GDI-style regions as Qt pixel regions, maps them through transforms, converts world
 * transforms, and keeps the handle table and the selection of pen, brush and font. ObjectTable
 * stores created objects by value under handles below the STOCK_OBJECT flag and resolves flagged
 * handles through stockObject into a per-thread cache. Selection::select copies the value of the
 * object it selects, so deleting the object from the table leaves the selection drawing as before.
 */
#include "client/meta/device/GdiObjects.hpp"

#include "client/meta/device/Numbers.hpp"

#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <vector>

namespace meta {

namespace {

// Widths and heights stay within int for any coordinates a file holds.
QRect normalised(const Rect& box)
{
    // Each coordinate is clamped to ±2^27 so that r - l stays within int. Sorting the corners
    // turns (10,5)-(2,1) into x 2..10; QRect(l, t, w, h) covers l..l+w-1, which leaves out the
    // right and bottom edges.
    const int l = clampCoordinate(std::min(box.left, box.right));
    const int r = clampCoordinate(std::max(box.left, box.right));
    const int t = clampCoordinate(std::min(box.top, box.bottom));
    const int b = clampCoordinate(std::max(box.top, box.bottom));
    return QRect(l, t, r - l, b - t);
}

// Each fill polygon is rounded to integer points and united under the path's own fill rule.
QRegion regionOf(const QPainterPath& path)
{
    QRegion region;
    for (const QPolygonF& polygon : path.toFillPolygons())
        region = region.united(QRegion(polygon.toPolygon(), path.fillRule()));
    return region;
}

// Pairwise, so that many rectangles (region records list thousands) are
// merged in n log n steps rather than n squared.
QRegion uniteAll(std::span<const QRect> rects)
{
    // The recursion halves the span each time, so its depth is about log2 of the count.
    if (rects.empty())
        return {};
    if (rects.size() == 1)
        return QRegion(rects[0]);
    const std::size_t half = rects.size() / 2;
    return uniteAll(rects.first(half)).united(uniteAll(rects.subspan(half)));
}

} // namespace

RegionSpec rectRegion(const Rect& box)
{
    const QRect r = normalised(box);
    return RegionSpec{QRegion(r)};
}

RegionSpec ellipticRegion(const Rect& box)
{
    const QRect r = normalised(box);
    return RegionSpec{QRegion(r, QRegion::Ellipse)};
}

RegionSpec roundRectRegion(const Rect& box, std::int32_t cornerWidth, std::int32_t cornerHeight)
{
    const QRect r = normalised(box);
    // Each radius is half the corner size, capped at half the box: a corner width of 30 in a box
    // 20 wide gives rx 10.
    const qreal rx = std::min<qreal>(std::abs(qreal(cornerWidth)) / 2, r.width() / 2.0);
    const qreal ry = std::min<qreal>(std::abs(qreal(cornerHeight)) / 2, r.height() / 2.0);
    QPainterPath outline;
    outline.addRoundedRect(r, rx, ry);
    return RegionSpec{regionOf(outline)};
}

RegionSpec polygonRegion(std::span<const Point> points, std::int32_t fillMode)
{
    QPolygon polygon;
    polygon.reserve(qsizetype(points.size()));
    for (const Point& p : points)
        polygon << QPoint(clampCoordinate(p.x), clampCoordinate(p.y));
    // Any mode but WINDING fills odd-even.
    return RegionSpec{QRegion(polygon, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill)};
}

RegionSpec rectsRegion(std::span<const Rect> rects)
{
    std::vector<QRect> boxes;
    boxes.reserve(rects.size());
    for (const Rect& box : rects)
        boxes.push_back(normalised(box));
    return RegionSpec{uniteAll(boxes)};
}

// QRect's right() and bottom() are inclusive, so the box adds 1 to reach the far pixel edge: a 4×4
// rect at the origin becomes 0..4. Under scale and translation each rect maps to a rect, clipped
// to limit and widened to whole pixels; under rotation or shear it maps to a polygon that is
// clipped to limit, rasterised through regionOf and united in.
QRegion mapRegion(const QRegion& region, const QTransform& transform, const QRect& limit)
{
    const QRectF bounds(limit);
    std::vector<QRect> pieces;
    QRegion turned;
    // QTransform's types are ordered by complexity, so at most TxScale means no rotation, shear or
    // projection.
    const bool axisAligned = transform.type() <= QTransform::TxScale;
    for (const QRect& r : region) {
        const QRectF box(QPointF(r.left(), r.top()), QPointF(double(r.right()) + 1, double(r.bottom()) + 1));
        if (axisAligned) {
            const QRectF mapped = transform.mapRect(box).intersected(bounds);
            if (!mapped.isEmpty())
                pieces.push_back(mapped.toAlignedRect());
        } else {
            QPainterPath clipped;
            clipped.addPolygon(transform.map(QPolygonF(box)).intersected(QPolygonF(bounds)));
            turned = turned.united(regionOf(clipped));
        }
    }
    return uniteAll(pieces).united(turned);
}

QTransform toQTransform(const XForm& x)
{
    return QTransform(x.m11, x.m12, x.m21, x.m22, x.dx, x.dy);
}

XForm toXForm(const QTransform& t)
{
    // Narrowing to float can lose precision that QTransform's doubles held.
    return XForm{float(t.m11()), float(t.m12()), float(t.m21()), float(t.m22()), float(t.dx()), float(t.dy())};
}

bool isFinite(const XForm& x)
{
    return std::isfinite(x.m11) && std::isfinite(x.m12) && std::isfinite(x.m21) && std::isfinite(x.m22) &&
           std::isfinite(x.dx) && std::isfinite(x.dy);
}

// Height 16 and weight 700; every other field keeps LogFont's defaults.
LogFont Selection::systemFont()
{
    LogFont font;
    font.height = 16;
    font.weight = 700;
    return font;
}

std::optional<GdiObject> stockObject(Handle h)
{
    // Stock handles carry the flag and index the stock objects in the low bits; indexes not
    // listed, such as 9 or 15, give no object.
    if (!(h & STOCK_OBJECT))
        return std::nullopt;
    switch (h & ~STOCK_OBJECT) {
    case 0:
        return BrushSpec{BS_SOLID, 0, rgb(255, 255, 255)}; // WHITE_BRUSH
    case 1:
        return BrushSpec{BS_SOLID, 0, rgb(192, 192, 192)}; // LTGRAY_BRUSH
    case 2:
        return BrushSpec{BS_SOLID, 0, rgb(128, 128, 128)}; // GRAY_BRUSH
    case 3:
        return BrushSpec{BS_SOLID, 0, rgb(64, 64, 64)}; // DKGRAY_BRUSH
    case 4:
        return BrushSpec{BS_SOLID, 0, rgb(0, 0, 0)}; // BLACK_BRUSH
    case 5:
        return BrushSpec{BS_NULL, 0, 0}; // NULL_BRUSH
    case 6:
        return PenSpec{PS_SOLID, 1, rgb(255, 255, 255)}; // WHITE_PEN
    case 7:
        return PenSpec{PS_SOLID, 1, 0}; // BLACK_PEN
    case 8:
        return PenSpec{PS_NULL, 1, 0}; // NULL_PEN
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 16:
    case 17:
        return Selection::systemFont(); // the stock fonts
    case 18:
        return BrushSpec{BS_SOLID, 0, rgb(255, 255, 255)}; // DC_BRUSH
    case 19:
        return PenSpec{PS_SOLID, 1, 0}; // DC_PEN
    default:
        return std::nullopt;
    }
}

// Skips handles in use, 0 (the value the create functions return on refusal) and flagged values;
// masking clears the flag so the counter wraps back instead of reaching a stock handle.
Handle ObjectTable::add(GdiObject object)
{
    // Handles stay below the stock flag; wrapping around would take four
    // billion creations without deletions in between.
    while (objects_.count(next_) || next_ == 0 || (next_ & STOCK_OBJECT))
        next_ = (next_ + 1) & ~STOCK_OBJECT;
    const Handle h = next_++;
    objects_.emplace(h, std::move(object));
    return h;
}

Handle ObjectTable::createPen(std::int32_t style, std::int32_t width, Color color)
{
    if (style < PS_SOLID || style > PS_INSIDEFRAME)
        return 0;
    // A negative width becomes 0, and only the low 24 bits of the color are kept.
    return add(PenSpec{style, std::max(0, width), color & 0xFFFFFF});
}

Handle ObjectTable::createSolidBrush(Color color)
{
    return add(BrushSpec{BS_SOLID, 0, color & 0xFFFFFF});
}

Handle ObjectTable::createHatchBrush(std::int32_t hatch, Color color)
{
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return 0;
    return add(BrushSpec{BS_HATCHED, hatch, color & 0xFFFFFF});
}

Handle ObjectTable::createPolygonRgn(std::span<const Point> points, std::int32_t fillMode)
{
    if (points.size() < 3 || (fillMode != ALTERNATE && fillMode != WINDING))
        return 0;
    return add(polygonRegion(points, fillMode));
}

const GdiObject* ObjectTable::find(Handle h) const
{
    if (h & STOCK_OBJECT) {
        // Each stock object is built once per thread on first lookup; the pointer returned stays
        // valid because unordered_map never moves its elements.
        thread_local std::unordered_map<Handle, GdiObject> stock;
        auto it = stock.find(h);
        if (it == stock.end()) {
            auto object = stockObject(h);
            if (!object)
                return nullptr;
            it = stock.emplace(h, std::move(*object)).first;
        }
        return &it->second;
    }
    auto it = objects_.find(h);
    return it == objects_.end() ? nullptr : &it->second;
}

const RegionSpec* ObjectTable::findRegion(Handle h) const
{
    const GdiObject* object = find(h);
    return object ? std::get_if<RegionSpec>(object) : nullptr;
}

bool ObjectTable::remove(Handle h)
{
    // Stock objects cannot be deleted.
    if (h & STOCK_OBJECT)
        return false;
    return objects_.erase(h) > 0;
}

// A region handle is found but matches no branch, so the selection is unchanged and 0 is returned.
Handle Selection::select(Handle h, const ObjectTable& table)
{
    const GdiObject* object = table.find(h);
    if (!object)
        return 0;
    Handle previous = 0;
    if (const auto* pen = std::get_if<PenSpec>(object)) {
        previous = std::exchange(this->pen, h);
        penValue = *pen;
    } else if (const auto* brush = std::get_if<BrushSpec>(object)) {
        previous = std::exchange(this->brush, h);
        brushValue = *brush;
    } else if (const auto* font = std::get_if<LogFont>(object)) {
        previous = std::exchange(this->font, h);
        fontValue = *font;
    }
    return previous;
}

} // namespace meta
