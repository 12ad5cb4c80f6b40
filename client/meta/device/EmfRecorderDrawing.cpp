// The drawing records: paths, lines, shapes, text and images. Each brings the
// file's pen and brush to the caller's first, and widens the page's bounds by
// what it covers (inside a path bracket: the path's bounds, which its fill or
// stroke adds).

#include "client/meta/device/EmfRecorderState.hpp"

#include "client/meta/device/Dib.hpp"
#include "client/meta/device/GdiFont.hpp"
#include "client/meta/device/Numbers.hpp"
#include "client/meta/device/TextLayout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <vector>

namespace meta {

namespace {

// True when every coordinate fits in a signed 16-bit value, which lets writePoints use the smaller
// record form. An empty span also gives true.
bool fits16(std::span<const Point> points)
{
    return std::all_of(points.begin(), points.end(), [](const Point& p) {
        return p.x >= INT16_MIN && p.x <= INT16_MAX && p.y >= INT16_MIN && p.y <= INT16_MAX;
    });
}

// Inclusive bounds of points.
Rect boundsOf(std::span<const Point> points)
{
    // The rectangle starts inverted so that the first point sets all four sides. With no points it
    // stays inverted.
    Rect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const Point& p : points) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    return r;
}

// Puts the corners in order, then makes right and bottom inclusive, leaving a zero width or height
// alone. For example, {10,20,0,5} becomes {0,5,10,20} and then {0,5,9,19}.
Rect inclusive(const Rect& box)
{
    Rect r{std::min(box.left, box.right), std::min(box.top, box.bottom), std::max(box.left, box.right),
           std::max(box.top, box.bottom)};
    if (r.right > r.left)
        --r.right;
    if (r.bottom > r.top)
        --r.bottom;
    return r;
}

} // namespace

std::int32_t EmfRecorder::State::penMargin() const
{
    const PenSpec& pen = logical.selection.penValue;
    // Half the pen width lies outside the drawn shape, so a pen of width 5 widens the bounds by 2.
    // A null pen or a negative width gives 0.
    return pen.style == PS_NULL ? 0 : std::max(0, pen.width / 2);
}

// Object selection for a drawing call; inside a path bracket nothing is
// drawn, so nothing needs selecting.
void EmfRecorder::State::prepareDraw(bool pen, bool brush)
{
    if (bracket.open)
        return;
    if (pen)
        syncPen();
    if (brush)
        syncFillBrush();
}

void EmfRecorder::State::noteShape(const Rect& inclusiveBox, bool usesPen)
{
    // Inside a bracket a shape only grows pathBounds, with no pen margin; usePath adds the margin
    // when the path is stroked.
    if (bracket.open) {
        pathBounds.left = std::min(pathBounds.left, inclusiveBox.left);
        pathBounds.top = std::min(pathBounds.top, inclusiveBox.top);
        pathBounds.right = std::max(pathBounds.right, inclusiveBox.right);
        pathBounds.bottom = std::max(pathBounds.bottom, inclusiveBox.bottom);
        return;
    }
    // Outside a bracket the box goes to the page bounds at once, through the current world
    // transform, widened by the pen margin only when the pen draws.
    addBounds(inclusiveBox, usesPen ? penMargin() : 0);
}

// from: where a -TO record's figure starts (the current position), which it
// covers too.
bool EmfRecorder::State::writePoints(std::span<const Point> points, Builder16 build16, Builder build, bool pen,
                                     bool brush, const Point* from)
{
    prepareDraw(pen, brush);
    Rect box = boundsOf(points);
    // A -TO record also draws from the current position, so that point widens both the record's
    // bound and the page bounds.
    if (from)
        box = Rect{std::min(box.left, from->x), std::min(box.top, from->y), std::max(box.right, from->x),
                   std::max(box.bottom, from->y)};
    const U_RECTL bound = rectl(box);
    bool ok;
    // The 16-bit form is used only when every point fits; the bound is written at 32 bits in both
    // forms.
    if (fits16(points)) {
        std::vector<U_POINT16> p16;
        p16.reserve(points.size());
        for (const Point& p : points)
            p16.push_back(point16_set(std::int16_t(p.x), std::int16_t(p.y)));
        ok = append(build16(bound, std::uint32_t(points.size()), p16.data()));
    } else {
        std::vector<U_POINTL> p32;
        p32.reserve(points.size());
        for (const Point& p : points)
            p32.push_back(point32_set(p.x, p.y));
        ok = append(build(bound, std::uint32_t(points.size()), p32.data()));
    }
    // Bounds and the current position change only when the record went in. The position becomes
    // the last point, which the next -TO record or lineTo starts from.
    if (ok) {
        noteShape(box, pen);
        if (!points.empty())
            position = points.back();
    }
    return ok;
}

