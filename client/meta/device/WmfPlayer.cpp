#include "client/meta/device/WmfPlayer.hpp"

#include "client/meta/device/GdiObjects.hpp"
#include "client/meta/device/MetafilePlayer.hpp"
#include "client/meta/device/TextLayout.hpp"

#include <QLoggingCategory>
#include <QStringDecoder>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

Q_LOGGING_CATEGORY(lcWmfPlayer, "marvisten.meta.wmfplayer", QtWarningMsg)

namespace meta {

// Record support, by chapter of the format:
//
// Drawing   full:    LINETO, MOVETO, POLYLINE, POLYGON, POLYPOLYGON, RECTANGLE,
//                    ROUNDRECT, ELLIPSE, ARC, CHORD, PIE
//           ignored: SETPIXEL, FLOODFILL, EXTFLOODFILL, the region painters,
//                    PATBLT and all bitmap records
// Text      full:    TEXTOUT, EXTTEXTOUT (alignment, position, advances,
//                    clipping and opaque rectangles; GBK or Windows-1252 by
//                    the font's character set)
// Clipping  full:    INTERSECTCLIPRECT, EXCLUDECLIPRECT
//           ignored: SELECTCLIPREGION, OFFSETCLIPRGN
// State     full:    SAVEDC, RESTOREDC, SETMAPMODE (text, isotropic,
//                    anisotropic), SETWINDOWORG, SETWINDOWEXT, OFFSETWINDOWORG,
//                    SCALEWINDOWEXT, SETBKMODE, SETBKCOLOR, SETTEXTCOLOR,
//                    SETROP2, SETPOLYFILLMODE, SETTEXTALIGN
//           ignored: viewport records (the player owns the viewport), the
//                    other SET* records
// Objects   full:    CREATEPENINDIRECT, CREATEBRUSHINDIRECT,
//                    CREATEFONTINDIRECT, SELECTOBJECT, DELETEOBJECT
//           partial: palettes, pattern brushes and regions take their object
//                    slot, so later indexes stay right, but draw nothing
// Other     ignored: ESCAPE
namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableSize = 22;
constexpr std::size_t kHeaderSize = 18;
// Object slots a file may use; WMF indexes are 16-bit.
constexpr std::size_t kMaxObjects = 65535;

enum Function : std::uint16_t {
    EOF_RECORD = 0x0000,
    SAVEDC = 0x001E,
    CREATEPALETTE = 0x00F7,
    SETBKMODE = 0x0102,
    SETMAPMODE = 0x0103,
    SETROP2 = 0x0104,
    SETPOLYFILLMODE = 0x0106,
    RESTOREDC = 0x0127,
    SELECTOBJECT = 0x012D,
    SETTEXTALIGN = 0x012E,
    DIBCREATEPATTERNBRUSH = 0x0142,
    DELETEOBJECT = 0x01F0,
    CREATEPATTERNBRUSH = 0x01F9,
    SETBKCOLOR = 0x0201,
    SETTEXTCOLOR = 0x0209,
    SETWINDOWORG = 0x020B,
    SETWINDOWEXT = 0x020C,
    OFFSETWINDOWORG = 0x020F,
    LINETO = 0x0213,
    MOVETO = 0x0214,
    CREATEPENINDIRECT = 0x02FA,
    CREATEFONTINDIRECT = 0x02FB,
    CREATEBRUSHINDIRECT = 0x02FC,
    POLYGON = 0x0324,
    POLYLINE = 0x0325,
    SCALEWINDOWEXT = 0x0410,
    EXCLUDECLIPRECT = 0x0415,
    INTERSECTCLIPRECT = 0x0416,
    ELLIPSE = 0x0418,
    RECTANGLE = 0x041B,
    TEXTOUT = 0x0521,
    POLYPOLYGON = 0x0538,
    ROUNDRECT = 0x061C,
    CREATEREGION = 0x06FF,
    ARC = 0x0817,
    PIE = 0x081A,
    CHORD = 0x0830,
    EXTTEXTOUT = 0x0A32,
};

std::uint16_t functionOf(const RecordView& r)
{
    std::uint16_t f = 0;
    r.u16(4, f);
    return f;
}

bool i16(const RecordView& r, std::uint64_t at, std::int32_t& out)
{
    std::uint16_t v = 0;
    if (!r.u16(at, v))
        return false;
    out = std::int16_t(v);
    return true;
}

struct State {
    std::int32_t mapMode = MM_TEXT;
    std::optional<QPointF> windowOrg;
    std::optional<QSizeF> windowExt;
    std::uint32_t textAlign = 0;
    Point position;
    LogFont font = Selection::systemFont();
};

class Player {
public:
    Player(const WmfFile& file, DeviceContext& dc, const QRectF& dest)
        : file_(file)
        , dc_(dc)
        , dest_(dest)
    {
        const WmfHeader& h = file.header;
        if (h.placeable) {
            picture_ = QRectF(QPointF(h.bounds.left, h.bounds.top), QPointF(h.bounds.right, h.bounds.bottom));
        } else {
            // Without a placeable header the picture is the window the file
            // sets up for itself.
            QPointF origin;
            for (const RecordView& r : file.records) {
                std::int32_t y = 0, x = 0;
                if (!i16(r, 6, y) || !i16(r, 8, x))
                    continue;
                if (functionOf(r) == SETWINDOWORG)
                    origin = QPointF(x, y);
                if (functionOf(r) == SETWINDOWEXT) {
                    picture_ = QRectF(origin, QSizeF(x, y));
                    break;
                }
            }
        }
        slots_.resize(std::min<std::size_t>(h.objects, kMaxObjects));
    }

