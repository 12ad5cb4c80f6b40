/*
 * Plays a parsed EMF file onto a DeviceContext, scaled into a destination rectangle. Player keeps
 * the file's mapping state in a Mapping: map mode, window and viewport, world transform, text
 * alignment, arc direction, current position and font. SAVEDC and RESTOREDC push and pop this
 * state together with the device's own levels. After each mapping change, the device transform is
 * set to world, then page, then the frame transform base_. File object indexes map to device
 * handles in objects_, and fonts are also kept as LogFont for text alignment. kHandlers pairs each
 * record type with its support level and a handler; play dispatches through it, and at the end
 * restores the device and deletes every object the file created.
 */
#include "client/meta/device/EmfPlayer.hpp"

#include "client/meta/device/Dib.hpp"
#include "client/meta/device/EmfReader.hpp"
#include "client/meta/device/EmfRecords.hpp"
#include "client/meta/device/GdiObjects.hpp"
#include "client/meta/device/MetafilePlayer.hpp"
#include "client/meta/device/Numbers.hpp"
#include "client/meta/device/TextLayout.hpp"

#include <QLoggingCategory>
#include <QTransform>

#include <uemf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <unordered_map>

// Skipped records are logged at debug level, and the category's default threshold is warnings.
Q_LOGGING_CATEGORY(lcPlayer, "marvisten.meta.player", QtWarningMsg)

namespace meta {

namespace {

Point clamped(Point p)
{
    // Every coordinate taken from the file passes through clampCoordinate before it reaches the
    // device.
    return {clampCoordinate(p.x), clampCoordinate(p.y)};
}

Rect clamped(const Rect& r)
{
    return {clampCoordinate(r.left), clampCoordinate(r.top), clampCoordinate(r.right), clampCoordinate(r.bottom)};
}

std::vector<Point> clamped(std::vector<Point> points)
{
    for (Point& p : points)
        p = clamped(p);
    return points;
}

// MWT_SET, which libUEMF does not name; SETWORLDTRANSFORM works this way.
constexpr std::uint32_t kSetTransform = 4;

// One Mapping is copied whole by SAVEDC and RESTOREDC. The defaults are MM_TEXT, unit extents and
// an identity world, so the page transform is the identity until a record changes it.
struct Mapping {
    std::int32_t mapMode = MM_TEXT;
    QPointF windowOrg, viewportOrg;
    QSizeF windowExt{1, 1}, viewportExt{1, 1};
    QTransform world;
    std::uint32_t textAlign = 0;
    std::uint32_t arcDirection = U_AD_COUNTERCLOCKWISE;
    Point position;
    // font is the font currently selected by the file, and alignText uses it to measure text; it
    // starts as the system font.
    LogFont font = Selection::systemFont();
};

// Plays the records of a parsed file; one handler per record kind, found
// through the table below.
class Player {
public:
    Player(const EmfFile& file, DeviceContext& dc, const QRectF& dest)
        : file_(file)
        , dc_(dc)
    {
        const EmfHeader& h = file.header;
        // Pixels per millimetre come from the header's device size. The value is 1 when either
        // number is zero or negative, which keeps the frame conversion from dividing by zero.
        pxPerMmX_ = (h.deviceWidthMm > 0 && h.deviceWidthPx > 0) ? double(h.deviceWidthPx) / h.deviceWidthMm : 1;
        pxPerMmY_ = (h.deviceHeightMm > 0 && h.deviceHeightPx > 0) ? double(h.deviceHeightPx) / h.deviceHeightMm : 1;
        // The frame is in hundredths of a millimetre, hence the division by 100. Example: a frame
        // right of 21000 at 3.78 px/mm gives 793.8 pixels.
        QRectF picture(QPointF(h.frame.left * pxPerMmX_ / 100, h.frame.top * pxPerMmY_ / 100),
                       QPointF(h.frame.right * pxPerMmX_ / 100, h.frame.bottom * pxPerMmY_ / 100));
        // When the frame is empty or inverted, the inclusive device bounds are used instead. The
        // +1 makes bounds of 0..99 cover 100 pixels.
        if (!(picture.width() > 0 && picture.height() > 0))
            picture =
                QRectF(QPointF(h.bounds.left, h.bounds.top), QPointF(h.bounds.right + 1.0, h.bounds.bottom + 1.0));
        // base_ maps the picture onto dest. Example: picture x from 0 to 100 and dest left 50,
        // width 200 give sx 2 and an x offset of 50. When this fails, drawable_ stays false and
        // base_ stays the identity.
        if (picture.width() > 0 && picture.height() > 0 && dest.width() != 0 && dest.height() != 0) {
            const double sx = dest.width() / picture.width();
            const double sy = dest.height() / picture.height();
            base_ = QTransform(sx, 0, 0, sy, dest.left() - picture.left() * sx, dest.top() - picture.top() * sy);
            drawable_ = true;
        }
    }

    bool drawable() const { return drawable_; }

    PlayResult play();

    // ---- drawing ----------------------------------------------------------------

    bool polyPoints(const RecordView& r, bool (DeviceContext::*draw)(std::span<const Point>))
    {
        // After drawing, the current position moves to the last point so that later LINETO records
        // continue from it. An empty list leaves the position unchanged.
        std::vector<Point> pts;
        if (!readPolyPoints(r, pts))
            return false;
        pts = clamped(std::move(pts));
        if (!(dc_.*draw)(pts))
            return false;
        if (!pts.empty())
            m_.position = pts.back();
        return true;
    }

