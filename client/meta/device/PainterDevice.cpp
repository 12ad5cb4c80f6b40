#include "client/meta/device/PainterDevice.hpp"

#include "client/meta/device/DeviceState.hpp"
#include "client/meta/device/GdiFont.hpp"
#include "client/meta/device/GdiObjects.hpp"
#include "client/meta/device/TextLayout.hpp"

#include <QGlyphRun>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>

#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace meta {

namespace {

using platform::toQColor;

struct DcState {
    Selection selection;
    DcModes modes;
    std::optional<QPainterPath> clip; // in the coordinates the device was made with
    Point position;
};

// GDI's hatch patterns, one byte a row, the high bit leftmost.
constexpr std::array<std::array<std::uint8_t, 8>, 6> kHatchRows{{
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00}, // HS_HORIZONTAL
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}, // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // HS_BDIAGONAL
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08}, // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // HS_DIAGCROSS
}};

QPointF toQPoint(Point p)
{
    return QPointF(p.x, p.y);
}

QPolygonF toQPolygon(std::span<const Point> points)
{
    QPolygonF polygon;
    polygon.reserve(qsizetype(points.size()));
    for (const Point& p : points)
        polygon << toQPoint(p);
    return polygon;
}

// The rectangle a GDI shape occupies: right and bottom edges excluded.
QRectF shapeRect(const Rect& box)
{
    const double l = std::min(box.left, box.right), r = std::max(box.left, box.right);
    const double t = std::min(box.top, box.bottom), b = std::max(box.top, box.bottom);
    return QRectF(l, t, std::max(0.0, r - l - 1), std::max(0.0, b - t - 1));
}

// The angle, in degrees counter-clockwise as QPainterPath counts them, at
// which the ray from the centre of r towards p meets the ellipse in r.
double angleTowards(const QRectF& r, Point p)
{
    const double dx = p.x - r.center().x();
    const double dy = r.center().y() - p.y;
    const double rx = r.width() / 2, ry = r.height() / 2;
    const double a = (rx > 0 && ry > 0) ? std::atan2(dy / ry, dx / rx) : std::atan2(dy, dx);
    return a * 180.0 / std::numbers::pi;
}

// Start angle and sweep of a GDI arc from start to end, counter-clockwise;
// equal rays give the whole ellipse.
std::pair<double, double> arcAngles(const QRectF& r, Point start, Point end)
{
    const double a0 = angleTowards(r, start);
    double sweep = angleTowards(r, end) - a0;
    while (sweep <= 1e-9)
        sweep += 360;
    while (sweep > 360)
        sweep -= 360;
    return {a0, sweep};
}

std::optional<QPainter::CompositionMode> rasterOpFor(std::int32_t rop)
{
    switch (rop) {
    case R2_NOTMERGEPEN:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_MASKNOTPEN:
        return QPainter::RasterOp_NotSourceAndDestination;
    case R2_NOTCOPYPEN:
        return QPainter::RasterOp_NotSource;
    case R2_MASKPENNOT:
        return QPainter::RasterOp_SourceAndNotDestination;
    case R2_NOT:
        return QPainter::RasterOp_NotDestination;
    case R2_XORPEN:
        return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTMASKPEN:
        return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_MASKPEN:
        return QPainter::RasterOp_SourceAndDestination;
    case R2_NOTXORPEN:
        return QPainter::RasterOp_NotSourceXorDestination;
    case R2_MERGENOTPEN:
        return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MERGEPENNOT:
        return QPainter::RasterOp_SourceOrNotDestination;
    case R2_MERGEPEN:
        return QPainter::RasterOp_SourceOrDestination;
    default:
        return std::nullopt;
    }
}

enum class TextScale { Invisible, Glyphs, Outlines };

// How text of em size em shows under transform: too small to see, as
// cached glyph images, or, when huge or stretched far out of shape (where
// glyph images fail or would be enormous), as filled outlines.
TextScale textScale(const QTransform& transform, double em)
{
    const double sx = std::hypot(transform.m11(), transform.m12());
    const double sy = std::hypot(transform.m21(), transform.m22());
    const double small = em * std::min(sx, sy), large = em * std::max(sx, sy);
    if (!std::isfinite(large) || small < 0.5)
        return TextScale::Invisible;
    if (large > 512 || large > 8 * small)
        return TextScale::Outlines;
    return TextScale::Glyphs;
}