    bool drawable() const
    {
        return picture_.width() != 0 && picture_.height() != 0 && dest_.width() != 0 && dest_.height() != 0;
    }

    PlayResult play()
    {
        PlayResult result;
        result.ok = true;
        const std::int32_t level = dc_.saveDC();
        applyTransform();
        for (std::size_t i = 0; i + 1 < file_.records.size(); ++i) {
            if (handle(file_.records[i])) {
                ++result.played;
            } else {
                ++result.skipped;
                qCDebug(lcWmfPlayer) << "skipped record" << i << Qt::hex << functionOf(file_.records[i]);
            }
        }
        if (level > 0)
            dc_.restoreDC(level);
        for (const auto& slot : slots_) {
            if (slot && *slot)
                dc_.deleteObject(*slot);
        }
        return result;
    }

private:
    // The window onto the picture: where the file sets one up (and the
    // mapping mode uses its extent), else the picture itself.
    bool applyTransform()
    {
        QRectF window = picture_;
        if (s_.windowOrg)
            window.moveTopLeft(*s_.windowOrg);
        if ((s_.mapMode == MM_ISOTROPIC || s_.mapMode == MM_ANISOTROPIC) && s_.windowExt)
            window.setSize(*s_.windowExt);
        if (window.width() == 0 || window.height() == 0)
            return false;
        double sx = dest_.width() / window.width();
        double sy = dest_.height() / window.height();
        if (s_.mapMode == MM_ISOTROPIC) { // keeps the aspect
            const double k = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(k, sx);
            sy = std::copysign(k, sy);
        }
        const QTransform t(sx, 0, 0, sy, dest_.left() - window.left() * sx, dest_.top() - window.top() * sy);
        const XForm x = toXForm(t);
        return isFinite(x) && dc_.setWorldTransform(x);
    }

    // Changes the mapping; a change whose transform the device refuses is
    // undone.
    template <typename Change> bool mapping(Change&& change)
    {
        return changeMapping(s_, std::forward<Change>(change), [this] { return applyTransform(); });
    }

    bool rect(const RecordView& r, std::uint64_t at, Rect& out)
    {
        // Stored bottom, right, top, left.
        return i16(r, at, out.bottom) && i16(r, at + 2, out.right) && i16(r, at + 4, out.top) &&
               i16(r, at + 6, out.left);
    }

    bool points(const RecordView& r, std::uint64_t at, std::uint64_t count, std::vector<Point>& out)
    {
        if (count > r.size() / 4 || !r.fits(at, count * 4))
            return false;
        out.resize(count);
        for (std::uint64_t i = 0; i < count; ++i) {
            if (!i16(r, at + i * 4, out[i].x) || !i16(r, at + i * 4 + 2, out[i].y))
                return false;
        }
        return true;
    }

    // ---- objects ------------------------------------------------------------

