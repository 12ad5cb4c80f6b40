/*
 * Records every device call into a shared Recorded and keeps just enough state to answer as a
 * device would. Each create call takes the next handle from 1, marks it live by kind and appends
 * the handle to its logged arguments. selectObject moves handles into the pen, brush or font slot,
 * and deleteObject refuses what is still selected. Drawing calls log the selected pen and brush or
 * the raster mode, so a test can check what was in force at draw time. FakePages makes one
 * Recorded per page and keeps it after the page closes.
 */
#include "tests/meta/FakeDevice.hpp"

namespace meta::test {

namespace {

// Stock handles are told apart by the STOCK_OBJECT bit rather than by the live map.
bool isStock(Handle h)
{
    return (h & STOCK_OBJECT) != 0;
}

// Kind of a stock object, or empty for a stock handle that selectObject does not track.
std::string stockKind(Handle h)
{
    if (h == WHITE_BRUSH || h == BLACK_BRUSH || h == NULL_BRUSH)
        return "brush";
    if (h == WHITE_PEN || h == BLACK_PEN || h == NULL_PEN)
        return "pen";
    if (h == SYSTEM_FONT)
        return "font";
    return {};
}

std::vector<Point> corners(const Rect& box)
{
    return {{box.left, box.top}, {box.right, box.bottom}};
}

} // namespace

// Copies the matching calls, so the result stays valid if more calls are logged.
std::vector<Call> Recorded::named(const std::string& name) const
{
    std::vector<Call> result;
    for (const Call& call : calls) {
        if (call.name == name)
            result.push_back(call);
    }
    return result;
}

std::vector<std::string> Recorded::names() const
{
    std::vector<std::string> result;
    for (const Call& call : calls)
        result.push_back(call.name);
    return result;
}

// Handles start at 1 and only grow, leaving 0 for a failed creation. The handle goes last in args,
// after the creation parameters.
Handle FakeDevice::make(const std::string& kind, Call call)
{
    const Handle h = next_++;
    r->live[h] = kind;
    call.args.push_back(h);
    r->calls.push_back(std::move(call));
    return h;
}

// Always returns true, so the fake's drawing and clipping calls succeed whatever they are given.
bool FakeDevice::log(Call call)
{
    r->calls.push_back(std::move(call));
    return true;
}

Handle FakeDevice::createPen(std::int32_t style, std::int32_t width, Color color)
{
    // A style outside PS_SOLID to PS_INSIDEFRAME is still logged, but it gets handle 0 and no live
    // entry. createHatchBrush below follows the same rule for hatches.
    if (style < PS_SOLID || style > PS_INSIDEFRAME) {
        log({"createPen", {style, width, color}, {}, {}});
        return 0;
    }
    return make("pen", {"createPen", {style, width, color}, {}, {}});
}

Handle FakeDevice::createSolidBrush(Color color)
{
    return make("brush", {"createSolidBrush", {color}, {}, {}});
}

Handle FakeDevice::createHatchBrush(std::int32_t hatch, Color color)
{
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) {
        log({"createHatchBrush", {hatch, color}, {}, {}});
        return 0;
    }
    return make("brush", {"createHatchBrush", {hatch, color}, {}, {}});
}

Handle FakeDevice::createFont(const LogFont& font)
{
    // Only height, escapement and underline go into args. The whole LogFont is kept in fonts,
    // which deleteObject does not touch.
    const Handle h = make("font", {"createFont", {font.height, font.escapement, font.underline}, {}, font.faceName});
    r->fonts[h] = font;
    return h;
}

Handle FakeDevice::createRectRgn(const Rect& box)
{
    return make("region", {"createRectRgn", {}, corners(box), {}});
}

Handle FakeDevice::createEllipticRgn(const Rect& box)
{
    return make("region", {"createEllipticRgn", {}, corners(box), {}});
}

Handle FakeDevice::createRoundRectRgn(const Rect& box, std::int32_t cornerWidth, std::int32_t cornerHeight)
{
    return make("region", {"createRoundRectRgn", {cornerWidth, cornerHeight}, corners(box), {}});
}

Handle FakeDevice::createPolygonRgn(std::span<const Point> points, std::int32_t fillMode)
{
    return make("region", {"createPolygonRgn", {fillMode}, {points.begin(), points.end()}, {}});
}