bool EmfRecorder::State::usePath(char* (*build)(U_RECTL), bool pen, bool brush)
{
    // Selects here directly rather than through prepareDraw, which does nothing while bracket.open
    // is set.
    if (!live() || !bracket.ready)
        return false;
    if (pen)
        syncPen();
    if (brush)
        syncFillBrush();
    if (!append(build(rectl(pathBounds))))
        return false;
    // The bounds gathered while the path was built reach the page only here, widened by the pen
    // margin when the path is stroked.
    addBounds(pathBounds, pen ? penMargin() : 0);
    bracket.take();
    return true;
}

bool EmfRecorder::State::arcLike(char* (*build)(U_RECTL, U_POINTL, U_POINTL), const Rect& box, Point start, Point end,
                                 bool brush)
{
    // arc, chord and pie share this: the box, start and end are written as given, and the bounds
    // cover the whole inclusive box rather than only the part the arc draws.
    if (!live())
        return false;
    prepareDraw(true, brush);
    if (!append(build(rectl(box), point32_set(start.x, start.y), point32_set(end.x, end.y))))
        return false;
    noteShape(inclusive(box), true);
    return true;
}

// ---- paths --------------------------------------------------------------------

bool EmfRecorder::beginPath()
{
    if (!d->live())
        return false;
    // The pen and brush selected now are the path's. Inkscape takes the ones
    // in force while the path is made, not those selected just before it is
    // filled or stroked, so they go out before the path.
    d->syncPen();
    d->syncFillBrush();
    if (!d->append(U_EMRBEGINPATH_set()))
        return false;
    d->bracket.begin();
    // Inverted again so that the first shape of this path sets pathBounds.
    d->pathBounds = Rect{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    return true;
}

bool EmfRecorder::endPath()
{
    // END is written only while a bracket is open, and the result is whatever bracket.end()
    // reports.
    if (!d->live() || !d->bracket.open || !d->append(U_EMRENDPATH_set()))
        return false;
    return d->bracket.end();
}

bool EmfRecorder::abortPath()
{
    // ABORTPATH is written even when no bracket is open.
    if (!d->live() || !d->append(U_EMRABORTPATH_set()))
        return false;
    d->bracket.abort();
    return true;
}

bool EmfRecorder::closeFigure()
{
    return d->live() && d->bracket.open && d->append(U_EMRCLOSEFIGURE_set());
}

bool EmfRecorder::fillPath()
{
    // A fill uses only the brush, so no pen margin is added.
    return d->usePath(U_EMRFILLPATH_set, false, true);
}

bool EmfRecorder::strokePath()
{
    return d->usePath(U_EMRSTROKEPATH_set, true, false);
}

bool EmfRecorder::strokeAndFillPath()
{
    return d->usePath(U_EMRSTROKEANDFILLPATH_set, true, true);
}

// ---- lines and shapes -----------------------------------------------------------

bool EmfRecorder::moveTo(Point p)
{
    // Nothing is drawn, so nothing is selected and no bounds change; only the position moves.
    if (!d->live() || !d->append(U_EMRMOVETOEX_set(point32_set(p.x, p.y))))
        return false;
    d->position = p;
    return true;
}

bool EmfRecorder::lineTo(Point p)
{
    if (!d->live())
        return false;
    d->prepareDraw(true, false);
    if (!d->append(U_EMRLINETO_set(point32_set(p.x, p.y))))
        return false;
    // The line covers its two ends, taken from the position before it is updated.
    const Point ends[2] = {d->position, p};
    d->noteShape(boundsOf(ends), true);
    d->position = p;
    return true;
}

bool EmfRecorder::polyline(std::span<const Point> points)
{
    if (!d->live() || points.size() < 2)
        return false;
    return d->writePoints(points, U_EMRPOLYLINE16_set, U_EMRPOLYLINE_set, true, false);
}

bool EmfRecorder::polylineTo(std::span<const Point> points)
{
    if (!d->live() || points.empty())
        return false;
    const Point from = d->position;
    return d->writePoints(points, U_EMRPOLYLINETO16_set, U_EMRPOLYLINETO_set, true, false, &from);
}

bool EmfRecorder::polyBezier(std::span<const Point> points)
{
    // One start point plus three points per curve, so 4, 7 or 10 points are accepted. For example,
    // 7 is 1 + 2×3.
    if (!d->live() || points.size() < 4 || (points.size() - 1) % 3 != 0)
        return false;
    return d->writePoints(points, U_EMRPOLYBEZIER16_set, U_EMRPOLYBEZIER_set, true, false);
}

bool EmfRecorder::polyBezierTo(std::span<const Point> points)
{
    // The start is the current position, so only three points per curve are given: 3, 6 or 9.
    if (!d->live() || points.empty() || points.size() % 3 != 0)
        return false;
    const Point from = d->position;
    return d->writePoints(points, U_EMRPOLYBEZIERTO16_set, U_EMRPOLYBEZIERTO_set, true, false, &from);
}

bool EmfRecorder::polygon(std::span<const Point> points)
{
    // A polygon is outlined with the pen and filled with the brush, so both are selected.
    if (!d->live() || points.size() < 2)
        return false;
    return d->writePoints(points, U_EMRPOLYGON16_set, U_EMRPOLYGON_set, true, true);
}

bool EmfRecorder::rectangle(const Rect& box)
{
    if (!d->live())
        return false;
    d->prepareDraw(true, true);
    if (!d->append(U_EMRRECTANGLE_set(rectl(box))))
        return false;
    // The box is made inclusive for the bounds, so {0,0,10,10} covers 0 to 9 on each axis.
    d->noteShape(inclusive(box), true);
    return true;
}

bool EmfRecorder::roundRect(const Rect& box, std::int32_t cornerWidth, std::int32_t cornerHeight)
{
    if (!d->live())
        return false;
    d->prepareDraw(true, true);
    // The corner sizes are written unchecked.
    if (!d->append(U_EMRROUNDRECT_set(rectl(box), sizel_set(cornerWidth, cornerHeight))))
        return false;
    d->noteShape(inclusive(box), true);
    return true;
}

bool EmfRecorder::ellipse(const Rect& box)
{
    if (!d->live())
        return false;
    d->prepareDraw(true, true);
    if (!d->append(U_EMRELLIPSE_set(rectl(box))))
        return false;
    d->noteShape(inclusive(box), true);
    return true;
}

bool EmfRecorder::arc(const Rect& box, Point start, Point end)
{
    return d->arcLike(U_EMRARC_set, box, start, end, false);
}

bool EmfRecorder::chord(const Rect& box, Point start, Point end)
{
    return d->arcLike(U_EMRCHORD_set, box, start, end, true);
}

bool EmfRecorder::pie(const Rect& box, Point start, Point end)
{
    return d->arcLike(U_EMRPIE_set, box, start, end, true);
}
// ---- text ---------------------------------------------------------------------------

bool EmfRecorder::extTextOut(Point origin, std::u16string_view text, std::uint32_t options, const Rect* clip,
                             std::span<const std::int32_t> advances)
{
    if (!d->live())
        return false;
    const LogFont& logFont = d->logical.selection.fontValue;
    const TextRun run = prepareTextOut(logFont, text, options, clip, advances);
    // An outcome of Nothing counts as success with no record; any other outcome that is not Draws
    // fails.
    if (run.outcome != TextRun::Draws)
        return run.outcome == TextRun::Nothing;
    const GdiFont* font = run.font.get();
    const std::vector<std::int32_t>& dx = run.advances;
    // The run's width is the sum of its advances.
    const std::int64_t width = totalAdvance(dx);

    // The text's cells, turned by the escapement about the origin.
    const double angle = normalisedAngle(logFont.escapement) * std::numbers::pi / 1800.0;
    const double c = std::cos(angle), s = std::sin(angle);
    const double corners[4][2] = {
        {0, 0}, {double(width), 0}, {0, double(font->height())}, {double(width), double(font->height())}};
    Rect cells{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const auto& corner : corners) {
        // Each corner is turned about the origin and clamped to 32 bits. At 90 degrees (c = 0, s =
        // 1), the corner (width, 0) lands at origin.y − width, so the text runs up the page.
        const std::int32_t x = saturate(std::llround(origin.x + corner[0] * c + corner[1] * s));
        const std::int32_t y = saturate(std::llround(origin.y - corner[0] * s + corner[1] * c));
        cells.left = std::min(cells.left, x);
        cells.top = std::min(cells.top, y);
        cells.right = std::max(cells.right, x);
        cells.bottom = std::max(cells.bottom, y);
    }
    // The exclusive box is kept for the record's rectangle before the cells are made inclusive for
    // the bounds.
    const Rect cellBox{cells.left, cells.top, cells.right, cells.bottom};
    cells = inclusive(cells);
    Rect drawn = cells;
    // Clipped text covers only the part of its cells inside the clip.
    if (options & ETO_CLIPPED) {
        const Rect box = inclusive(*clip);
        drawn = Rect{std::max(cells.left, box.left), std::max(cells.top, box.top), std::min(cells.right, box.right),
                     std::min(cells.bottom, box.bottom)};
    }
    // An opaque background fills the whole clip, so the bounds become the clip, replacing the
    // intersection above.
    if (options & ETO_OPAQUE)
        drawn = inclusive(*clip);

    d->syncFont();
    // Readers drop the advances when the record has no rectangle, so there
    // always is one: the clip, or else the text's own cells.
    const Rect rect = clip ? *clip : cellBox;
    // The advances are copied to unsigned values for the record builder; an empty list is passed
    // as null.
    std::vector<std::uint32_t> udx(dx.begin(), dx.end());
    char* emrText =
        emrtext_set(point32_set(origin.x, origin.y), std::uint32_t(text.size()), 2, const_cast<char16_t*>(text.data()),
                    options & (ETO_CLIPPED | ETO_OPAQUE), rectl(rect), udx.empty() ? nullptr : udx.data());
    if (!emrText) {
        // Marking the buffer as failed makes live() false, so later calls refuse too.
        d->buffer.fail();
        return false;
    }
    // Hundredths of a millimetre per pixel of the reference device. For example, 320 mm over 1280
    // pixels gives 25. max(1, …) keeps a zero pixel count from dividing by zero.
    const float xScale = float(100.0 * d->reference.widthMillimetres / std::max(1, d->reference.widthPixels));
    const float yScale = float(100.0 * d->reference.heightMillimetres / std::max(1, d->reference.heightPixels));
    const bool ok = d->append(
        U_EMREXTTEXTOUTW_set(rectl(drawn), U_GM_COMPATIBLE, xScale, yScale, reinterpret_cast<PU_EMRTEXT>(emrText)));
    // The text record is freed whether or not the append succeeded.
    std::free(emrText);
    if (ok)
        d->addBounds(drawn);
    return ok;
}

std::int32_t EmfRecorder::drawText(std::u16string_view text, const Rect& box, std::uint32_t format)
{
    if (!d->live())
        return 0;
    // Returns 0 when the recorder is not live; otherwise the laid-out text is drawn through this
    // recorder.
    return drawLaidOutText(*this, d->logical.selection.fontValue, text, box, format);
}

// ---- images ---------------------------------------------------------------------------

bool EmfRecorder::stretchImage(const Rect& dest, const ImagePixels& image)
{
    if (!d->live())
        return false;
    Dib dib = encodeDib(image);
    // Empty header data means the image could not be encoded, and nothing is written.
    if (dib.info.empty())
        return false;
    PU_BITMAPINFO info = reinterpret_cast<PU_BITMAPINFO>(dib.info.data());
    const Rect drawn = inclusive(dest);
    // The destination size is computed in 64 bits and saturated, so wide boxes cannot overflow.
    // The source is always the whole image from (0,0).
    const bool ok = d->append(U_EMRSTRETCHDIBITS_set(
        rectl(drawn), point32_set(dest.left, dest.top),
        point32_set(saturate(std::int64_t(dest.right) - dest.left), saturate(std::int64_t(dest.bottom) - dest.top)),
        point32_set(0, 0), point32_set(image.width, image.height), U_DIB_RGB_COLORS, U_SRCCOPY, info,
        std::uint32_t(dib.bits.size()), reinterpret_cast<char*>(dib.bits.data())));
    if (ok)
        d->addBounds(drawn);
    return ok;
}

} // namespace meta