    // A new object takes the lowest free slot, as GDI numbers them; objects
    // the player does not draw still take theirs (as handle 0).
    bool store(Handle h)
    {
        auto free = std::find_if(slots_.begin(), slots_.end(), [](const auto& s) { return !s.has_value(); });
        if (free == slots_.end()) {
            if (slots_.size() >= kMaxObjects) {
                if (h)
                    dc_.deleteObject(h);
                return false;
            }
            slots_.emplace_back();
            free = slots_.end() - 1;
        }
        *free = h;
        return h != 0;
    }

    // An object the player does not draw, or could not read: its slot is
    // taken all the same; the record counts as skipped.
    bool occupySlot()
    {
        store(0);
        return false;
    }

    std::optional<std::size_t> slotOf(const RecordView& r)
    {
        std::uint16_t index = 0;
        if (!r.u16(6, index) || index >= slots_.size() || !slots_[index])
            return std::nullopt;
        return index;
    }

    bool createPen(const RecordView& r)
    {
        std::uint16_t style = 0;
        std::int32_t width = 0;
        std::uint32_t color = 0;
        if (!r.u16(6, style) || !i16(r, 8, width) || !r.u32(12, color))
            return occupySlot();
        return store(dc_.createPen(penStyle(style), std::max(0, width), color));
    }

    bool createBrush(const RecordView& r)
    {
        std::uint16_t style = 0, hatch = 0;
        std::uint32_t color = 0;
        if (!r.u16(6, style) || !r.u32(8, color) || !r.u16(12, hatch))
            return occupySlot();
        return store(createBrushIndirect(dc_, style, hatch, color));
    }

    bool createFont(const RecordView& r)
    {
        LogFont lf;
        std::uint8_t b[8];
        bool ok = i16(r, 6, lf.height) && i16(r, 8, lf.width) && i16(r, 10, lf.escapement) &&
                  i16(r, 12, lf.orientation) && i16(r, 14, lf.weight);
        for (int i = 0; ok && i < 8; ++i)
            ok = r.u8(16 + std::uint64_t(i), b[i]);
        if (!ok)
            return occupySlot();
        lf.italic = b[0];
        lf.underline = b[1];
        lf.strikeOut = b[2];
        lf.charSet = b[3];
        lf.outPrecision = b[4];
        lf.clipPrecision = b[5];
        lf.quality = b[6];
        lf.pitchAndFamily = b[7];
        QByteArray face;
        for (std::uint64_t i = 0; i < 32; ++i) {
            std::uint8_t c = 0;
            if (!r.u8(24 + i, c) || c == 0)
                break;
            face.append(char(c));
        }
        QStringDecoder faceDecoder = decoder(lf.charSet);
        lf.faceName = QString(faceDecoder(face)).toStdU16String();
        const Handle h = dc_.createFont(lf);
        if (h)
            fonts_[h] = lf;
        return store(h);
    }

    bool selectObject(const RecordView& r)
    {
        const auto slot = slotOf(r);
        if (!slot || !*slots_[*slot] || dc_.selectObject(*slots_[*slot]) == 0)
            return false;
        if (auto it = fonts_.find(*slots_[*slot]); it != fonts_.end())
            s_.font = it->second;
        return true;
    }

    bool deleteObject(const RecordView& r)
    {
        const auto slot = slotOf(r);
        if (!slot)
            return false;
        if (const Handle h = *slots_[*slot]) {
            dc_.deleteObject(h);
            fonts_.erase(h);
        }
        slots_[*slot].reset();
        return true;
    }

    // ---- text -------------------------------------------------------------------

    static QStringDecoder decoder(std::uint8_t charSet)
    {
        // ANSI_CHARSET and SYMBOL_CHARSET text is single-byte; everything
        // else was written in the system's code page, GBK.
        if (charSet == 0 || charSet == 2)
            return QStringDecoder("windows-1252", QStringConverter::Flag::Stateless);
        return QStringDecoder("GBK", QStringConverter::Flag::Stateless);
    }