// Each rectangle adds two points, so n rectangles log 2n points.
Handle FakeDevice::createRegion(std::span<const Rect> rects)
{
    Call call{"createRegion", {}, {}, {}};
    for (const Rect& box : rects) {
        call.points.push_back({box.left, box.top});
        call.points.push_back({box.right, box.bottom});
    }
    return make("region", std::move(call));
}

Handle FakeDevice::selectObject(Handle h)
{
    log({"selectObject", {h}, {}, {}});
    // A handle that is neither stock nor live, or that is a region, gets no slot. selectObject
    // then returns 0 and the selection stays as it was.
    std::string kind = isStock(h) ? stockKind(h) : (r->live.contains(h) ? r->live[h] : std::string());
    Handle* slot = kind == "pen"     ? &r->selectedPen
                   : kind == "brush" ? &r->selectedBrush
                   : kind == "font"  ? &r->selectedFont
                                     : nullptr;
    if (slot == nullptr)
        return 0;
    const Handle previous = *slot;
    *slot = h;
    return previous;
}

bool FakeDevice::deleteObject(Handle h)
{
    log({"deleteObject", {h}, {}, {}});
    // Deletion fails for stock objects, for handles never made or already deleted, and for any
    // object still selected. The call is logged either way.
    if (isStock(h) || !r->live.contains(h) || h == r->selectedPen || h == r->selectedBrush || h == r->selectedFont)
        return false;
    r->live.erase(h);
    return true;
}

bool FakeDevice::selectClipRgn(Handle region)
{
    // selectClipRgn replaces the clip whatever the handle. extSelectClipRgn does so only in
    // RGN_COPY mode.
    r->clip = region;
    return log({"selectClipRgn", {region}, {}, {}});
}

bool FakeDevice::extSelectClipRgn(Handle region, std::int32_t mode)
{
    if (mode == RGN_COPY)
        r->clip = region;
    return log({"extSelectClipRgn", {region, mode}, {}, {}});
}

bool FakeDevice::selectClipPath(std::int32_t mode)
{
    return log({"selectClipPath", {mode}, {}, {}});
}

std::int32_t FakeDevice::setMapMode(std::int32_t mode)
{
    log({"setMapMode", {mode}, {}, {}});
    // setMapMode, setBkMode, setPolyFillMode, setTextColor and setBkColor return a fixed value,
    // not the one set before. setROP2 alone keeps and returns the previous mode.
    return MM_TEXT;
}

std::int32_t FakeDevice::setBkMode(std::int32_t mode)
{
    log({"setBkMode", {mode}, {}, {}});
    return OPAQUE;
}

std::int32_t FakeDevice::setROP2(std::int32_t rop)
{
    log({"setROP2", {rop}, {}, {}});
    const std::int32_t previous = r->rop2;
    r->rop2 = rop;
    return previous;
}

std::int32_t FakeDevice::setPolyFillMode(std::int32_t mode)
{
    log({"setPolyFillMode", {mode}, {}, {}});
    return ALTERNATE;
}

Color FakeDevice::setTextColor(Color color)
{
    log({"setTextColor", {color}, {}, {}});
    return 0;
}

Color FakeDevice::setBkColor(Color color)
{
    log({"setBkColor", {color}, {}, {}});
    return 0xFFFFFF;
}

bool FakeDevice::setWorldTransform(const XForm&)
{
    // The transform is not stored. Only the call itself is logged.
    return log({"setWorldTransform", {}, {}, {}});
}

std::int32_t FakeDevice::saveDC()
{
    log({"saveDC", {}, {}, {}});
    return 1;
}

bool FakeDevice::restoreDC(std::int32_t level)
{
    return log({"restoreDC", {level}, {}, {}});
}

bool FakeDevice::beginPath()
{
    return log({"beginPath", {}, {}, {}});
}
bool FakeDevice::endPath()
{
    return log({"endPath", {}, {}, {}});
}
bool FakeDevice::abortPath()
{
    return log({"abortPath", {}, {}, {}});
}
bool FakeDevice::closeFigure()
{
    return log({"closeFigure", {}, {}, {}});
}
bool FakeDevice::fillPath()
{
    // The fill calls log pen and brush, so a test can tell which objects were selected when the
    // path was filled.
    return log({"fillPath", {r->selectedPen, r->selectedBrush}, {}, {}});
}
bool FakeDevice::strokePath()
{
    return log({"strokePath", {}, {}, {}});
}
bool FakeDevice::strokeAndFillPath()
{
    return log({"strokeAndFillPath", {r->selectedPen, r->selectedBrush}, {}, {}});
}

