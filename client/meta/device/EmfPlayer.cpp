#include "EmfPlayer.hpp"

#include "Dib.hpp"
#include "EmfReader.hpp"
#include "GdiFont.hpp"
#include "GdiObjects.hpp"
#include "PainterDevice.hpp"
#include "TextLayout.hpp"

#include <QLoggingCategory>
#include <QTransform>

#include <uemf.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <unordered_map>

Q_LOGGING_CATEGORY(lcPlayer, "marvisten.meta.player", QtWarningMsg)

namespace meta {

// Record support, by chapter of the format:
//
// Drawing      full:    POLYLINE, POLYGON, POLYBEZIER (and their 16-bit forms),
//                       POLYLINETO, POLYBEZIERTO (and 16-bit; in a path they
//                       continue the figure, as LINETO does), POLYPOLYLINE,
//                       POLYPOLYGON (and 16-bit), RECTANGLE, ROUNDRECT,
//                       ELLIPSE, ARC, CHORD, PIE, MOVETOEX, LINETO
//              partial: ARCTO (no line to the arc's start), STRETCHDIBITS
//                       (uncompressed bitmaps in RGB colours, copied with
//                       SRCCOPY)
//              ignored: ANGLEARC, POLYDRAW, SETPIXELV, EXTFLOODFILL, the
//                       region painters (FILLRGN, FRAMERGN, INVERTRGN,
//                       PAINTRGN), GRADIENTFILL and the other bitmap records
// Text         full:    EXTTEXTOUTW (alignment, update of the position,
//                       advances, clipping and opaque rectangles)
//              partial: EXTTEXTOUTA (bytes read as Latin-1)
//              ignored: glyph-index text, POLYTEXTOUT, SMALLTEXTOUT
// Paths        full:    BEGINPATH, ENDPATH, ABORTPATH, CLOSEFIGURE, FILLPATH,
//                       STROKEPATH, STROKEANDFILLPATH
//              ignored: FLATTENPATH, WIDENPATH
// Clipping     full:    EXTSELECTCLIPRGN, SELECTCLIPPATH, INTERSECTCLIPRECT,
//                       EXCLUDECLIPRECT
//              ignored: OFFSETCLIPRGN, SETMETARGN
// State        full:    SAVEDC, RESTOREDC, SETMAPMODE, SETWINDOWEXTEX,
//                       SETWINDOWORGEX, SETVIEWPORTEXTEX, SETVIEWPORTORGEX,
//                       SCALEVIEWPORTEXTEX, SCALEWINDOWEXTEX,
//                       SETWORLDTRANSFORM, MODIFYWORLDTRANSFORM, SETBKMODE,
//                       SETBKCOLOR, SETTEXTCOLOR, SETROP2, SETPOLYFILLMODE,
//                       SETTEXTALIGN, SETARCDIRECTION
//              ignored: the remaining SET* records (stretch mode, brush
//                       origin, mitre limit, mapper flags, layout, colour
//                       management)
// Objects      full:    CREATEPEN, CREATEBRUSHINDIRECT, EXTCREATEFONTINDIRECTW,
//                       SELECTOBJECT, DELETEOBJECT
//              partial: EXTCREATEPEN (style, width and colour; no custom
//                       dashes or pattern brushes)
//              ignored: pattern brushes, palettes, colour spaces
// Other        ignored: COMMENT (including EMF+ data), escapes
namespace {

// GDI keeps coordinates within 27 bits; so do we, which also keeps Qt's
// dashing and scan conversion bounded for any values a file holds.
constexpr std::int32_t kCoordLimit = 1 << 27;

std::int32_t clampCoord(std::int64_t v)
{
    return std::int32_t(std::clamp<std::int64_t>(v, -kCoordLimit, kCoordLimit));
}

Point clamped(Point p)
{
    return {clampCoord(p.x), clampCoord(p.y)};
}

Rect clamped(const Rect& r)
{
    return {clampCoord(r.left), clampCoord(r.top), clampCoord(r.right), clampCoord(r.bottom)};
}

XForm toXForm(const QTransform& t)
{
    return XForm{float(t.m11()), float(t.m12()), float(t.m21()), float(t.m22()), float(t.dx()), float(t.dy())};
}

bool finite(const XForm& x)
{
    return std::isfinite(x.m11) && std::isfinite(x.m12) && std::isfinite(x.m21) && std::isfinite(x.m22)
        && std::isfinite(x.dx) && std::isfinite(x.dy);
}

constexpr std::uint32_t kArcClockwise = 2;

struct Mapping {
    std::int32_t mapMode = MM_TEXT;
    QPointF windowOrg, viewportOrg;
    QSizeF windowExt{1, 1}, viewportExt{1, 1};
    QTransform world;
    std::uint32_t textAlign = 0;
    std::uint32_t arcDirection = 1;
    Point position;
    LogFont font = Selection::systemFont();
};

class Player {
public:
    Player(const EmfFile& file, DeviceContext& dc, const QRectF& dest) : file_(file), dc_(dc)
    {
        const EmfHeader& h = file.header;
        pxPerMmX_ = (h.deviceWidthMm > 0 && h.deviceWidthPx > 0) ? double(h.deviceWidthPx) / h.deviceWidthMm : 1;
        pxPerMmY_ = (h.deviceHeightMm > 0 && h.deviceHeightPx > 0) ? double(h.deviceHeightPx) / h.deviceHeightMm : 1;
        QRectF picture(QPointF(h.frame.left * pxPerMmX_ / 100, h.frame.top * pxPerMmY_ / 100),
                       QPointF(h.frame.right * pxPerMmX_ / 100, h.frame.bottom * pxPerMmY_ / 100));
        if (!(picture.width() > 0 && picture.height() > 0))
            picture = QRectF(QPointF(h.bounds.left, h.bounds.top), QPointF(h.bounds.right + 1.0, h.bounds.bottom + 1.0));
        if (picture.width() > 0 && picture.height() > 0 && dest.width() != 0 && dest.height() != 0) {
            const double sx = dest.width() / picture.width();
            const double sy = dest.height() / picture.height();
            base_ = QTransform(sx, 0, 0, sy, dest.left() - picture.left() * sx, dest.top() - picture.top() * sy);
            drawable_ = true;
        }
    }