    // POLYLINETO and POLYBEZIERTO run from the current position and, in a
    // path, continue its figure.
    bool drawTo(const RecordView& r, bool (DeviceContext::*draw)(std::span<const Point>))
    {
        std::vector<Point> pts;
        // An empty list is refused here, because there would be no last point to become the
        // position.
        if (!readPolyPoints(r, pts) || pts.empty())
            return false;
        pts = clamped(std::move(pts));
        if (!(dc_.*draw)(pts))
            return false;
        m_.position = pts.back();
        return true;
    }

    bool polyPoly(const RecordView& r, bool closed)
    {
        std::vector<std::uint32_t> counts;
        std::vector<Point> pts;
        if (!readPolyPolyPoints(r, counts, pts))
            return false;
        // The counts are summed in 64 bits. A sum that differs from the number of points refuses
        // the record before any drawing, which keeps every span below inside pts.
        std::uint64_t sum = 0;
        for (std::uint32_t c : counts)
            sum += c;
        if (sum != pts.size())
            return false;
        pts = clamped(std::move(pts));
        // Outside a path, all polygons of the record are drawn into one path of their own and
        // filled together under the current fill mode. Inside the file's own path, they are added
        // to that path.
        const bool ownPath = closed && !inPath_;
        if (ownPath)
            dc_.beginPath();
        std::size_t start = 0;
        for (std::uint32_t c : counts) {
            const std::span<const Point> one(pts.data() + start, c);
            if (closed)
                dc_.polygon(one);
            else
                dc_.polyline(one);
            start += c;
        }
        if (ownPath) {
            dc_.endPath();
            return dc_.strokeAndFillPath();
        }
        return true;
    }

    bool box(const RecordView& r, bool (DeviceContext::*draw)(const Rect&))
    {
        U_EMRRECTANGLE record;
        return r.read(record) && (dc_.*draw)(clamped(rectOf(record.rclBox)));
    }

    bool roundRect(const RecordView& r)
    {
        U_EMRROUNDRECT record;
        return r.read(record) && dc_.roundRect(clamped(rectOf(record.rclBox)), clampCoordinate(record.szlCorner.cx),
                                               clampCoordinate(record.szlCorner.cy));
    }

    bool arcLike(const RecordView& r, bool (DeviceContext::*draw)(const Rect&, Point, Point), bool moves)
    {
        U_EMRARC record;
        if (!r.read(record))
            return false;
        Point start = clamped(pointOf(record.ptlStart));
        Point end = clamped(pointOf(record.ptlEnd));
        // Swapping start and end makes a clockwise arc cover the same points as the
        // counterclockwise arc from end to start.
        if (m_.arcDirection == U_AD_CLOCKWISE)
            std::swap(start, end);
        if (!(dc_.*draw)(clamped(rectOf(record.rclBox)), start, end))
            return false;
        if (moves) {
            // After a swap, start holds the file's end point, so ARCTO always leaves the position
            // at the file's end point.
            m_.position = m_.arcDirection == U_AD_CLOCKWISE ? start : end;
            dc_.moveTo(m_.position);
        }
        return true;
    }

    // MOVETOEX and LINETO
    bool toPoint(const RecordView& r, bool (DeviceContext::*move)(Point))
    {
        // MOVETOEX and LINETO share one layout, so one struct reads both.
        U_EMRLINETO record;
        if (!r.read(record))
            return false;
        const Point p = clamped(pointOf(record.ptl));
        if (!(dc_.*move)(p))
            return false;
        m_.position = p;
        return true;
    }

    bool stretchDIBits(const RecordView& r)
    {
        U_EMRSTRETCHDIBITS record;
        std::int32_t dibHeight = 0;
        // The DIB height is read from inside the record to learn the row order. i32 reads it only
        // when it lies in the record.
        if (!r.read(record) ||
            !r.i32(std::uint64_t(record.offBmiSrc) + offsetof(U_BITMAPINFOHEADER, biHeight), dibHeight))
            return false;
        // Only bitmaps in RGB colours copied with SRCCOPY are played. Both the header block and
        // the bits must lie in the record before they are taken as subspans.
        if (record.iUsageSrc != U_DIB_RGB_COLORS || record.dwRop != U_SRCCOPY ||
            !r.fits(record.offBmiSrc, record.cbBmiSrc) || !r.fits(record.offBitsSrc, record.cbBitsSrc))
            return false;
        DecodedImage image;
        if (!decodeDib(r.bytes().subspan(record.offBmiSrc, record.cbBmiSrc),
                       r.bytes().subspan(record.offBitsSrc, record.cbBitsSrc), image))
            return false;
        const Point src = pointOf(record.Src);
        const Point srcSize = pointOf(record.cSrc);
        // A bottom-up bitmap measures the source rectangle from its bottom row.
        const std::int64_t top = dibHeight > 0 ? std::int64_t(image.height) - src.y - srcSize.y : src.y;
        // Cropping happens only when the source rectangle is not the whole image.
        if (src.x != 0 || top != 0 || srcSize.x != image.width || srcSize.y != image.height)
            image = cropImage(image, src.x, top, srcSize.x, srcSize.y);
        const Point dest = pointOf(record.Dest);
        const Point destSize = pointOf(record.cDest);
        // The corners are summed in 64 bits before clamping, so a large destination size cannot
        // overflow.
        const Rect box{clampCoordinate(dest.x), clampCoordinate(dest.y),
                       clampCoordinate(std::int64_t(dest.x) + destSize.x),
                       clampCoordinate(std::int64_t(dest.y) + destSize.y)};
        return dc_.stretchImage(box, image.view());
    }

    // ---- text -------------------------------------------------------------------