    // Decodes bytes in the current font's code page; each character's
    // advance is the sum of its bytes' advances.
    void decode(std::span<const std::uint8_t> bytes, const std::vector<std::int32_t>& byteAdvances,
                std::u16string& text, std::vector<std::int32_t>& advances)
    {
        const bool gbk = s_.font.charSet != 0 && s_.font.charSet != 2;
        QStringDecoder codec = decoder(s_.font.charSet);
        for (std::size_t i = 0; i < bytes.size();) {
            std::size_t n = 1;
            if (gbk && bytes[i] >= 0x81 && bytes[i] <= 0xFE && i + 1 < bytes.size() && bytes[i + 1] >= 0x40 &&
                bytes[i + 1] <= 0xFE && bytes[i + 1] != 0x7F)
                n = 2;
            const QString c =
                codec.decode(QByteArrayView(reinterpret_cast<const char*>(bytes.data() + i), qsizetype(n)));
            const std::u16string piece = c.isEmpty() ? std::u16string(1, u'\uFFFD') : c.toStdU16String();
            std::int32_t advance = 0;
            for (std::size_t k = i; k < i + n && k < byteAdvances.size(); ++k)
                advance += byteAdvances[k];
            for (std::size_t k = 0; k < piece.size(); ++k) {
                text.push_back(piece[k]);
                if (!byteAdvances.empty())
                    advances.push_back(k == 0 ? advance : 0);
            }
            i += n;
        }
    }

    bool drawText(Point reference, std::span<const std::uint8_t> bytes, const std::vector<std::int32_t>& byteAdvances,
                  std::uint32_t options, const Rect* clip)
    {
        std::u16string text;
        std::vector<std::int32_t> advances;
        decode(bytes, byteAdvances, text, advances);
        const AlignedText placed = alignText(s_.textAlign, reference, s_.position, s_.font, text, advances);
        if (s_.textAlign & TA_UPDATECP) {
            s_.position = placed.position;
            dc_.moveTo(s_.position);
        }
        return dc_.extTextOut(placed.origin, text, options, clip, advances);
    }

    bool textOut(const RecordView& r)
    {
        std::int32_t length = 0, x = 0, y = 0;
        if (!i16(r, 6, length) || length < 0)
            return false;
        const std::uint64_t after = 8 + ((std::uint64_t(length) + 1) & ~std::uint64_t(1));
        if (!r.fits(8, std::uint64_t(length)) || !i16(r, after, y) || !i16(r, after + 2, x))
            return false;
        return drawText({x, y}, r.bytes().subspan(8, std::size_t(length)), {}, 0, nullptr);
    }

    bool extTextOut(const RecordView& r)
    {
        std::int32_t x = 0, y = 0, length = 0;
        std::uint16_t options = 0;
        if (!i16(r, 6, y) || !i16(r, 8, x) || !i16(r, 10, length) || !r.u16(12, options) || length < 0)
            return false;
        std::uint64_t at = 14;
        Rect clip;
        const bool withRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
        if (withRect) {
            if (!i16(r, 14, clip.left) || !i16(r, 16, clip.top) || !i16(r, 18, clip.right) || !i16(r, 20, clip.bottom))
                return false;
            at = 22;
        }
        if (!r.fits(at, std::uint64_t(length)))
            return false;
        std::vector<std::int32_t> byteAdvances;
        const std::uint64_t dxAt = at + ((std::uint64_t(length) + 1) & ~std::uint64_t(1));
        if (r.fits(dxAt, std::uint64_t(length) * 2)) {
            byteAdvances.resize(std::size_t(length));
            for (std::int32_t i = 0; i < length; ++i)
                i16(r, dxAt + std::uint64_t(i) * 2, byteAdvances[std::size_t(i)]);
        }
        return drawText({x, y}, r.bytes().subspan(std::size_t(at), std::size_t(length)), byteAdvances,
                        options & (ETO_OPAQUE | ETO_CLIPPED), withRect ? &clip : nullptr);
    }

    // ---- drawing ----------------------------------------------------------------

    bool poly(const RecordView& r, bool closed)
    {
        std::int32_t count = 0;
        std::vector<Point> pts;
        if (!i16(r, 6, count) || count < 0 || !points(r, 8, std::uint64_t(count), pts))
            return false;
        return closed ? dc_.polygon(pts) : dc_.polyline(pts);
    }

    bool polyPolygon(const RecordView& r)
    {
        std::uint16_t polys = 0;
        if (!r.u16(6, polys))
            return false;
        std::vector<std::uint16_t> counts(polys);
        std::uint64_t total = 0;
        for (std::uint16_t i = 0; i < polys; ++i) {
            if (!r.u16(8 + std::uint64_t(i) * 2, counts[i]))
                return false;
            total += counts[i];
        }
        std::vector<Point> pts;
        if (!points(r, 8 + std::uint64_t(polys) * 2, total, pts))
            return false;
        dc_.beginPath();
        std::size_t start = 0;
        for (std::uint16_t c : counts) {
            dc_.polygon(std::span<const Point>(pts.data() + start, c));
            start += c;
        }
        dc_.endPath();
        return dc_.strokeAndFillPath();
    }