    bool drawable() const { return drawable_; }

    PlayResult play()
    {
        PlayResult result;
        result.ok = true;
        const std::int32_t level = dc_.saveDC();
        applyTransform();
        for (std::size_t i = 1; i + 1 < file_.records.size(); ++i) {
            if (handle(file_.records[i])) {
                ++result.played;
            } else {
                ++result.skipped;
                qCDebug(lcPlayer) << "skipped record" << i << recordName(file_.records[i].type()).c_str();
            }
        }
        if (inPath_)
            dc_.abortPath();
        if (level > 0)
            dc_.restoreDC(level);
        for (const auto& [index, handle] : objects_)
            dc_.deleteObject(handle);
        objects_.clear();
        return result;
    }

private:
    // ---- helpers --------------------------------------------------------------

    QTransform pageTransform() const
    {
        double sx = 1, sy = 1;
        switch (m_.mapMode) {
        case 2: sx = pxPerMmX_ * 0.1; sy = -pxPerMmY_ * 0.1; break;      // MM_LOMETRIC
        case 3: sx = pxPerMmX_ * 0.01; sy = -pxPerMmY_ * 0.01; break;    // MM_HIMETRIC
        case 4: sx = pxPerMmX_ * 0.254; sy = -pxPerMmY_ * 0.254; break;  // MM_LOENGLISH
        case 5: sx = pxPerMmX_ * 0.0254; sy = -pxPerMmY_ * 0.0254; break; // MM_HIENGLISH
        case 6: sx = pxPerMmX_ * 25.4 / 1440; sy = -pxPerMmY_ * 25.4 / 1440; break; // MM_TWIPS
        case 7: case 8: {                                                // MM_ISOTROPIC, MM_ANISOTROPIC
            sx = m_.windowExt.width() != 0 ? m_.viewportExt.width() / m_.windowExt.width() : 1;
            sy = m_.windowExt.height() != 0 ? m_.viewportExt.height() / m_.windowExt.height() : 1;
            if (m_.mapMode == 7) {
                const double s = std::min(std::abs(sx), std::abs(sy));
                sx = std::copysign(s, sx);
                sy = std::copysign(s, sy);
            }
            break;
        }
        default: break;
        }
        return QTransform(sx, 0, 0, sy, m_.viewportOrg.x() - m_.windowOrg.x() * sx,
                          m_.viewportOrg.y() - m_.windowOrg.y() * sy);
    }