    bool text(const RecordView& r, bool wide)
    {
        TextRecord record;
        if (!readTextRecord(r, record))
            return false;
        const U_EMRTEXT& text = record.fixed.emrtext;
        // Glyph-index text is refused, since its string holds glyph numbers rather than
        // characters.
        if (text.fOptions & U_ETO_GLYPH_INDEX)
            return false;
        const Rect clip = clamped(record.rect);
        std::u16string s;
        if (wide) {
            if (!r.utf16(text.offString, text.nChars, s))
                return false;
        } else {
            // Each byte becomes the char16_t of the same value. The nChars check first keeps the
            // count small before fits is asked about the range.
            if (text.nChars > r.size() || !r.fits(text.offString, text.nChars))
                return false;
            s.resize(text.nChars);
            for (std::uint32_t i = 0; i < text.nChars; ++i)
                s[i] = char16_t(r.bytes()[text.offString + i]);
        }
        std::vector<std::uint32_t> raw;
        const bool pdy = (text.fOptions & U_ETO_PDY) != 0;
        // With ETO_PDY the array holds x,y pairs, and only every second value (the x) is kept.
        // Example: 3 characters read 6 values and keep indexes 0, 2 and 4.
        if (record.offDx != 0 && !r.u32s(record.offDx, std::uint64_t(text.nChars) * (pdy ? 2 : 1), raw))
            return false;
        std::vector<std::int32_t> advances;
        advances.reserve(text.nChars);
        for (std::size_t i = 0; i < raw.size(); i += pdy ? 2 : 1)
            advances.push_back(std::clamp(std::int32_t(raw[i]), -kCoordinateLimit, kCoordinateLimit));

        // The clip and opaque flags are passed only when the record carries a rectangle, and that
        // rectangle is then given as the clip.
        const std::uint32_t drawOptions = record.hasRect ? (text.fOptions & (ETO_CLIPPED | ETO_OPAQUE)) : 0;
        const Point origin = alignedOrigin(clamped(pointOf(text.ptlReference)), s, advances);
        return dc_.extTextOut(origin, s, drawOptions, record.hasRect ? &clip : nullptr, advances);
    }

    Point alignedOrigin(Point reference, std::u16string_view s, std::span<const std::int32_t> given)
    {
        const AlignedText placed = alignText(m_.textAlign, reference, m_.position, m_.font, s, given);
        // With TA_UPDATECP, text starts at the current position and moves it. The device is moved
        // too, so that later LINETO records start from there.
        if ((m_.textAlign & TA_UPDATECP) && placed.position != m_.position) {
            m_.position = clamped(placed.position);
            dc_.moveTo(m_.position);
        }
        return clamped(placed.origin);
    }

    // ---- paths ------------------------------------------------------------------

    bool beginPath()
    {
        // inPath_ becomes true only when the device began a path, and polyPoly relies on it to
        // decide whether to open its own path.
        inPath_ = dc_.beginPath();
        return inPath_;
    }

    bool endPath(bool (DeviceContext::*end)())
    {
        // inPath_ is cleared whether or not the device ends the path.
        inPath_ = false;
        return (dc_.*end)();
    }

    // ---- clipping ---------------------------------------------------------------

    bool clipRegion(const RecordView& r)
    {
        ClipRegionRecord record;
        if (!readClipRegion(r, record) || record.mode < RGN_AND || record.mode > RGN_COPY)
            return false;
        if (!record.hasRegion)
            return record.mode == RGN_COPY && dc_.selectClipRgn(0);
        for (Rect& box : record.rects)
            box = clamped(box);
        // Region records are in device units: map them with the frame's
        // transform only, not with the file's own world and page mapping.
        if (!dc_.setWorldTransform(toXForm(base_)))
            return false;
        const bool ok = clipWithRegion(dc_, dc_.createRegion(record.rects), std::int32_t(record.mode));
        // The full file transform is put back after the region is applied, and its result does not
        // affect ok.
        applyTransform();
        return ok;
    }

    bool clipRect(const RecordView& r, std::int32_t mode)
    {
        U_EMRINTERSECTCLIPRECT record;
        // The clip rectangle is in logical units under the current transform, unlike the region
        // records.
        return r.read(record) && clipWithRegion(dc_, dc_.createRectRgn(clamped(rectOf(record.rclClip))), mode);
    }

    bool selectClipPath(const RecordView& r)
    {
        U_EMRSELECTCLIPPATH record;
        return r.read(record) && dc_.selectClipPath(std::int32_t(record.iMode));
    }

    // ---- objects ----------------------------------------------------------------

    bool createPen(const RecordView& r)
    {
        U_EMRCREATEPEN record;
        if (!r.read(record))
            return false;
        const U_LOGPEN& pen = record.lopn;
        // The width is taken from its x part and clamped to 0..kCoordinateLimit.
        return store(record.ihPen,
                     dc_.createPen(penStyle(pen.lopnStyle), std::clamp(pen.lopnWidth.x, 0, kCoordinateLimit),
                                   colorOf(pen.lopnColor)));
    }

    bool extCreatePen(const RecordView& r)
    {
        U_EMREXTCREATEPEN record;
        // The record is read only up to elpHatch, so dash arrays and anything after them are never
        // read.
        if (!r.read(record, offsetof(U_EMREXTCREATEPEN, elp) + offsetof(U_EXTLOGPEN, elpHatch)))
            return false;
        const U_EXTLOGPEN& pen = record.elp;
        // A pen whose brush style is null draws nothing, so it becomes PS_NULL.
        const std::int32_t style = pen.elpBrushStyle == U_BS_NULL ? PS_NULL : penStyle(pen.elpPenStyle);
        return store(record.ihPen,
                     dc_.createPen(style, std::int32_t(std::min<std::uint32_t>(pen.elpWidth, kCoordinateLimit)),
                                   colorOf(pen.elpColor)));
    }