// Appends cubic segments of three points each to path.
void addCubics(QPainterPath& path, std::span<const Point> points)
{
    for (std::size_t i = 0; i + 2 < points.size(); i += 3)
        path.cubicTo(toQPoint(points[i]), toQPoint(points[i + 1]), toQPoint(points[i + 2]));
}

// Underline and strike-out run the whole advance of the text, in the
// font's own line thickness.
QPainterPath decorations(const GdiFont& font, const LogFont& logFont, double width)
{
    const QRawFont& raw = font.rawFont();
    const double thickness = std::max(1.0, raw.lineThickness());
    QPainterPath lines;
    if (logFont.underline)
        lines.addRect(QRectF(0, font.ascent() + raw.underlinePosition(), width, thickness));
    if (logFont.strikeOut)
        lines.addRect(QRectF(0, font.ascent() - raw.xHeight() / 2, width, thickness));
    return lines;
}

void drawDecorations(QPainter& painter, const GdiFont& font, const LogFont& logFont, double width, const QColor& color)
{
    if (logFont.underline || logFont.strikeOut)
        painter.fillPath(decorations(font, logFont, width), color);
}

void drawOutlines(QPainter& painter, const GdiFont& font, const LogFont& logFont,
                  const std::vector<PlacedGlyphs>& placed, double width, const QColor& color)
{
    QPainterPath outlines = decorations(font, logFont, width);
    for (const PlacedGlyphs& group : placed) {
        for (std::size_t i = 0; i < group.glyphs.size(); ++i)
            outlines.addPath(
                group.font.pathForGlyph(group.glyphs[i]).translated(group.positions[i] + QPointF(0, font.ascent())));
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(outlines, color);
}

} // namespace

struct PainterDevice::State {
    QPainter& painter;
    QTransform base;
    std::optional<QPainterPath> outerClip;
    bool rasterOps = false;
    ObjectTable objects;
    DcState dc;
    std::vector<DcState> saved;
    QPainterPath path;
    PathBracket bracket;
    bool figureOpen = false; // lineTo and the -To calls continue it

    // Inside a path: the figure the current position continues, begun there
    // when none is open (after beginPath, moveTo, closeFigure or a shape).
    void continueFigure()
    {
        if (!figureOpen) {
            path.moveTo(toQPoint(dc.position));
            figureOpen = true;
        }
    }

    explicit State(QPainter& p)
        : painter(p)
    {
        painter.save();
        base = painter.worldTransform();
        if (painter.hasClipping())
            outerClip = painter.clipPath();
        rasterOps = painter.paintEngine() && painter.paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
    }

    ~State() { painter.restore(); }

    void applyTransform() { painter.setWorldTransform(toQTransform(dc.modes.xform) * base); }

    void applyClip()
    {
        painter.setWorldTransform(base);
        if (dc.clip) {
            painter.setClipPath(*dc.clip);
            if (outerClip)
                painter.setClipPath(*outerClip, Qt::IntersectClip);
        } else if (outerClip) {
            painter.setClipPath(*outerClip);
        } else {
            painter.setClipping(false);
        }
        applyTransform();
    }

    QPainterPath everything() const
    {
        QPainterPath all;
        const QPaintDevice* device = painter.device();
        const QRectF surface = device ? QRectF(0, 0, device->width(), device->height()) : QRectF(-1e6, -1e6, 2e6, 2e6);
        all.addRect(base.inverted().mapRect(surface).adjusted(-1, -1, 1, 1));
        return all;
    }

    bool combineClip(const QPainterPath& area, std::int32_t mode)
    {
        const QPainterPath add = toQTransform(dc.modes.xform).map(area);
        const QPainterPath current = dc.clip ? *dc.clip : everything();
        switch (mode) {
        case RGN_AND:
            dc.clip = current.intersected(add);
            break;
        case RGN_OR:
            dc.clip = current.united(add);
            break;
        case RGN_XOR:
            dc.clip = current.united(add).subtracted(current.intersected(add));
            break;
        case RGN_DIFF:
            dc.clip = current.subtracted(add);
            break;
        case RGN_COPY:
            dc.clip = add;
            break;
        default:
            return false;
        }
        applyClip();
        return true;
    }

    Qt::FillRule fillRule() const { return dc.modes.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill; }