    bool applyTransform()
    {
        const XForm x = toXForm(m_.world * pageTransform() * base_);
        return finite(x) && dc_.setWorldTransform(x);
    }

    std::optional<Handle> object(std::uint32_t index) const
    {
        if (index & STOCK_OBJECT)
            return Handle(index);
        auto it = objects_.find(index);
        if (it == objects_.end())
            return std::nullopt;
        return it->second;
    }

    bool store(std::uint32_t index, Handle h)
    {
        if (h == 0 || index == 0 || (index & STOCK_OBJECT))
            return false;
        // A file that reuses an index without deleting its object first
        // would leak it in the device.
        if (auto it = objects_.find(index); it != objects_.end())
            dc_.deleteObject(it->second);
        objects_[index] = h;
        return true;
    }

    std::vector<Point> clampedPoints(std::vector<Point> pts)
    {
        for (Point& p : pts)
            p = clamped(p);
        return pts;
    }

    bool readPoints(const RecordView& r, bool sixteen, std::vector<Point>& pts)
    {
        std::uint32_t count = 0;
        if (!r.u32(24, count))
            return false;
        if (!(sixteen ? r.points16(28, count, pts) : r.points32(28, count, pts)))
            return false;
        pts = clampedPoints(std::move(pts));
        return true;
    }

    // ---- drawing ----------------------------------------------------------------

    bool polyPoints(const RecordView& r, bool sixteen, bool (DeviceContext::*draw)(std::span<const Point>))
    {
        std::vector<Point> pts;
        if (!readPoints(r, sixteen, pts) || !(dc_.*draw)(pts))
            return false;
        if (!pts.empty())
            m_.position = pts.back();
        return true;
    }

    // POLYLINETO and POLYBEZIERTO run from the current position and, in a
    // path, continue its figure.
    bool drawTo(const RecordView& r, bool sixteen, bool (DeviceContext::*draw)(std::span<const Point>))
    {
        std::vector<Point> pts;
        if (!readPoints(r, sixteen, pts) || pts.empty() || !(dc_.*draw)(pts))
            return false;
        m_.position = pts.back();
        return true;
    }

    bool polyPoly(const RecordView& r, bool sixteen, bool closed)
    {
        std::uint32_t polys = 0, total = 0;
        std::vector<std::uint32_t> counts;
        std::vector<Point> pts;
        if (!r.u32(24, polys) || !r.u32(28, total) || !r.u32s(32, polys, counts))
            return false;
        const std::uint64_t at = 32 + std::uint64_t(polys) * 4;
        if (!(sixteen ? r.points16(at, total, pts) : r.points32(at, total, pts)))
            return false;
        std::uint64_t sum = 0;
        for (std::uint32_t c : counts)
            sum += c;
        if (sum != total)
            return false;
        pts = clampedPoints(std::move(pts));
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
        Rect b;
        return r.rect(8, b) && (dc_.*draw)(clamped(b));
    }

    bool arcLike(const RecordView& r, bool (DeviceContext::*draw)(const Rect&, Point, Point), bool moves)
    {
        Rect b;
        Point start, end;
        if (!r.rect(8, b) || !r.point(24, start) || !r.point(32, end))
            return false;
        start = clamped(start);
        end = clamped(end);
        if (m_.arcDirection == kArcClockwise)
            std::swap(start, end);
        if (!(dc_.*draw)(clamped(b), start, end))
            return false;
        if (moves) {
            m_.position = m_.arcDirection == kArcClockwise ? start : end;
            dc_.moveTo(m_.position);
        }
        return true;
    }