    bool createBrush(const RecordView& r)
    {
        U_EMRCREATEBRUSHINDIRECT record;
        if (!r.read(record))
            return false;
        const U_LOGBRUSH& brush = record.lb;
        return store(record.ihBrush, createBrushIndirect(dc_, brush.lbStyle, brush.lbHatch, colorOf(brush.lbColor)));
    }

    bool createFont(const RecordView& r)
    {
        std::uint32_t index = 0;
        LogFont lf;
        // The LogFont is kept only when the device created the font and the index was stored.
        if (!readFont(r, index, lf) || !store(index, dc_.createFont(lf)))
            return false;
        fonts_[index] = lf;
        return true;
    }

    bool selectObject(const RecordView& r)
    {
        U_EMRSELECTOBJECT record;
        if (!r.read(record))
            return false;
        const std::uint32_t index = record.ihObject;
        const auto h = object(index);
        // Stock indexes skip the lookup in objects_. A zero result from the device means the
        // selection failed.
        if (!h || dc_.selectObject(*h) == 0)
            return false;
        // Only a stock font changes m_.font. A non-stock index changes it only when it is in
        // fonts_, so selecting a pen or brush leaves the font alone.
        if (index & STOCK_OBJECT) {
            if (const auto stock = stockObject(index); stock && std::holds_alternative<LogFont>(*stock))
                m_.font = std::get<LogFont>(*stock);
        } else if (auto it = fonts_.find(index); it != fonts_.end()) {
            m_.font = it->second;
        }
        return true;
    }

    bool deleteObject(const RecordView& r)
    {
        U_EMRDELETEOBJECT record;
        if (!r.read(record))
            return false;
        auto it = objects_.find(record.ihObject);
        if (it == objects_.end())
            return false;
        // fonts_ is erased too, so that an index later reused for a pen cannot change m_.font.
        dc_.deleteObject(it->second);
        objects_.erase(it);
        fonts_.erase(record.ihObject);
        return true;
    }

    // ---- state ------------------------------------------------------------------

    bool saveDC()
    {
        if (dc_.saveDC() == 0)
            return false;
        // A Mapping is pushed only when the device saved, which keeps saved_ in step with the
        // device's levels.
        saved_.push_back(m_);
        return true;
    }

    bool restoreDC(const RecordView& r)
    {
        U_EMRRESTOREDC record;
        if (!r.read(record))
            return false;
        const std::int64_t relative = record.iRelative;
        // Only negative, relative levels are accepted. Example: with 3 saved levels, relative -2
        // keeps 1, restores saved_[1] and leaves 1 entry.
        if (relative >= 0 || -relative > std::int64_t(saved_.size()) || !dc_.restoreDC(record.iRelative))
            return false;
        const std::size_t keep = saved_.size() - std::size_t(-relative);
        m_ = saved_[keep];
        saved_.resize(keep);
        // The transform is applied again, because the restored mapping can differ from the
        // device's current transform.
        return applyTransform();
    }

    bool setMapMode(const RecordView& r)
    {
        U_EMRSETMAPMODE record;
        return r.read(record) && validMapMode(record.iMode) &&
               mapping([&] { m_.mapMode = std::int32_t(record.iMode); });
    }

    // SETWINDOWEXTEX and SETVIEWPORTEXTEX
    bool extent(const RecordView& r, QSizeF& extent)
    {
        U_EMRSETWINDOWEXTEX record;
        // A zero extent is refused, because the page transform divides by the window extent.
        if (!r.read(record) || record.szlExtent.cx == 0 || record.szlExtent.cy == 0)
            return false;
        return mapping([&] { extent = QSizeF(record.szlExtent.cx, record.szlExtent.cy); });
    }

    // SETWINDOWORGEX and SETVIEWPORTORGEX
    bool origin(const RecordView& r, QPointF& origin)
    {
        U_EMRSETWINDOWORGEX record;
        return r.read(record) && mapping([&] { origin = QPointF(record.ptlOrigin.x, record.ptlOrigin.y); });
    }

    // SCALEVIEWPORTEXTEX and SCALEWINDOWEXTEX
    bool scaleExtent(const RecordView& r, QSizeF& extent)
    {
        U_EMRSCALEVIEWPORTEXTEX record;
        // Zero denominators are refused. Example: a viewport width of 1000 scaled by 1/2 becomes
        // 500; the arithmetic is in double, so odd sizes are not truncated.
        if (!r.read(record) || record.xDenom == 0 || record.yDenom == 0)
            return false;
        return mapping([&] {
            extent =
                QSizeF(extent.width() * record.xNum / record.xDenom, extent.height() * record.yNum / record.yDenom);
        });
    }

    bool worldTransform(const RecordView& r, bool modify)
    {
        U_EMRMODIFYWORLDTRANSFORM record;
        if (!r.read(record, modify ? sizeof record : sizeof(U_EMRSETWORLDTRANSFORM)))
            return false;
        const XForm x = xformOf(record.xform);
        // A non-finite matrix is refused before the mapping changes.
        if (!isFinite(x))
            return false;
        const QTransform t = toQTransform(x);
        // SETWORLDTRANSFORM always takes the replace path.
        const std::uint32_t mode = modify ? record.iMode : kSetTransform;
        return mapping([&] {
            switch (mode) {
            case U_MWT_IDENTITY:
                m_.world = QTransform();
                break;
            // QTransform applies the left factor first, so left multiply applies t before the
            // current world transform.
            case U_MWT_LEFTMULTIPLY:
                m_.world = t * m_.world;
                break;
            case U_MWT_RIGHTMULTIPLY:
                m_.world = m_.world * t;
                break;
            // Any other mode replaces the world transform with t.
            default:
                m_.world = t;
                break;
            }
        });
    }

