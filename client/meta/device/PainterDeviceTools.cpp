// GDI's pens, brushes and mix modes as QPainter's: cosmetic dashes in device
// pixels, hatches on the device's pixel grid, SetROP2's modes as raster
// operations where the target has them.

#include "client/meta/device/PainterDeviceState.hpp"

#include <QImage>

#include <array>

namespace meta {

namespace {

using platform::toQColor;

// GDI's hatch patterns, one byte a row, the high bit leftmost.
constexpr std::array<std::array<std::uint8_t, 8>, 6> kHatchRows{{
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00}, // HS_HORIZONTAL
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}, // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // HS_BDIAGONAL
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08}, // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // HS_DIAGCROSS
}};

// Twelve mix modes map to a raster operation. Every other mode gives nullopt and draws with
// SourceOver: R2_BLACK and R2_WHITE through their colour in penColor, R2_NOP by drawing nothing in
// preparePaint.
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

} // namespace

// Both pen and brush use this, so R2_BLACK and R2_WHITE paint every stroke and fill in that colour
// whatever was selected.
QColor PainterDevice::State::penColor(Color c) const
{
    if (dc.modes.rop2 == R2_BLACK)
        return Qt::black;
    if (dc.modes.rop2 == R2_WHITE)
        return Qt::white;
    return toQColor(c);
}

QPen PainterDevice::State::pen() const
{
    const PenSpec& spec = dc.selection.penValue;
    if (spec.style == PS_NULL)
        return Qt::NoPen;
    const QColor color = penColor(spec.color);
    // Widths 0 and 1 both become a cosmetic width-0 pen, one device pixel at any scale, and only
    // such pens keep their dash style.
    if (spec.width > 1) {
        // CreatePen draws wide pens solid, with round ends and joins.
        QPen wide(color, spec.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        return wide;
    }
    QPen thin(color, 0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    thin.setCosmetic(true);
    switch (spec.style) {
    case PS_DASH:
        // A cosmetic width-0 pen counts dash lengths in device pixels, so PS_DASH is 18 pixels on
        // and 6 off. Gaps follow the background mode set in preparePaint.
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

QBrush PainterDevice::State::brush() const
{
    const BrushSpec& spec = dc.selection.brushValue;
    if (spec.style == BS_NULL)
        return Qt::NoBrush;
    const QColor color = penColor(spec.color);
    // Any other style, or a hatch index outside the six patterns, fills solid in the brush colour.
    if (spec.style != BS_HATCHED || spec.hatch < 0 || spec.hatch >= int(kHatchRows.size()))
        return QBrush(color);
    QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
    const QRgb gap = dc.modes.bkMode == OPAQUE ? toQColor(dc.modes.bkColor).rgba() : qRgba(0, 0, 0, 0);
    for (int y = 0; y < 8; ++y) {
        // 0x80 >> x selects column x: the HS_VERTICAL row 0x08 sets only x = 4, so each 8-pixel
        // tile holds one vertical line.
        for (int x = 0; x < 8; ++x)
            tile.setPixel(x, y,
                          (kHatchRows[std::size_t(spec.hatch)][std::size_t(y)] & (0x80 >> x)) ? color.rgba() : gap);
    }
    // The brush transform depends on the painter's transform at the moment it is made, and
    // preparePaint builds the brush again for every draw, so later world transforms are followed.
    QBrush hatch(tile);
    // The pattern stays on the device's pixel grid, whatever the scale.
    hatch.setTransform(painter.combinedTransform().inverted());
    return hatch;
}

bool PainterDevice::State::isWhiteSolidBrush() const
{
    const BrushSpec& spec = dc.selection.brushValue;
    // Only the low 24 bits are compared, so a colour with any high byte still counts as white.
    return spec.style == BS_SOLID && (spec.color & 0xFFFFFF) == 0xFFFFFF;
}

bool PainterDevice::State::preparePaint(bool withPen, bool withBrush)
{
    // R2_NOP draws nothing, and paint still reports success.
    if (dc.modes.rop2 == R2_NOP)
        return false;
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    // rasterOps decides whether the raster operation is used. When it is false, R2_MASKPEN with a
    // white solid brush leaves the fill out and draws the stroke only.
    if (const auto op = rasterOpFor(dc.modes.rop2)) {
        if (rasterOps)
            mode = *op;
        else if (dc.modes.rop2 == R2_MASKPEN && isWhiteSolidBrush())
            withBrush = false;
    }
    painter.setCompositionMode(mode);
    // The background mode and colour make Qt fill dashed-pen gaps with bkColor in OPAQUE mode and
    // leave them unpainted in TRANSPARENT mode.
    painter.setBackgroundMode(dc.modes.bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    painter.setBackground(toQColor(dc.modes.bkColor));
    painter.setPen(withPen ? pen() : QPen(Qt::NoPen));
    painter.setBrush(withBrush ? brush() : QBrush(Qt::NoBrush));
    return true;
}

} // namespace meta