    bool stretchDIBits(const RecordView& r)
    {
        Point dest, src, srcSize, destSize;
        std::uint32_t offBmi = 0, cbBmi = 0, offBits = 0, cbBits = 0, usage = 0, rop = 0;
        std::int32_t dibHeight = 0;
        if (!r.point(24, dest) || !r.point(32, src) || !r.point(40, srcSize) || !r.u32(48, offBmi)
            || !r.u32(52, cbBmi) || !r.u32(56, offBits) || !r.u32(60, cbBits) || !r.u32(64, usage)
            || !r.u32(68, rop) || !r.point(72, destSize) || !r.i32(std::uint64_t(offBmi) + 8, dibHeight))
            return false;
        if (usage != U_DIB_RGB_COLORS || rop != U_SRCCOPY || !r.fits(offBmi, cbBmi) || !r.fits(offBits, cbBits))
            return false;
        DecodedImage image;
        if (!decodeDib(r.bytes().subspan(offBmi, cbBmi), r.bytes().subspan(offBits, cbBits), image))
            return false;
        // A bottom-up bitmap measures the source rectangle from its bottom row.
        const std::int64_t top = dibHeight > 0 ? std::int64_t(image.height) - src.y - srcSize.y : src.y;
        if (src.x != 0 || top != 0 || srcSize.x != image.width || srcSize.y != image.height)
            image = cropImage(image, src.x, top, srcSize.x, srcSize.y);
        const Rect box{clampCoord(dest.x), clampCoord(dest.y), clampCoord(std::int64_t(dest.x) + destSize.x),
                       clampCoord(std::int64_t(dest.y) + destSize.y)};
        return dc_.stretchImage(box, image.view());
    }

    // ---- text -------------------------------------------------------------------

    bool text(const RecordView& r, bool wide)
    {
        Point reference;
        std::uint32_t chars = 0, offString = 0, options = 0;
        if (!r.point(36, reference) || !r.u32(44, chars) || !r.u32(48, offString) || !r.u32(52, options))
            return false;
        if (options & U_ETO_GLYPH_INDEX)
            return false;
        Rect clip;
        std::uint64_t offDxAt = 56;
        bool haveRect = false;
        if (!(options & U_ETO_NO_RECT)) {
            if (!r.rect(56, clip))
                return false;
            clip = clamped(clip);
            haveRect = true;
            offDxAt = 72;
        }
        std::u16string s;
        if (wide) {
            if (!r.utf16(offString, chars, s))
                return false;
        } else {
            if (chars > r.size() || !r.fits(offString, chars))
                return false;
            s.resize(chars);
            for (std::uint32_t i = 0; i < chars; ++i)
                s[i] = char16_t(r.bytes()[offString + i]);
        }
        std::uint32_t offDx = 0;
        std::vector<std::uint32_t> raw;
        if (!r.u32(offDxAt, offDx))
            return false;
        const bool pdy = (options & U_ETO_PDY) != 0;
        if (offDx != 0 && !r.u32s(offDx, std::uint64_t(chars) * (pdy ? 2 : 1), raw))
            return false;
        std::vector<std::int32_t> advances;
        advances.reserve(chars);
        for (std::size_t i = 0; i < raw.size(); i += pdy ? 2 : 1)
            advances.push_back(std::clamp(std::int32_t(raw[i]), -kCoordLimit, kCoordLimit));

        const std::uint32_t drawOptions = haveRect ? (options & (ETO_CLIPPED | ETO_OPAQUE)) : 0;
        const Point origin = alignedOrigin(reference, s, advances);
        if (!dc_.extTextOut(origin, s, drawOptions, haveRect ? &clip : nullptr, advances))
            return false;
        return true;
    }