bool FakeDevice::moveTo(Point p)
{
    return log({"moveTo", {}, {p}, {}});
}

bool FakeDevice::lineTo(Point p)
{
    return log({"lineTo", {}, {p}, {}});
}

bool FakeDevice::polyline(std::span<const Point> points)
{
    return log({"polyline", {r->selectedPen}, {points.begin(), points.end()}, {}});
}

bool FakeDevice::polylineTo(std::span<const Point> points)
{
    return log({"polylineTo", {r->selectedPen}, {points.begin(), points.end()}, {}});
}

bool FakeDevice::polyBezier(std::span<const Point> points)
{
    return log({"polyBezier", {r->selectedPen}, {points.begin(), points.end()}, {}});
}

bool FakeDevice::polyBezierTo(std::span<const Point> points)
{
    return log({"polyBezierTo", {}, {points.begin(), points.end()}, {}});
}

bool FakeDevice::arc(const Rect& box, Point start, Point end)
{
    // Arcs, ellipses, round rectangles, chords and pies log the raster mode in force, so mask
    // mixes can be checked.
    return log({"arc", {r->rop2}, {{box.left, box.top}, {box.right, box.bottom}, start, end}, {}});
}

bool FakeDevice::polygon(std::span<const Point> points)
{
    return log({"polygon", {r->selectedPen, r->selectedBrush}, {points.begin(), points.end()}, {}});
}

bool FakeDevice::rectangle(const Rect& box)
{
    return log({"rectangle", {r->selectedPen, r->selectedBrush}, corners(box), {}});
}

bool FakeDevice::roundRect(const Rect& box, std::int32_t cornerWidth, std::int32_t cornerHeight)
{
    return log({"roundRect", {cornerWidth, cornerHeight, r->rop2}, corners(box), {}});
}

bool FakeDevice::ellipse(const Rect& box)
{
    return log({"ellipse", {r->rop2}, corners(box), {}});
}

bool FakeDevice::chord(const Rect& box, Point start, Point end)
{
    return log({"chord", {r->rop2}, {{box.left, box.top}, {box.right, box.bottom}, start, end}, {}});
}

bool FakeDevice::pie(const Rect& box, Point start, Point end)
{
    return log({"pie", {r->rop2}, {{box.left, box.top}, {box.right, box.bottom}, start, end}, {}});
}

bool FakeDevice::extTextOut(Point origin, std::u16string_view text, std::uint32_t options, const Rect*,
                            std::span<const std::int32_t>)
{
    // Logs the options and the selected font. The clip rectangle and the advances are ignored.
    return log({"extTextOut", {options, r->selectedFont}, {origin}, std::u16string(text)});
}

std::int32_t FakeDevice::drawText(std::u16string_view text, const Rect& box, std::uint32_t format)
{
    log({"drawText", {format, r->selectedFont}, corners(box), std::u16string(text)});
    return text.empty() ? 0 : 1;
}

bool FakeDevice::stretchImage(const Rect& dest, const ImagePixels& image)
{
    if (!image.valid())
        return false;
    return log({"stretchImage", {image.width, image.height}, corners(dest), {}});
}

std::unique_ptr<DeviceContext> FakePages::createPage(const QString& path, const ReferenceDevice& reference,
                                                     const Rect& frame)
{
    auto recorded = std::make_shared<Recorded>();
    // The page is listed before the failure check, so a failed creation still records its path,
    // reference and frame, with a null device.
    pages.push_back({path, reference, frame, recorded, nullptr});
    if (failCreate)
        return nullptr;
    auto device = std::make_unique<FakeDevice>(recorded);
    // Keeps a raw pointer so closePage can match the device. The caller owns the device.
    pages.back().device = device.get();
    return device;
}

bool FakePages::closePage(DeviceContext& page)
{
    // Pages are found by device address, and a device this factory did not make gives false. With
    // failClose set, the page is still marked closed but the call reports failure.
    for (Page& entry : pages) {
        if (entry.device == &page) {
            entry.device = nullptr;
            return !failClose;
        }
    }
    return false;
}

} // namespace meta::test