    QColor penColor(Color c) const
    {
        if (dc.modes.rop2 == R2_BLACK)
            return Qt::black;
        if (dc.modes.rop2 == R2_WHITE)
            return Qt::white;
        return toQColor(c);
    }

    QPen pen() const
    {
        const PenSpec& spec = dc.selection.penValue;
        if (spec.style == PS_NULL)
            return Qt::NoPen;
        const QColor color = penColor(spec.color);
        if (spec.width > 1) {
            // CreatePen draws wide pens solid, with round ends and joins.
            QPen wide(color, spec.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            return wide;
        }
        QPen thin(color, 0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        thin.setCosmetic(true);
        switch (spec.style) {
        case PS_DASH:
            thin.setDashPattern({18, 6});
            break;
        case PS_DOT:
            thin.setDashPattern({3, 3});
            break;
        case PS_DASHDOT:
            thin.setDashPattern({9, 6, 3, 6});
            break;
        case PS_DASHDOTDOT:
            thin.setDashPattern({9, 3, 3, 3, 3, 3});
            break;
        default:
            break;
        }
        return thin;
    }

    QBrush brush() const
    {
        const BrushSpec& spec = dc.selection.brushValue;
        if (spec.style == BS_NULL)
            return Qt::NoBrush;
        const QColor color = penColor(spec.color);
        if (spec.style != BS_HATCHED || spec.hatch < 0 || spec.hatch >= int(kHatchRows.size()))
            return QBrush(color);
        QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
        const QRgb gap = dc.modes.bkMode == OPAQUE ? toQColor(dc.modes.bkColor).rgba() : qRgba(0, 0, 0, 0);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x)
                tile.setPixel(x, y,
                              (kHatchRows[std::size_t(spec.hatch)][std::size_t(y)] & (0x80 >> x)) ? color.rgba() : gap);
        }
        QBrush hatch(tile);
        // The pattern stays on the device's pixel grid, whatever the scale.
        hatch.setTransform(painter.combinedTransform().inverted());
        return hatch;
    }

    bool isWhiteSolidBrush() const
    {
        const BrushSpec& spec = dc.selection.brushValue;
        return spec.style == BS_SOLID && (spec.color & 0xFFFFFF) == 0xFFFFFF;
    }