    Point alignedOrigin(Point reference, std::u16string_view s, std::span<const std::int32_t> given)
    {
        const AlignedText placed = alignText(m_.textAlign, reference, m_.position, m_.font, s, given);
        if ((m_.textAlign & TA_UPDATECP) && placed.position != m_.position) {
            m_.position = clamped(placed.position);
            dc_.moveTo(m_.position);
        }
        return clamped(placed.origin);
    }

    // ---- clipping ---------------------------------------------------------------

    bool clipRegion(const RecordView& r)
    {
        std::uint32_t cb = 0, mode = 0;
        if (!r.u32(8, cb) || !r.u32(12, mode) || mode < RGN_AND || mode > RGN_COPY)
            return false;
        if (cb == 0)
            return mode == RGN_COPY && dc_.selectClipRgn(0);
        std::uint32_t count = 0;
        if (!r.fits(16, cb) || cb < 32 || !r.u32(24, count) || std::uint64_t(count) * 16 > cb - 32)
            return false;
        std::vector<Rect> rects(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            if (!r.rect(48 + std::uint64_t(i) * 16, rects[i]))
                return false;
            rects[i] = clamped(rects[i]);
        }
        // Region records are in device units: map them with the frame's
        // transform only, not with the file's own world and page mapping.
        if (!dc_.setWorldTransform(toXForm(base_)))
            return false;
        const Handle region = dc_.createRegion(rects);
        const bool ok = region != 0 && dc_.extSelectClipRgn(region, std::int32_t(mode));
        if (region)
            dc_.deleteObject(region);
        applyTransform();
        return ok;
    }

    bool clipRect(const RecordView& r, std::int32_t mode)
    {
        Rect b;
        if (!r.rect(8, b))
            return false;
        const Handle region = dc_.createRectRgn(clamped(b));
        const bool ok = region != 0 && dc_.extSelectClipRgn(region, mode);
        if (region)
            dc_.deleteObject(region);
        return ok;
    }

    // ---- objects ----------------------------------------------------------------

    bool createPen(const RecordView& r)
    {
        std::uint32_t index = 0, style = 0, color = 0;
        std::int32_t width = 0;
        if (!r.u32(8, index) || !r.u32(12, style) || !r.i32(16, width) || !r.u32(24, color))
            return false;
        return store(index, dc_.createPen(penStyle(style), std::clamp(width, 0, kCoordLimit), color));
    }

    bool extCreatePen(const RecordView& r)
    {
        std::uint32_t index = 0, style = 0, width = 0, brushStyle = 0, color = 0;
        if (!r.u32(8, index) || !r.u32(28, style) || !r.u32(32, width) || !r.u32(36, brushStyle)
            || !r.u32(40, color))
            return false;
        const std::int32_t s = brushStyle == std::uint32_t(U_BS_NULL) ? PS_NULL : penStyle(style);
        return store(index, dc_.createPen(s, std::int32_t(std::min<std::uint32_t>(width, kCoordLimit)), color));
    }

    static std::int32_t penStyle(std::uint32_t style)
    {
        const std::int32_t s = std::int32_t(style & U_PS_STYLE_MASK);
        return s <= PS_INSIDEFRAME ? s : PS_SOLID;
    }

    bool createBrush(const RecordView& r)
    {
        std::uint32_t index = 0, style = 0, color = 0, hatch = 0;
        if (!r.u32(8, index) || !r.u32(12, style) || !r.u32(16, color) || !r.u32(20, hatch))
            return false;
        // A null brush is the stock one, as CreateBrushIndirect returns it.
        Handle h = NULL_BRUSH;
        if (style == std::uint32_t(U_BS_HATCHED) && hatch <= std::uint32_t(HS_DIAGCROSS))
            h = dc_.createHatchBrush(std::int32_t(hatch), color);
        else if (style != std::uint32_t(U_BS_NULL))
            h = dc_.createSolidBrush(color);
        return store(index, h);
    }