    bool box(const RecordView& r, bool (DeviceContext::*draw)(const Rect&))
    {
        Rect b;
        return rect(r, 6, b) && (dc_.*draw)(b);
    }

    bool arcLike(const RecordView& r, bool (DeviceContext::*draw)(const Rect&, Point, Point))
    {
        Point end, start;
        Rect b;
        if (!i16(r, 6, end.y) || !i16(r, 8, end.x) || !i16(r, 10, start.y) || !i16(r, 12, start.x) || !rect(r, 14, b))
            return false;
        return (dc_.*draw)(b, start, end);
    }

    bool clipRect(const RecordView& r, std::int32_t mode)
    {
        Rect b;
        return rect(r, 6, b) && clipWithRegion(dc_, dc_.createRectRgn(b), mode);
    }

    // ---- state ------------------------------------------------------------------

    bool restoreDC(const RecordView& r)
    {
        std::int32_t level = 0;
        if (!i16(r, 6, level) || level == 0)
            return false;
        const std::int64_t depth = std::int64_t(saved_.size());
        const std::int64_t relative = level < 0 ? level : std::int64_t(level) - depth - 1;
        if (relative >= 0 || -relative > depth || !dc_.restoreDC(std::int32_t(relative)))
            return false;
        const std::size_t keep = std::size_t(depth + relative);
        s_ = saved_[keep];
        saved_.resize(keep);
        return applyTransform();
    }

    bool handle(const RecordView& r)
    {
        std::uint16_t v = 0;
        std::uint32_t color = 0;
        std::int32_t a = 0, b = 0, c = 0, d = 0;
        switch (functionOf(r)) {
        // Drawing
        case MOVETO:
            if (!i16(r, 6, a) || !i16(r, 8, b) || !dc_.moveTo({b, a}))
                return false;
            s_.position = {b, a};
            return true;
        case LINETO:
            if (!i16(r, 6, a) || !i16(r, 8, b) || !dc_.lineTo({b, a}))
                return false;
            s_.position = {b, a};
            return true;
        case POLYLINE:
            return poly(r, false);
        case POLYGON:
            return poly(r, true);
        case POLYPOLYGON:
            return polyPolygon(r);
        case RECTANGLE:
            return box(r, &DeviceContext::rectangle);
        case ELLIPSE:
            return box(r, &DeviceContext::ellipse);
        case ROUNDRECT: {
            Rect rb;
            return i16(r, 6, a) && i16(r, 8, b) && rect(r, 10, rb) && dc_.roundRect(rb, b, a);
        }
        case ARC:
            return arcLike(r, &DeviceContext::arc);
        case CHORD:
            return arcLike(r, &DeviceContext::chord);
        case PIE:
            return arcLike(r, &DeviceContext::pie);
        // Text
        case TEXTOUT:
            return textOut(r);
        case EXTTEXTOUT:
            return extTextOut(r);
        // Clipping
        case INTERSECTCLIPRECT:
            return clipRect(r, RGN_AND);
        case EXCLUDECLIPRECT:
            return clipRect(r, RGN_DIFF);
        // State
        case SAVEDC:
            if (dc_.saveDC() == 0)
                return false;
            saved_.push_back(s_);
            return true;
        case RESTOREDC:
            return restoreDC(r);
        case SETMAPMODE:
            return r.u16(6, v) && validMapMode(v) && mapping([&] { s_.mapMode = v; });
        case SETWINDOWORG:
            return i16(r, 6, a) && i16(r, 8, b) && mapping([&] { s_.windowOrg = QPointF(b, a); });
        case SETWINDOWEXT:
            return i16(r, 6, a) && i16(r, 8, b) && a != 0 && b != 0 && mapping([&] { s_.windowExt = QSizeF(b, a); });
        case OFFSETWINDOWORG:
            return i16(r, 6, a) && i16(r, 8, b) &&
                   mapping([&] { s_.windowOrg = s_.windowOrg.value_or(picture_.topLeft()) + QPointF(b, a); });
        case SCALEWINDOWEXT:
            // yDenom, yNum, xDenom, xNum
            return i16(r, 6, a) && i16(r, 8, b) && i16(r, 10, c) && i16(r, 12, d) && a != 0 && c != 0 && mapping([&] {
                       const QSizeF ext = s_.windowExt.value_or(picture_.size());
                       s_.windowExt = QSizeF(ext.width() * d / c, ext.height() * b / a);
                   });
        case SETBKMODE:
            return r.u16(6, v) && dc_.setBkMode(v) != MODE_ERROR;
        case SETROP2:
            return r.u16(6, v) && dc_.setROP2(v) != MODE_ERROR;
        case SETPOLYFILLMODE:
            return r.u16(6, v) && dc_.setPolyFillMode(v) != MODE_ERROR;
        case SETBKCOLOR:
            return r.u32(6, color) && (dc_.setBkColor(color), true);
        case SETTEXTCOLOR:
            return r.u32(6, color) && (dc_.setTextColor(color), true);
        case SETTEXTALIGN:
            return r.u16(6, v) && (s_.textAlign = v, true);
        // Objects
        case CREATEPENINDIRECT:
            return createPen(r);
        case CREATEBRUSHINDIRECT:
            return createBrush(r);
        case CREATEFONTINDIRECT:
            return createFont(r);
        case CREATEPALETTE:
        case CREATEPATTERNBRUSH:
        case DIBCREATEPATTERNBRUSH:
        case CREATEREGION:
            return occupySlot();
        case SELECTOBJECT:
            return selectObject(r);
        case DELETEOBJECT:
            return deleteObject(r);
        default:
            return false;
        }
    }

