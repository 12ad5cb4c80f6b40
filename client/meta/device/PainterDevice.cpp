/*
 * Implements the drawing device on top of a QPainter. State saves the painter when the device is
 * made and restores it when the device is destroyed, so the painter's settings before the device
 * existed come back; it also records the painter's transform and clip at that point. Object and
 * mode calls go to the object table and the mode state held in d; calls that change the transform,
 * restore a saved state or draw an image then call applyTransform or applyClip.
 */
#include "client/meta/device/PainterDeviceState.hpp"

#include <QImage>
#include <QPaintEngine>

namespace meta {

// save comes first so the destructor's restore also undoes the render hints set below; the base
// transform and outer clip are read before the device changes either.
PainterDevice::State::State(QPainter& p)
    : painter(p)
{
    painter.save();
    base = painter.worldTransform();
    if (painter.hasClipping())
        outerClip = painter.clipPath();
    // paintEngine() is checked before use, and raster ops are used only where the engine reports
    // them.
    rasterOps = painter.paintEngine() && painter.paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
}

PainterDevice::State::~State()
{
    painter.restore();
}

PainterDevice::PainterDevice(QPainter& painter)
    : d(std::make_unique<State>(painter))
{
    // The stored transform is applied before any drawing call.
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
    // Fonts are stored as given, without checks.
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
    // A non-finite transform is refused and the old one stays in force.
    if (!isFinite(xform))
        return false;
    d->dc.modes.xform = xform;
    d->applyTransform();
    return true;
}

std::int32_t PainterDevice::saveDC()
{
    // The whole state is copied; the result is the new depth, so the first save returns 1.
    d->saved.push_back(d->dc);
    return std::int32_t(d->saved.size());
}

bool PainterDevice::restoreDC(std::int32_t level)
{
    const std::int64_t count = std::int64_t(d->saved.size());
    // A positive level is absolute and a negative one counts back from the latest save: -1 with
    // three saved states targets 3. The target and every state above it are dropped, so
    // restoreDC(1) with three saved empties the stack; level 0 is refused.
    const std::int64_t target = level > 0 ? level : count + level + 1;
    if (level == 0 || target < 1 || target > count)
        return false;
    d->dc = d->saved[std::size_t(target - 1)];
    d->saved.resize(std::size_t(target - 1));
    d->applyClip();
    return true;
}

// ---- images -----------------------------------------------------------------------

bool PainterDevice::stretchImage(const Rect& dest, const ImagePixels& image)
{
    if (!image.valid())
        return false;
    // An empty destination succeeds without drawing anything.
    if (dest.right == dest.left || dest.bottom == dest.top)
        return true;
    // The QImage wraps the pixel buffer without copying it, four bytes per pixel per row.
    const QImage picture(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height,
                         qsizetype(image.width) * 4, QImage::Format_RGB32);
    // Source pixels onto the destination box; a negative size mirrors, as
    // StretchBlt does. Without smoothing, each pixel is copied unchanged.
    const QTransform place(double(dest.right) - dest.left, 0, 0, double(dest.bottom) - dest.top, dest.left, dest.top);
    QPainter& painter = d->painter;
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Scaling by 1/width and 1/height maps the image onto the unit square, and place stretches
    // that onto dest: a 100×50 image into left 10, top 20, right 210, bottom 120 sends its far
    // corner (100, 50) to (1, 1) and then to (210, 120).
    painter.setWorldTransform(QTransform::fromScale(1.0 / image.width, 1.0 / image.height) * place *
                              painter.worldTransform());
    painter.drawImage(QPointF(0, 0), picture);
    // The painter's transform was overwritten for the image; it is set again from the stored
    // state.
    d->applyTransform();
    return true;
}

} // namespace meta