    bool createFont(const RecordView& r)
    {
        std::uint32_t index = 0;
        LogFont lf;
        std::uint8_t bytes[8];
        if (!r.u32(8, index) || !r.i32(12, lf.height) || !r.i32(16, lf.width) || !r.i32(20, lf.escapement)
            || !r.i32(24, lf.orientation) || !r.i32(28, lf.weight))
            return false;
        for (int i = 0; i < 8; ++i) {
            if (!r.u8(32 + std::uint64_t(i), bytes[i]))
                return false;
        }
        lf.italic = bytes[0];
        lf.underline = bytes[1];
        lf.strikeOut = bytes[2];
        lf.charSet = bytes[3];
        lf.outPrecision = bytes[4];
        lf.clipPrecision = bytes[5];
        lf.quality = bytes[6];
        lf.pitchAndFamily = bytes[7];
        if (!r.utf16(40, 32, lf.faceName))
            return false;
        if (const auto nul = lf.faceName.find(u'\0'); nul != std::u16string::npos)
            lf.faceName.resize(nul);
        if (!store(index, dc_.createFont(lf)))
            return false;
        fonts_[index] = lf;
        return true;
    }

    bool selectObject(const RecordView& r)
    {
        std::uint32_t index = 0;
        if (!r.u32(8, index))
            return false;
        const auto h = object(index);
        if (!h || dc_.selectObject(*h) == 0)
            return false;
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
        std::uint32_t index = 0;
        if (!r.u32(8, index))
            return false;
        auto it = objects_.find(index);
        if (it == objects_.end())
            return false;
        dc_.deleteObject(it->second);
        objects_.erase(it);
        fonts_.erase(index);
        return true;
    }

    // ---- state ------------------------------------------------------------------

    bool saveDC()
    {
        if (dc_.saveDC() == 0)
            return false;
        saved_.push_back(m_);
        return true;
    }

    bool restoreDC(const RecordView& r)
    {
        std::int32_t relative = 0;
        if (!r.i32(8, relative) || relative >= 0 || std::int64_t(-std::int64_t(relative)) > std::int64_t(saved_.size()))
            return false;
        if (!dc_.restoreDC(relative))
            return false;
        const std::size_t keep = saved_.size() - std::size_t(-std::int64_t(relative));
        m_ = saved_[keep];
        saved_.resize(keep);
        return applyTransform();
    }

    template <typename Setter>
    bool mapping(Setter&& set)
    {
        const Mapping before = m_;
        set();
        if (applyTransform())
            return true;
        m_ = before;
        applyTransform();
        return false;
    }

    bool pair(const RecordView& r, std::int32_t& a, std::int32_t& b) { return r.i32(8, a) && r.i32(12, b); }

    bool worldTransform(const RecordView& r, bool modify)
    {
        float f[6];
        for (int i = 0; i < 6; ++i) {
            if (!r.f32(8 + std::uint64_t(i) * 4, f[i]))
                return false;
        }
        const XForm x{f[0], f[1], f[2], f[3], f[4], f[5]};
        if (!finite(x))
            return false;
        const QTransform t(x.m11, x.m12, x.m21, x.m22, x.dx, x.dy);
        std::uint32_t mode = 4;
        if (modify && !r.u32(32, mode))
            return false;
        return mapping([&] {
            switch (mode) {
            case 1: m_.world = QTransform(); break;          // MWT_IDENTITY
            case 2: m_.world = t * m_.world; break;          // MWT_LEFTMULTIPLY
            case 3: m_.world = m_.world * t; break;          // MWT_RIGHTMULTIPLY
            default: m_.world = t; break;                    // MWT_SET and SETWORLDTRANSFORM
            }
        });
    }

    bool scaleExtent(const RecordView& r, QSizeF& extent)
    {
        std::int32_t xNum = 0, xDen = 0, yNum = 0, yDen = 0;
        if (!r.i32(8, xNum) || !r.i32(12, xDen) || !r.i32(16, yNum) || !r.i32(20, yDen) || xDen == 0 || yDen == 0)
            return false;
        return mapping([&] { extent = QSizeF(extent.width() * xNum / xDen, extent.height() * yNum / yDen); });
    }