    // Draws with the selected pen and/or brush in the current mix mode.
    template <typename Draw> bool paint(bool withPen, bool withBrush, Draw&& draw)
    {
        if (dc.modes.rop2 == R2_NOP)
            return true;
        QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
        if (const auto op = rasterOpFor(dc.modes.rop2)) {
            if (rasterOps)
                mode = *op;
            else if (dc.modes.rop2 == R2_MASKPEN && isWhiteSolidBrush())
                withBrush = false;
        }
        painter.setCompositionMode(mode);
        painter.setBackgroundMode(dc.modes.bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
        painter.setBackground(toQColor(dc.modes.bkColor));
        painter.setPen(withPen ? pen() : QPen(Qt::NoPen));
        painter.setBrush(withBrush ? brush() : QBrush(Qt::NoBrush));
        draw();
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        return true;
    }

    // The rectangle of a closed shape; PS_INSIDEFRAME keeps a wide pen
    // inside the box.
    QRectF closedShapeRect(const Rect& box) const
    {
        const PenSpec& pen = dc.selection.penValue;
        if (pen.style != PS_INSIDEFRAME || pen.width <= 1)
            return shapeRect(box);
        // The pen's outer edge runs along the box's edges.
        const double l = std::min(box.left, box.right), r = std::max(box.left, box.right);
        const double t = std::min(box.top, box.bottom), b = std::max(box.top, box.bottom);
        const double half = pen.width / 2.0;
        const double w = std::max(0.0, r - l - pen.width), h = std::max(0.0, b - t - pen.width);
        return QRectF(l + std::min(half, (r - l) / 2), t + std::min(half, (b - t) / 2), w, h);
    }

    bool closedPath(const QPainterPath& shape)
    {
        if (bracket.open) {
            path.addPath(shape);
            figureOpen = false;
            return true;
        }
        return paint(true, true, [&] {
            QPainterPath filled = shape;
            filled.setFillRule(fillRule());
            painter.drawPath(filled);
        });
    }

    bool usePath(bool stroke, bool fill)
    {
        if (!bracket.take())
            return false;
        QPainterPath used = path;
        used.setFillRule(fillRule());
        path = QPainterPath();
        return paint(stroke, fill, [&] { painter.drawPath(used); });
    }

    bool arcShape(const Rect& box, Point start, Point end, int closing)
    {
        const QRectF r = closedShapeRect(box);
        const auto [a0, sweep] = arcAngles(r, start, end);
        QPainterPath shape;
        if (closing == 2) {
            shape.moveTo(r.center());
            shape.arcTo(r, a0, sweep);
            shape.closeSubpath();
        } else {
            shape.arcMoveTo(r, a0);
            shape.arcTo(r, a0, sweep);
            if (closing == 1)
                shape.closeSubpath();
        }
        if (closing == 0) {
            if (bracket.open) {
                path.addPath(shape);
                figureOpen = false;
                return true;
            }
            return paint(true, false, [&] { painter.drawPath(shape); });
        }
        return closedPath(shape);
    }
};

PainterDevice::PainterDevice(QPainter& painter)
    : d(std::make_unique<State>(painter))
{
    d->applyTransform();
}

PainterDevice::~PainterDevice() = default;

// ---- objects ------------------------------------------------------------------

Handle PainterDevice::createPen(std::int32_t style, std::int32_t width, Color color)
{
    return d->objects.createPen(style, width, color);
}

Handle PainterDevice::createSolidBrush(Color color)
{
    return d->objects.createSolidBrush(color);
}

Handle PainterDevice::createHatchBrush(std::int32_t hatch, Color color)
{
    return d->objects.createHatchBrush(hatch, color);
}

Handle PainterDevice::createFont(const LogFont& font)
{
    return d->objects.add(font);
}

Handle PainterDevice::createRectRgn(const Rect& box)
{
    return d->objects.add(rectRegion(box));
}

Handle PainterDevice::createEllipticRgn(const Rect& box)
{
    return d->objects.add(ellipticRegion(box));
}

Handle PainterDevice::createRoundRectRgn(const Rect& box, std::int32_t cornerWidth, std::int32_t cornerHeight)
{
    return d->objects.add(roundRectRegion(box, cornerWidth, cornerHeight));
}

Handle PainterDevice::createPolygonRgn(std::span<const Point> points, std::int32_t fillMode)
{
    return d->objects.createPolygonRgn(points, fillMode);
}

Handle PainterDevice::createRegion(std::span<const Rect> rects)
{
    return d->objects.add(rectsRegion(rects));
}

Handle PainterDevice::selectObject(Handle h)
{
    return d->dc.selection.select(h, d->objects);
}

bool PainterDevice::deleteObject(Handle h)
{
    return d->objects.remove(h);
}

// ---- clipping -------------------------------------------------------------------

bool PainterDevice::selectClipRgn(Handle region)
{
    return extSelectClipRgn(region, RGN_COPY);
}

bool PainterDevice::extSelectClipRgn(Handle region, std::int32_t mode)
{
    if (mode < RGN_AND || mode > RGN_COPY)
        return false;
    if (region == 0) {
        if (mode != RGN_COPY)
            return false;
        d->dc.clip.reset();
        d->applyClip();
        return true;
    }
    const RegionSpec* spec = d->objects.findRegion(region);
    if (!spec)
        return false;
    QPainterPath area;
    area.addRegion(spec->pixels);
    return d->combineClip(area, mode);
}

bool PainterDevice::selectClipPath(std::int32_t mode)
{
    if (!d->bracket.take())
        return false;
    QPainterPath area = d->path;
    area.setFillRule(d->fillRule());
    d->path = QPainterPath();
    return d->combineClip(area, mode);
}

// ---- modes ----------------------------------------------------------------------

std::int32_t PainterDevice::setMapMode(std::int32_t mode)
{
    return d->dc.modes.setMapMode(mode);
}

std::int32_t PainterDevice::setBkMode(std::int32_t mode)
{
    return d->dc.modes.setBkMode(mode);
}

std::int32_t PainterDevice::setROP2(std::int32_t rop)
{
    return d->dc.modes.setROP2(rop);
}

std::int32_t PainterDevice::setPolyFillMode(std::int32_t mode)
{
    return d->dc.modes.setPolyFillMode(mode);
}

Color PainterDevice::setTextColor(Color color)
{
    return d->dc.modes.setTextColor(color);
}

Color PainterDevice::setBkColor(Color color)
{
    return d->dc.modes.setBkColor(color);
}

bool PainterDevice::setWorldTransform(const XForm& xform)
{
    if (!isFinite(xform))
        return false;
    d->dc.modes.xform = xform;
    d->applyTransform();
    return true;
}

std::int32_t PainterDevice::saveDC()
{
    d->saved.push_back(d->dc);
    return std::int32_t(d->saved.size());
}

bool PainterDevice::restoreDC(std::int32_t level)
{
    const std::int64_t count = std::int64_t(d->saved.size());
    const std::int64_t target = level > 0 ? level : count + level + 1;
    if (level == 0 || target < 1 || target > count)
        return false;
    d->dc = d->saved[std::size_t(target - 1)];
    d->saved.resize(std::size_t(target - 1));
    d->applyClip();
    return true;
}

// ---- paths ----------------------------------------------------------------------

bool PainterDevice::beginPath()
{
    d->path = QPainterPath();
    d->bracket.begin();
    d->figureOpen = false;
    return true;
}

bool PainterDevice::endPath()
{
    return d->bracket.end();
}

bool PainterDevice::abortPath()
{
    d->path = QPainterPath();
    d->bracket.abort();
    return true;
}

bool PainterDevice::closeFigure()
{
    if (!d->bracket.open)
        return false;
    d->path.closeSubpath();
    d->figureOpen = false;
    return true;
}

bool PainterDevice::fillPath()
{
    return d->usePath(false, true);
}

bool PainterDevice::strokePath()
{
    return d->usePath(true, false);
}

bool PainterDevice::strokeAndFillPath()
{
    return d->usePath(true, true);
}

// ---- lines and shapes -------------------------------------------------------------

bool PainterDevice::moveTo(Point p)
{
    d->dc.position = p;
    d->figureOpen = false;
    return true;
}

bool PainterDevice::lineTo(Point p)
{
    const Point to[1] = {p};
    return polylineTo(to);
}

bool PainterDevice::polyline(std::span<const Point> points)
{
    if (points.size() < 2)
        return false;
    d->dc.position = points.back();
    const QPolygonF line = toQPolygon(points);
    if (d->bracket.open) {
        d->path.addPolygon(line);
        d->figureOpen = true;
        return true;
    }
    return d->paint(true, false, [&] { d->painter.drawPolyline(line); });
}

bool PainterDevice::polylineTo(std::span<const Point> points)
{
    if (points.empty())
        return false;
    if (d->bracket.open) {
        d->continueFigure();
        for (const Point& p : points)
            d->path.lineTo(toQPoint(p));
        d->dc.position = points.back();
        return true;
    }
    QPolygonF line = toQPolygon(points);
    line.prepend(toQPoint(std::exchange(d->dc.position, points.back())));
    return d->paint(true, false, [&] { d->painter.drawPolyline(line); });
}

bool PainterDevice::polyBezier(std::span<const Point> points)
{
    if (points.size() < 4 || (points.size() - 1) % 3 != 0)
        return false;
    d->dc.position = points.back();
    if (d->bracket.open) {
        d->path.moveTo(toQPoint(points[0]));
        addCubics(d->path, points.subspan(1));
        d->figureOpen = true;
        return true;
    }
    QPainterPath curve(toQPoint(points[0]));
    addCubics(curve, points.subspan(1));
    return d->paint(true, false, [&] { d->painter.drawPath(curve); });
}

bool PainterDevice::polyBezierTo(std::span<const Point> points)
{
    if (points.empty() || points.size() % 3 != 0)
        return false;
    if (d->bracket.open) {
        d->continueFigure();
        addCubics(d->path, points);
        d->dc.position = points.back();
        return true;
    }
    QPainterPath curve(toQPoint(std::exchange(d->dc.position, points.back())));
    addCubics(curve, points);
    return d->paint(true, false, [&] { d->painter.drawPath(curve); });
}

bool PainterDevice::arc(const Rect& box, Point start, Point end)
{
    return d->arcShape(box, start, end, 0);
}

bool PainterDevice::polygon(std::span<const Point> points)
{
    if (points.size() < 2)
        return false;
    QPainterPath shape;
    shape.addPolygon(toQPolygon(points));
    shape.closeSubpath();
    return d->closedPath(shape);
}

bool PainterDevice::rectangle(const Rect& box)
{
    QPainterPath shape;
    shape.addRect(d->closedShapeRect(box));
    return d->closedPath(shape);
}

bool PainterDevice::roundRect(const Rect& box, std::int32_t cornerWidth, std::int32_t cornerHeight)
{
    const QRectF r = d->closedShapeRect(box);
    QPainterPath shape;
    shape.addRoundedRect(r, std::min(std::abs(cornerWidth) / 2.0, r.width() / 2),
                         std::min(std::abs(cornerHeight) / 2.0, r.height() / 2));
    return d->closedPath(shape);
}

bool PainterDevice::ellipse(const Rect& box)
{
    QPainterPath shape;
    shape.addEllipse(d->closedShapeRect(box));
    return d->closedPath(shape);
}

bool PainterDevice::chord(const Rect& box, Point start, Point end)
{
    return d->arcShape(box, start, end, 1);
}

bool PainterDevice::pie(const Rect& box, Point start, Point end)
{
    return d->arcShape(box, start, end, 2);
}

// ---- text ---------------------------------------------------------------------------

bool PainterDevice::extTextOut(Point origin, std::u16string_view text, std::uint32_t options, const Rect* clip,
                               std::span<const std::int32_t> advances)
{
    const LogFont& logFont = d->dc.selection.fontValue;
    const TextRun run = prepareTextOut(logFont, text, options, clip, advances);
    if (run.outcome != TextRun::Draws)
        return run.outcome == TextRun::Nothing;
    const GdiFont* font = run.font.get();
    const std::vector<std::int32_t>& dx = run.advances;

    QPainter& painter = d->painter;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (clip) {
        const QRectF box(QPointF(std::min(clip->left, clip->right), std::min(clip->top, clip->bottom)),
                         QPointF(std::max(clip->left, clip->right), std::max(clip->top, clip->bottom)));
        if (options & ETO_CLIPPED)
            painter.setClipRect(box, Qt::IntersectClip);
        if (options & ETO_OPAQUE)
            painter.fillRect(box, toQColor(d->dc.modes.bkColor));
    }
    painter.translate(origin.x, origin.y);
    painter.rotate(-normalisedAngle(logFont.escapement) / 10.0);
    if (d->dc.modes.bkMode == OPAQUE)
        painter.fillRect(QRectF(0, 0, double(totalAdvance(dx)), font->height()), toQColor(d->dc.modes.bkColor));

    const std::vector<PlacedGlyphs> placed = font->placeGlyphs(text, dx);
    const QColor color = toQColor(d->dc.modes.textColor);
    switch (textScale(painter.combinedTransform(), font->rawFont().pixelSize())) {
    case TextScale::Invisible:
        break;
    case TextScale::Glyphs:
        painter.setPen(color);
        for (const PlacedGlyphs& group : placed) {
            QGlyphRun run;
            run.setRawFont(group.font);
            run.setGlyphIndexes(QList<quint32>(group.glyphs.begin(), group.glyphs.end()));
            run.setPositions(QList<QPointF>(group.positions.begin(), group.positions.end()));
            painter.drawGlyphRun(QPointF(0, font->ascent()), run);
        }
        drawDecorations(painter, *font, logFont, double(totalAdvance(dx)), color);
        break;
    case TextScale::Outlines:
        drawOutlines(painter, *font, logFont, placed, double(totalAdvance(dx)), color);
        break;
    }
    painter.restore();
    return true;
}

std::int32_t PainterDevice::drawText(std::u16string_view text, const Rect& box, std::uint32_t format)
{
    return drawLaidOutText(*this, d->dc.selection.fontValue, text, box, format);
}

// ---- images -----------------------------------------------------------------------

bool PainterDevice::stretchImage(const Rect& dest, const ImagePixels& image)
{
    if (!image.valid())
        return false;
    if (dest.right == dest.left || dest.bottom == dest.top)
        return true;
    const QImage picture(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height,
                         qsizetype(image.width) * 4, QImage::Format_RGB32);
    // Source pixels onto the destination box; a negative size mirrors, as
    // StretchBlt does. Without smoothing, each pixel is copied unchanged.
    const QTransform place(double(dest.right) - dest.left, 0, 0, double(dest.bottom) - dest.top, dest.left, dest.top);
    QPainter& painter = d->painter;
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setWorldTransform(QTransform::fromScale(1.0 / image.width, 1.0 / image.height) * place *
                              painter.worldTransform());
    painter.drawImage(QPointF(0, 0), picture);
    d->applyTransform();
    return true;
}

} // namespace meta