    // The records that set one mode or colour of the device context.
    bool setMode(const RecordView& r, std::int32_t (DeviceContext::*set)(std::int32_t))
    {
        U_EMRSETBKMODE record;
        return r.read(record) && (dc_.*set)(std::int32_t(record.iMode)) != MODE_ERROR;
    }

    bool setColor(const RecordView& r, Color (DeviceContext::*set)(Color))
    {
        U_EMRSETTEXTCOLOR record;
        if (!r.read(record))
            return false;
        (dc_.*set)(colorOf(record.crColor));
        return true;
    }

    bool setTextAlign(const RecordView& r)
    {
        U_EMRSETTEXTALIGN record;
        if (!r.read(record))
            return false;
        // The alignment is stored as given and is read by alignText for each text record.
        m_.textAlign = record.iMode;
        return true;
    }

    bool setArcDirection(const RecordView& r)
    {
        U_EMRSETARCDIRECTION record;
        if (!r.read(record) ||
            (record.iArcDirection != U_AD_COUNTERCLOCKWISE && record.iArcDirection != U_AD_CLOCKWISE))
            return false;
        m_.arcDirection = record.iArcDirection;
        return true;
    }

    DeviceContext& dc() { return dc_; }
    Mapping& state() { return m_; }

private:
    // The metric and English modes scale by pixels per millimetre and negate y so that y grows
    // upward. Example: MM_LOMETRIC at 4 px/mm gives 0.4 and -0.4. A twip is 1/1440 inch, which is
    // 25.4/1440 mm.
    QTransform pageTransform() const
    {
        double sx = 1, sy = 1;
        switch (m_.mapMode) {
        case MM_LOMETRIC:
            sx = pxPerMmX_ * 0.1;
            sy = -pxPerMmY_ * 0.1;
            break;
        case MM_HIMETRIC:
            sx = pxPerMmX_ * 0.01;
            sy = -pxPerMmY_ * 0.01;
            break;
        case MM_LOENGLISH:
            sx = pxPerMmX_ * 0.254;
            sy = -pxPerMmY_ * 0.254;
            break;
        case MM_HIENGLISH:
            sx = pxPerMmX_ * 0.0254;
            sy = -pxPerMmY_ * 0.0254;
            break;
        case MM_TWIPS:
            sx = pxPerMmX_ * 25.4 / 1440;
            sy = -pxPerMmY_ * 25.4 / 1440;
            break;
        case MM_ISOTROPIC:
        case MM_ANISOTROPIC: {
            sx = m_.windowExt.width() != 0 ? m_.viewportExt.width() / m_.windowExt.width() : 1;
            sy = m_.windowExt.height() != 0 ? m_.viewportExt.height() / m_.windowExt.height() : 1;
            // Isotropic mode uses the smaller magnitude on both axes, and each axis keeps its own
            // sign. Example: sx 2 and sy -3 become 2 and -2.
            if (m_.mapMode == MM_ISOTROPIC) {
                const double s = std::min(std::abs(sx), std::abs(sy));
                sx = std::copysign(s, sx);
                sy = std::copysign(s, sy);
            }
            break;
        }
        default:
            break;
        }
        // The translation maps the window origin onto the viewport origin: x' = viewportOrg + (x -
        // windowOrg) * sx.
        return QTransform(sx, 0, 0, sy, m_.viewportOrg.x() - m_.windowOrg.x() * sx,
                          m_.viewportOrg.y() - m_.windowOrg.y() * sy);
    }

    bool applyTransform()
    {
        // The world transform applies first, then the page transform, then base_ into dest. A
        // non-finite result is never sent to the device.
        const XForm x = toXForm(m_.world * pageTransform() * base_);
        return isFinite(x) && dc_.setWorldTransform(x);
    }

    // Changes the mapping; a change whose transform the device refuses is
    // undone.
    template <typename Change> bool mapping(Change&& change)
    {
        return changeMapping(m_, std::forward<Change>(change), [this] { return applyTransform(); });
    }

    std::optional<Handle> object(std::uint32_t index) const
    {
        // Stock indexes go to the device as handles without change and are never stored.
        if (index & STOCK_OBJECT)
            return Handle(index);
        auto it = objects_.find(index);
        if (it == objects_.end())
            return std::nullopt;
        return it->second;
    }

    bool store(std::uint32_t index, Handle h)
    {
        // A zero handle, index 0 and stock-flagged indexes are refused, so objects_ holds only
        // real, file-created objects.
        if (h == 0 || index == 0 || (index & STOCK_OBJECT))
            return false;
        // A file that reuses an index without deleting its object first
        // would leak it in the device.
        if (auto it = objects_.find(index); it != objects_.end())
            dc_.deleteObject(it->second);
        objects_[index] = h;
        return true;
    }