    bool handle(const RecordView& r)
    {
        std::uint32_t v = 0;
        std::int32_t a = 0, b = 0;
        switch (r.type()) {
        // Drawing
        case U_EMR_POLYLINE: return polyPoints(r, false, &DeviceContext::polyline);
        case U_EMR_POLYLINE16: return polyPoints(r, true, &DeviceContext::polyline);
        case U_EMR_POLYGON: return polyPoints(r, false, &DeviceContext::polygon);
        case U_EMR_POLYGON16: return polyPoints(r, true, &DeviceContext::polygon);
        case U_EMR_POLYBEZIER: return polyPoints(r, false, &DeviceContext::polyBezier);
        case U_EMR_POLYBEZIER16: return polyPoints(r, true, &DeviceContext::polyBezier);
        case U_EMR_POLYLINETO: return drawTo(r, false, &DeviceContext::polylineTo);
        case U_EMR_POLYLINETO16: return drawTo(r, true, &DeviceContext::polylineTo);
        case U_EMR_POLYBEZIERTO: return drawTo(r, false, &DeviceContext::polyBezierTo);
        case U_EMR_POLYBEZIERTO16: return drawTo(r, true, &DeviceContext::polyBezierTo);
        case U_EMR_POLYPOLYLINE: return polyPoly(r, false, false);
        case U_EMR_POLYPOLYLINE16: return polyPoly(r, true, false);
        case U_EMR_POLYPOLYGON: return polyPoly(r, false, true);
        case U_EMR_POLYPOLYGON16: return polyPoly(r, true, true);
        case U_EMR_RECTANGLE: return box(r, &DeviceContext::rectangle);
        case U_EMR_ELLIPSE: return box(r, &DeviceContext::ellipse);
        case U_EMR_ROUNDRECT: {
            Rect rb;
            return r.rect(8, rb) && r.i32(24, a) && r.i32(28, b)
                && dc_.roundRect(clamped(rb), clampCoord(a), clampCoord(b));
        }
        case U_EMR_ARC: return arcLike(r, &DeviceContext::arc, false);
        case U_EMR_ARCTO: return arcLike(r, &DeviceContext::arc, true);
        case U_EMR_CHORD: return arcLike(r, &DeviceContext::chord, false);
        case U_EMR_PIE: return arcLike(r, &DeviceContext::pie, false);
        case U_EMR_MOVETOEX: {
            Point p;
            if (!r.point(8, p) || !dc_.moveTo(clamped(p)))
                return false;
            m_.position = clamped(p);
            return true;
        }
        case U_EMR_LINETO: {
            Point p;
            if (!r.point(8, p) || !dc_.lineTo(clamped(p)))
                return false;
            m_.position = clamped(p);
            return true;
        }
        case U_EMR_STRETCHDIBITS: return stretchDIBits(r);
        // Text
        case U_EMR_EXTTEXTOUTW: return text(r, true);
        case U_EMR_EXTTEXTOUTA: return text(r, false);
        // Paths
        case U_EMR_BEGINPATH: inPath_ = dc_.beginPath(); return inPath_;
        case U_EMR_ENDPATH: inPath_ = false; return dc_.endPath();
        case U_EMR_ABORTPATH: inPath_ = false; return dc_.abortPath();
        case U_EMR_CLOSEFIGURE: return dc_.closeFigure();
        case U_EMR_FILLPATH: return dc_.fillPath();
        case U_EMR_STROKEPATH: return dc_.strokePath();
        case U_EMR_STROKEANDFILLPATH: return dc_.strokeAndFillPath();
        // Clipping
        case U_EMR_EXTSELECTCLIPRGN: return clipRegion(r);
        case U_EMR_SELECTCLIPPATH: return r.u32(8, v) && dc_.selectClipPath(std::int32_t(v));
        case U_EMR_INTERSECTCLIPRECT: return clipRect(r, RGN_AND);
        case U_EMR_EXCLUDECLIPRECT: return clipRect(r, RGN_DIFF);
        // State
        case U_EMR_SAVEDC: return saveDC();
        case U_EMR_RESTOREDC: return restoreDC(r);
        case U_EMR_SETMAPMODE:
            return r.u32(8, v) && v >= 1 && v <= 8 && mapping([&] { m_.mapMode = std::int32_t(v); });
        case U_EMR_SETWINDOWEXTEX:
            return pair(r, a, b) && a != 0 && b != 0 && mapping([&] { m_.windowExt = QSizeF(a, b); });
        case U_EMR_SETVIEWPORTEXTEX:
            return pair(r, a, b) && a != 0 && b != 0 && mapping([&] { m_.viewportExt = QSizeF(a, b); });
        case U_EMR_SETWINDOWORGEX:
            return pair(r, a, b) && mapping([&] { m_.windowOrg = QPointF(a, b); });
        case U_EMR_SETVIEWPORTORGEX:
            return pair(r, a, b) && mapping([&] { m_.viewportOrg = QPointF(a, b); });
        case U_EMR_SCALEVIEWPORTEXTEX: return scaleExtent(r, m_.viewportExt);
        case U_EMR_SCALEWINDOWEXTEX: return scaleExtent(r, m_.windowExt);
        case U_EMR_SETWORLDTRANSFORM: return worldTransform(r, false);
        case U_EMR_MODIFYWORLDTRANSFORM: return worldTransform(r, true);
        case U_EMR_SETBKMODE: return r.u32(8, v) && dc_.setBkMode(std::int32_t(v)) != MODE_ERROR;
        case U_EMR_SETROP2: return r.u32(8, v) && dc_.setROP2(std::int32_t(v)) != MODE_ERROR;
        case U_EMR_SETPOLYFILLMODE: return r.u32(8, v) && dc_.setPolyFillMode(std::int32_t(v)) != MODE_ERROR;
        case U_EMR_SETTEXTCOLOR: return r.u32(8, v) && (dc_.setTextColor(v), true);
        case U_EMR_SETBKCOLOR: return r.u32(8, v) && (dc_.setBkColor(v), true);
        case U_EMR_SETTEXTALIGN: return r.u32(8, v) && (m_.textAlign = v, true);
        case U_EMR_SETARCDIRECTION: return r.u32(8, v) && (v == 1 || v == 2) && (m_.arcDirection = v, true);
        // Objects
        case U_EMR_CREATEPEN: return createPen(r);
        case U_EMR_EXTCREATEPEN: return extCreatePen(r);
        case U_EMR_CREATEBRUSHINDIRECT: return createBrush(r);
        case U_EMR_EXTCREATEFONTINDIRECTW: return createFont(r);
        case U_EMR_SELECTOBJECT: return selectObject(r);
        case U_EMR_DELETEOBJECT: return deleteObject(r);
        default: return false;
        }
    }

    const EmfFile& file_;
    DeviceContext& dc_;
    QTransform base_;
    bool drawable_ = false;
    double pxPerMmX_ = 1, pxPerMmY_ = 1;
    Mapping m_;
    std::vector<Mapping> saved_;
    std::unordered_map<std::uint32_t, Handle> objects_;
    std::unordered_map<std::uint32_t, LogFont> fonts_;
    bool inPath_ = false;
};

} // namespace

PlayResult playEmf(std::span<const std::uint8_t> data, DeviceContext& dc, const QRectF& dest)
{
    EmfFile file;
    PlayResult result;
    if (!parseEmf(data, file, result.error))
        return result;
    Player player(file, dc, dest);
    if (!player.drawable()) {
        result.error = "the picture has no size";
        return result;
    }
    return player.play();
}

PlayResult renderEmf(std::span<const std::uint8_t> data, QPainter& painter, const QRectF& target)
{
    PainterDevice device(painter);
    return playEmf(data, device, target);
}

} // namespace meta
