// Paths, lines and shapes as GDI draws them: right and bottom edges left
// out, the pen of PS_INSIDEFRAME kept inside the box, arcs counter-clockwise.
// Between beginPath and endPath every call adds to the path instead of
// drawing.

#include "client/meta/device/PainterDeviceState.hpp"

#include <cmath>
#include <numbers>
#include <utility>

namespace meta {

namespace {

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

// Appends cubic segments of three points each to path.
void addCubics(QPainterPath& path, std::span<const Point> points)
{
    for (std::size_t i = 0; i + 2 < points.size(); i += 3)
        path.cubicTo(toQPoint(points[i]), toQPoint(points[i + 1]), toQPoint(points[i + 2]));
}

} // namespace

// Inside a path: the figure the current position continues, begun there when
// none is open (after beginPath, moveTo, closeFigure or a shape).
void PainterDevice::State::continueFigure()
{
    if (!figureOpen) {
        path.moveTo(toQPoint(dc.position));
        figureOpen = true;
    }
}

// The rectangle of a closed shape; PS_INSIDEFRAME keeps a wide pen inside the
// box.
QRectF PainterDevice::State::closedShapeRect(const Rect& box) const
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

bool PainterDevice::State::closedPath(const QPainterPath& shape)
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

bool PainterDevice::State::usePath(bool stroke, bool fill)
{
    if (!bracket.take())
        return false;
    QPainterPath used = path;
    used.setFillRule(fillRule());
    path = QPainterPath();
    return paint(stroke, fill, [&] { painter.drawPath(used); });
}

// closing: 0 an open arc, 1 a chord, 2 a pie.
bool PainterDevice::State::arcShape(const Rect& box, Point start, Point end, int closing)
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

} // namespace meta
