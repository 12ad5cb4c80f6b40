// Clip regions and clip paths, kept as a path in the coordinates the device
// was made with and intersected with the painter's own clip.

#include "client/meta/device/PainterDeviceState.hpp"

#include <QPaintDevice>

namespace meta {

// The clip path is kept in the device's original coordinates, so the base transform is set before
// setClipPath, which reads the path through the current world transform. The world transform is
// put back afterwards. The painter's own clip is intersected last, and with neither clip present
// clipping is switched off.
void PainterDevice::State::applyClip()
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

QPainterPath PainterDevice::State::everything() const
{
    QPainterPath all;
    const QPaintDevice* device = painter.device();
    // The whole surface in base coordinates, grown by one unit on each side; with no device, a
    // square two million units wide. It stands in for no clip, so that OR, XOR and DIFF have an
    // area to start from.
    const QRectF surface = device ? QRectF(0, 0, device->width(), device->height()) : QRectF(-1e6, -1e6, 2e6, 2e6);
    all.addRect(base.inverted().mapRect(surface).adjusted(-1, -1, 1, 1));
    return all;
}

bool PainterDevice::State::combineClip(const QPainterPath& area, std::int32_t mode)
{
    // The area arrives in world coordinates, and mapping it by the world transform puts it in the
    // same coordinates as dc.clip.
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

bool PainterDevice::selectClipRgn(Handle region)
{
    return extSelectClipRgn(region, RGN_COPY);
}

bool PainterDevice::extSelectClipRgn(Handle region, std::int32_t mode)
{
    if (mode < RGN_AND || mode > RGN_COPY)
        return false;
    // A null region only clears the clip, and only with RGN_COPY; the painter's own clip still
    // applies.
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

} // namespace meta