    const EmfFile& file_;
    DeviceContext& dc_;
    // The frame-to-dest transform. It is the identity unless drawable_ is true.
    QTransform base_;
    bool drawable_ = false;
    double pxPerMmX_ = 1, pxPerMmY_ = 1;
    Mapping m_;
    // saved_ holds one Mapping per successful SAVEDC, the newest last.
    std::vector<Mapping> saved_;
    // File object index to device handle; play deletes whatever is still here at the end.
    std::unordered_map<std::uint32_t, Handle> objects_;
    std::unordered_map<std::uint32_t, LogFont> fonts_;
    bool inPath_ = false;
};

// ---- the records, by chapter of the format ---------------------------------------

using namespace records;
using Entry = records::Handler<Player>;
using R = const RecordView&;

constexpr const char* kInPath = "in a path it continues the figure, as LINETO does";

// Each entry pairs a support level (type, chapter and optional note) with a handler. The header
// and end-of-file entries have no handler, because play never passes those records.
const Entry kHandlers[] = {
    // Drawing
    {full(U_EMR_POLYLINE, kDrawing), [](Player& p, R r) { return p.polyPoints(r, &DeviceContext::polyline); }},
    {full(U_EMR_POLYLINE16, kDrawing), [](Player& p, R r) { return p.polyPoints(r, &DeviceContext::polyline); }},
    {full(U_EMR_POLYGON, kDrawing), [](Player& p, R r) { return p.polyPoints(r, &DeviceContext::polygon); }},
    {full(U_EMR_POLYGON16, kDrawing), [](Player& p, R r) { return p.polyPoints(r, &DeviceContext::polygon); }},
    {full(U_EMR_POLYBEZIER, kDrawing), [](Player& p, R r) { return p.polyPoints(r, &DeviceContext::polyBezier); }},
    {full(U_EMR_POLYBEZIER16, kDrawing), [](Player& p, R r) { return p.polyPoints(r, &DeviceContext::polyBezier); }},
    {full(U_EMR_POLYLINETO, kDrawing, kInPath), [](Player& p, R r) { return p.drawTo(r, &DeviceContext::polylineTo); }},
    {full(U_EMR_POLYLINETO16, kDrawing, kInPath),
     [](Player& p, R r) { return p.drawTo(r, &DeviceContext::polylineTo); }},
    {full(U_EMR_POLYBEZIERTO, kDrawing, kInPath),
     [](Player& p, R r) { return p.drawTo(r, &DeviceContext::polyBezierTo); }},
    {full(U_EMR_POLYBEZIERTO16, kDrawing, kInPath),
     [](Player& p, R r) { return p.drawTo(r, &DeviceContext::polyBezierTo); }},
    {full(U_EMR_POLYPOLYLINE, kDrawing), [](Player& p, R r) { return p.polyPoly(r, false); }},
    {full(U_EMR_POLYPOLYLINE16, kDrawing), [](Player& p, R r) { return p.polyPoly(r, false); }},
    {full(U_EMR_POLYPOLYGON, kDrawing), [](Player& p, R r) { return p.polyPoly(r, true); }},
    {full(U_EMR_POLYPOLYGON16, kDrawing), [](Player& p, R r) { return p.polyPoly(r, true); }},
    {full(U_EMR_RECTANGLE, kDrawing), [](Player& p, R r) { return p.box(r, &DeviceContext::rectangle); }},
    {full(U_EMR_ELLIPSE, kDrawing), [](Player& p, R r) { return p.box(r, &DeviceContext::ellipse); }},
    {full(U_EMR_ROUNDRECT, kDrawing), [](Player& p, R r) { return p.roundRect(r); }},
    {full(U_EMR_ARC, kDrawing), [](Player& p, R r) { return p.arcLike(r, &DeviceContext::arc, false); }},
    {full(U_EMR_CHORD, kDrawing), [](Player& p, R r) { return p.arcLike(r, &DeviceContext::chord, false); }},
    {full(U_EMR_PIE, kDrawing), [](Player& p, R r) { return p.arcLike(r, &DeviceContext::pie, false); }},
    {full(U_EMR_MOVETOEX, kDrawing), [](Player& p, R r) { return p.toPoint(r, &DeviceContext::moveTo); }},
    {full(U_EMR_LINETO, kDrawing), [](Player& p, R r) { return p.toPoint(r, &DeviceContext::lineTo); }},
    {partial(U_EMR_ARCTO, kDrawing, "no line to the arc's start"),
     [](Player& p, R r) { return p.arcLike(r, &DeviceContext::arc, true); }},
    {partial(U_EMR_STRETCHDIBITS, kDrawing, "uncompressed bitmaps in RGB colours, copied with SRCCOPY"),
     [](Player& p, R r) { return p.stretchDIBits(r); }},
    ignored<Player>(U_EMR_ANGLEARC, kDrawing),
    ignored<Player>(U_EMR_POLYDRAW, kDrawing),
    ignored<Player>(U_EMR_POLYDRAW16, kDrawing),
    ignored<Player>(U_EMR_SETPIXELV, kDrawing),
    ignored<Player>(U_EMR_EXTFLOODFILL, kDrawing),
    ignored<Player>(U_EMR_FILLRGN, kDrawing, "region painting"),
    ignored<Player>(U_EMR_FRAMERGN, kDrawing, "region painting"),
    ignored<Player>(U_EMR_INVERTRGN, kDrawing, "region painting"),
    ignored<Player>(U_EMR_PAINTRGN, kDrawing, "region painting"),
    ignored<Player>(U_EMR_GRADIENTFILL, kDrawing),
    ignored<Player>(U_EMR_BITBLT, kDrawing, "bitmap"),
    ignored<Player>(U_EMR_STRETCHBLT, kDrawing, "bitmap"),
    ignored<Player>(U_EMR_MASKBLT, kDrawing, "bitmap"),
    ignored<Player>(U_EMR_PLGBLT, kDrawing, "bitmap"),
    ignored<Player>(U_EMR_SETDIBITSTODEVICE, kDrawing, "bitmap"),
    ignored<Player>(U_EMR_ALPHABLEND, kDrawing, "bitmap"),
    ignored<Player>(U_EMR_TRANSPARENTBLT, kDrawing, "bitmap"),
    // Text
    {full(U_EMR_EXTTEXTOUTW, kText,
          "alignment, update of the position, advances, clipping and opaque rectangles; "
          "not glyph indexes"),
     [](Player& p, R r) { return p.text(r, true); }},
    {partial(U_EMR_EXTTEXTOUTA, kText, "bytes read as Latin-1"), [](Player& p, R r) { return p.text(r, false); }},
    ignored<Player>(U_EMR_POLYTEXTOUTA, kText),
    ignored<Player>(U_EMR_POLYTEXTOUTW, kText),
    ignored<Player>(U_EMR_SMALLTEXTOUT, kText),
    ignored<Player>(U_EMR_SETTEXTJUSTIFICATION, kText),
    // Paths
    {full(U_EMR_BEGINPATH, kPaths), [](Player& p, R) { return p.beginPath(); }},
    {full(U_EMR_ENDPATH, kPaths), [](Player& p, R) { return p.endPath(&DeviceContext::endPath); }},
    {full(U_EMR_ABORTPATH, kPaths), [](Player& p, R) { return p.endPath(&DeviceContext::abortPath); }},
    {full(U_EMR_CLOSEFIGURE, kPaths), [](Player& p, R) { return p.dc().closeFigure(); }},
    {full(U_EMR_FILLPATH, kPaths), [](Player& p, R) { return p.dc().fillPath(); }},
    {full(U_EMR_STROKEPATH, kPaths), [](Player& p, R) { return p.dc().strokePath(); }},
    {full(U_EMR_STROKEANDFILLPATH, kPaths), [](Player& p, R) { return p.dc().strokeAndFillPath(); }},
    ignored<Player>(U_EMR_FLATTENPATH, kPaths),
    ignored<Player>(U_EMR_WIDENPATH, kPaths),
    // Clipping
    {full(U_EMR_EXTSELECTCLIPRGN, kClipping), [](Player& p, R r) { return p.clipRegion(r); }},
    {full(U_EMR_SELECTCLIPPATH, kClipping), [](Player& p, R r) { return p.selectClipPath(r); }},
    {full(U_EMR_INTERSECTCLIPRECT, kClipping), [](Player& p, R r) { return p.clipRect(r, RGN_AND); }},
    {full(U_EMR_EXCLUDECLIPRECT, kClipping), [](Player& p, R r) { return p.clipRect(r, RGN_DIFF); }},
    ignored<Player>(U_EMR_OFFSETCLIPRGN, kClipping),
    ignored<Player>(U_EMR_SETMETARGN, kClipping),
    // State
    {full(U_EMR_SAVEDC, kState), [](Player& p, R) { return p.saveDC(); }},
    {full(U_EMR_RESTOREDC, kState), [](Player& p, R r) { return p.restoreDC(r); }},
    {full(U_EMR_SETMAPMODE, kState), [](Player& p, R r) { return p.setMapMode(r); }},
    {full(U_EMR_SETWINDOWEXTEX, kState), [](Player& p, R r) { return p.extent(r, p.state().windowExt); }},
    {full(U_EMR_SETVIEWPORTEXTEX, kState), [](Player& p, R r) { return p.extent(r, p.state().viewportExt); }},
    {full(U_EMR_SETWINDOWORGEX, kState), [](Player& p, R r) { return p.origin(r, p.state().windowOrg); }},
    {full(U_EMR_SETVIEWPORTORGEX, kState), [](Player& p, R r) { return p.origin(r, p.state().viewportOrg); }},
    {full(U_EMR_SCALEVIEWPORTEXTEX, kState), [](Player& p, R r) { return p.scaleExtent(r, p.state().viewportExt); }},
    {full(U_EMR_SCALEWINDOWEXTEX, kState), [](Player& p, R r) { return p.scaleExtent(r, p.state().windowExt); }},
    {full(U_EMR_SETWORLDTRANSFORM, kState), [](Player& p, R r) { return p.worldTransform(r, false); }},
    {full(U_EMR_MODIFYWORLDTRANSFORM, kState), [](Player& p, R r) { return p.worldTransform(r, true); }},
    {full(U_EMR_SETBKMODE, kState), [](Player& p, R r) { return p.setMode(r, &DeviceContext::setBkMode); }},
    {full(U_EMR_SETROP2, kState), [](Player& p, R r) { return p.setMode(r, &DeviceContext::setROP2); }},
    {full(U_EMR_SETPOLYFILLMODE, kState), [](Player& p, R r) { return p.setMode(r, &DeviceContext::setPolyFillMode); }},
    {full(U_EMR_SETBKCOLOR, kState), [](Player& p, R r) { return p.setColor(r, &DeviceContext::setBkColor); }},
    {full(U_EMR_SETTEXTCOLOR, kState), [](Player& p, R r) { return p.setColor(r, &DeviceContext::setTextColor); }},
    {full(U_EMR_SETTEXTALIGN, kState), [](Player& p, R r) { return p.setTextAlign(r); }},
    {full(U_EMR_SETARCDIRECTION, kState), [](Player& p, R r) { return p.setArcDirection(r); }},
    ignored<Player>(U_EMR_SETBRUSHORGEX, kState),
    ignored<Player>(U_EMR_SETMAPPERFLAGS, kState),
    ignored<Player>(U_EMR_SETSTRETCHBLTMODE, kState),
    ignored<Player>(U_EMR_SETCOLORADJUSTMENT, kState),
    ignored<Player>(U_EMR_SETMITERLIMIT, kState),
    ignored<Player>(U_EMR_SETICMMODE, kState, "colour management"),
    ignored<Player>(U_EMR_SETICMPROFILEA, kState, "colour management"),
    ignored<Player>(U_EMR_SETICMPROFILEW, kState, "colour management"),
    ignored<Player>(U_EMR_COLORMATCHTOTARGETW, kState, "colour management"),
    ignored<Player>(U_EMR_SETLAYOUT, kState),
    ignored<Player>(U_EMR_FORCEUFIMAPPING, kState),
    ignored<Player>(U_EMR_SETLINKEDUFIS, kState),
    // Objects
    {full(U_EMR_CREATEPEN, kObjects), [](Player& p, R r) { return p.createPen(r); }},
    {partial(U_EMR_EXTCREATEPEN, kObjects, "style, width and colour; no custom dashes or pattern brushes"),
     [](Player& p, R r) { return p.extCreatePen(r); }},
    {full(U_EMR_CREATEBRUSHINDIRECT, kObjects), [](Player& p, R r) { return p.createBrush(r); }},
    {full(U_EMR_EXTCREATEFONTINDIRECTW, kObjects), [](Player& p, R r) { return p.createFont(r); }},
    {full(U_EMR_SELECTOBJECT, kObjects), [](Player& p, R r) { return p.selectObject(r); }},
    {full(U_EMR_DELETEOBJECT, kObjects), [](Player& p, R r) { return p.deleteObject(r); }},
    ignored<Player>(U_EMR_CREATEMONOBRUSH, kObjects, "pattern brush"),
    ignored<Player>(U_EMR_CREATEDIBPATTERNBRUSHPT, kObjects, "pattern brush"),
    ignored<Player>(U_EMR_SELECTPALETTE, kObjects, "palette"),
    ignored<Player>(U_EMR_CREATEPALETTE, kObjects, "palette"),
    ignored<Player>(U_EMR_SETPALETTEENTRIES, kObjects, "palette"),
    ignored<Player>(U_EMR_RESIZEPALETTE, kObjects, "palette"),
    ignored<Player>(U_EMR_REALIZEPALETTE, kObjects, "palette"),
    ignored<Player>(U_EMR_COLORCORRECTPALETTE, kObjects, "palette"),
    ignored<Player>(U_EMR_CREATECOLORSPACE, kObjects, "colour space"),
    ignored<Player>(U_EMR_CREATECOLORSPACEW, kObjects, "colour space"),
    ignored<Player>(U_EMR_SETCOLORSPACE, kObjects, "colour space"),
    ignored<Player>(U_EMR_DELETECOLORSPACE, kObjects, "colour space"),
    // Other
    {full(U_EMR_HEADER, kOther, "read before playing"), nullptr},
    {full(U_EMR_EOF, kOther, "ends the file"), nullptr},
    ignored<Player>(U_EMR_COMMENT, kOther, "including EMF+ data"),
    ignored<Player>(U_EMR_GLSRECORD, kOther),
    ignored<Player>(U_EMR_GLSBOUNDEDRECORD, kOther),
    ignored<Player>(U_EMR_PIXELFORMAT, kOther),
    ignored<Player>(U_EMR_DRAWESCAPE, kOther, "escape"),
    ignored<Player>(U_EMR_EXTESCAPE, kOther, "escape"),
    ignored<Player>(U_EMR_NAMEDESCAPE, kOther, "escape"),
    ignored<Player>(U_EMR_UNDEF69, kOther, "not defined"),
    ignored<Player>(U_EMR_UNDEF107, kOther, "not defined"),
    ignored<Player>(U_EMR_UNDEF117, kOther, "not defined"),
};

// The handler of each record type, by type.
const std::array<const Entry*, U_EMR_MAX + 1>& handlersByType()
{
    // The table is built once and indexed by record type up to U_EMR_MAX.
    static const auto table = byType<U_EMR_MAX + 1>(std::span<const Entry>(kHandlers));
    return table;
}

PlayResult Player::play()
{
    PlayResult result;
    result.ok = true;
    // The device state saved here is restored at the end, so the file's mapping, clipping and
    // selections do not outlast the play. A level of 0 means the save failed, and then nothing is
    // restored.
    const std::int32_t level = dc_.saveDC();
    // The first transform is base_ alone, because the mapping starts as the identity.
    applyTransform();
    const auto& handlers = handlersByType();
    // The header first and the end-of-file record last, which parseEmf
    // requires, are the file's frame.
    const std::span<const RecordView> drawn = std::span(file_.records).subspan(1, file_.records.size() - 2);
    records::play(
        *this, drawn, [&](const RecordView& r) { return r.type() <= U_EMR_MAX ? handlers[r.type()] : nullptr; }, result,
        [](std::size_t i, const RecordView& r) {
            // i+1 gives the record's position in the whole file, the same number dumpEmf prints.
            qCDebug(lcPlayer) << "skipped record" << i + 1 << recordName(r.type()).c_str();
        });
    // A path that the file left open is abandoned.
    if (inPath_)
        dc_.abortPath();
    if (level > 0)
        dc_.restoreDC(level);
    // The objects are deleted after the device level is restored, when the device's earlier
    // selections are back.
    for (const auto& [index, handle] : objects_)
        dc_.deleteObject(handle);
    objects_.clear();
    return result;
}

} // namespace

std::span<const RecordSupport> emfRecordSupport()
{
    // The support list is built once from kHandlers and kept for the program's life.
    static const std::vector<RecordSupport> support = supportOf(std::span<const Entry>(kHandlers));
    return support;
}

PlayResult playEmf(std::span<const std::uint8_t> data, DeviceContext& dc, const QRectF& dest)
{
    // playMetafile gets the parsing through parseEmf, then plays with Player.
    return playMetafile<Player, EmfFile>(data, dc, dest, parseEmf);
}

PlayResult renderEmf(std::span<const std::uint8_t> data, QPainter& painter, const QRectF& target)
{
    // Painter rendering goes through playEmf, with renderMetafile supplying the device.
    return renderMetafile(playEmf, data, painter, target);
}

} // namespace meta