    const WmfFile& file_;
    DeviceContext& dc_;
    QRectF dest_;
    QRectF picture_;
    State s_;
    std::vector<State> saved_;
    std::vector<std::optional<Handle>> slots_;
    std::unordered_map<Handle, LogFont> fonts_;
};

} // namespace

bool parseWmf(std::span<const std::uint8_t> data, WmfFile& out, std::string& error)
{
    out = WmfFile{};
    const RecordView all(data, 0);
    std::uint64_t at = 0;
    std::uint32_t key = 0;
    if (all.u32(0, key) && key == kPlaceableKey) {
        std::int32_t l = 0, t = 0, r = 0, b = 0;
        if (!all.fits(0, kPlaceableSize) || !i16(all, 6, l) || !i16(all, 8, t) || !i16(all, 10, r) ||
            !i16(all, 12, b) || !all.u16(14, out.header.inch)) {
            error = "placeable header cut off";
            return false;
        }
        out.header.placeable = true;
        out.header.bounds = {l, t, r, b};
        at = kPlaceableSize;
    }
    std::uint16_t type = 0, headerWords = 0;
    if (!all.fits(at, kHeaderSize) || !all.u16(at, type) || !all.u16(at + 2, headerWords) || (type != 1 && type != 2) ||
        headerWords != kHeaderSize / 2) {
        error = "no WMF header";
        return false;
    }
    all.u16(at + 10, out.header.objects);
    at += kHeaderSize;

    std::size_t index = 0;
    while (true) {
        std::uint32_t words = 0;
        if (!all.u32(at, words) || !all.fits(at, 6)) {
            error = at >= data.size()
                        ? "no end-of-file record"
                        : "record " + std::to_string(index) + " at byte " + std::to_string(at) + " is cut off";
            return false;
        }
        const std::uint64_t bytes = std::uint64_t(words) * 2;
        if (words < 3 || !all.fits(at, bytes)) {
            error = "record " + std::to_string(index) + " at byte " + std::to_string(at) + " has size " +
                    std::to_string(words) + " words";
            return false;
        }
        out.records.emplace_back(data.subspan(std::size_t(at), std::size_t(bytes)), std::size_t(at));
        at += bytes;
        ++index;
        if (functionOf(out.records.back()) == EOF_RECORD)
            return true;
    }
}

PlayResult playWmf(std::span<const std::uint8_t> data, DeviceContext& dc, const QRectF& dest)
{
    return playMetafile<Player, WmfFile>(data, dc, dest, parseWmf);
}

PlayResult renderWmf(std::span<const std::uint8_t> data, QPainter& painter, const QRectF& target)
{
    return renderMetafile(playWmf, data, painter, target);
}

} // namespace meta
