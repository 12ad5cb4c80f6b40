// Text: placed by its top-left corner at the advances given, turned by the
// font's escapement, drawn as glyphs, or as outlines where glyph images would
// fail (huge or stretched far out of shape), or not at all where too small to
// see.

#include "client/meta/device/PainterDeviceState.hpp"

#include "client/meta/device/GdiFont.hpp"
#include "client/meta/device/TextLayout.hpp"

#include <QGlyphRun>

#include <cmath>

namespace meta {

namespace {

using platform::toQColor;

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

} // namespace meta
