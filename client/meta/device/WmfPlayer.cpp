/*
 * Plays Windows Metafiles onto a DeviceContext. parseWmf checks the optional placeable header and
 * the standard header, then cuts the data into size-prefixed records up to the end-of-file record.
 * Player runs each record except that last one through a handler from kHandlers, chosen by the low
 * byte of its function number. Beside the device, Player keeps the state it tracks itself: mapping
 * mode, window origin and extent, text alignment, current position and selected font, saved and
 * restored in step with SaveDC and RestoreDC. It also keeps an object table numbered as GDI
 * numbers objects, and maps the window onto dest by a world transform rebuilt after mapping
 * changes.
 */
#include "client/meta/device/WmfPlayer.hpp"

#include "client/meta/device/GdiObjects.hpp"
#include "client/meta/device/MetafilePlayer.hpp"
#include "client/meta/device/TextLayout.hpp"

#include <QLoggingCategory>
#include <QStringDecoder>
#include <QTransform>

#include <uwmf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>
#include <unordered_map>

// The default level is warning, so the skipped-record debug messages appear only when the category
// is enabled.
Q_LOGGING_CATEGORY(lcWmfPlayer, "marvisten.meta.wmfplayer", QtWarningMsg)

namespace meta {

namespace {

// A file whose first 32-bit word equals this key carries a placeable header of kPlaceableSize
// bytes in front of the standard header.
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableSize = 22;
// The standard header's own size field counts 16-bit words, so parseWmf checks it against
// kHeaderSize / 2.
constexpr std::size_t kHeaderSize = 18;
// Object slots a file may use; WMF indexes are 16-bit.
constexpr std::size_t kMaxObjects = 65535;

// Records are read into libUEMF's structures for them, whose fields name the
// offsets; `fixed` reads the part before a field of variable length or one
// that writers may leave out (the reserved word after a mode).
template <typename T> bool fixed(const RecordView& r, T& out, std::size_t size = sizeof(T))
{
    // Handlers return false when this read fails, so a record too short for its fields is not
    // drawn.
    return r.read(out, size);
}

std::uint16_t functionOf(const RecordView& r)
{
    std::uint16_t f = 0;
    // The function number is the 16-bit word that follows the record's 32-bit size in words.
    r.u16(4, f);
    return f;
}

bool i16(const RecordView& r, std::uint64_t at, std::int32_t& out)
{
    std::uint16_t v = 0;
    if (!r.u16(at, v))
        return false;
    // Sign-extends the word, so 0xFFFF becomes -1, since coordinates in the file are signed
    // 16-bit.
    out = std::int16_t(v);
    return true;
}

Rect rectOf(const U_RECT16& r)
{
    // U_RECT16 keeps left, top, right, bottom order, unlike drawing records; it is used for the
    // placeable bounds and for ExtTextOut rectangles.
    return {r.left, r.top, r.right, r.bottom};
}

// Rectangles of drawing and clipping records are stored bottom, right, top, left.
template <typename T> Rect storedRect(const T& record)
{
    return {record.Left, record.Top, record.Right, record.Bottom};
}

// A colour as the file stores it, reserved byte included.
std::uint32_t colorRefOf(const U_COLORREF& c)
{
    std::uint32_t value = 0;
    std::memcpy(&value, &c, sizeof value);
    return value;
}

// Drawing state kept by the player and saved with each SaveDC. The window fields stay empty until
// a record sets them, and until then applyTransform uses picture_.
struct State {
    std::int32_t mapMode = MM_TEXT;
    std::optional<QPointF> windowOrg;
    std::optional<QSizeF> windowExt;
    std::uint32_t textAlign = 0;
    Point position;
    LogFont font = Selection::systemFont();
};

// Plays the records of a parsed file; one handler per record kind, found
// through the table below.
class Player {
public:
    Player(const WmfFile& file, DeviceContext& dc, const QRectF& dest)
        : file_(file)
        , dc_(dc)
        , dest_(dest)
    {
        // A placeable header's bounds define the picture. Otherwise the first SETWINDOWEXT does,
        // together with the latest SETWINDOWORG before it. With neither, picture_ stays empty and
        // drawable() is false.
        const WmfHeader& h = file.header;
        if (h.placeable) {
            picture_ = QRectF(QPointF(h.bounds.left, h.bounds.top), QPointF(h.bounds.right, h.bounds.bottom));
        } else {
            // Without a placeable header the picture is the window the file
            // sets up for itself.
            QPointF origin;
            for (const RecordView& r : file.records) {
                // Each record is read into this layout before its function is checked, so records
                // too short for two words are passed over whatever their kind.
                U_WMRSETWINDOWORG record; // the same fields as SETWINDOWEXT
                if (!fixed(r, record))
                    continue;
                if (functionOf(r) == U_wmr_values(U_WMR_SETWINDOWORG))
                    origin = QPointF(record.x, record.y);
                if (functionOf(r) == U_wmr_values(U_WMR_SETWINDOWEXT)) {
                    picture_ = QRectF(origin, QSizeF(record.x, record.y));
                    break;
                }
            }
        }
        // Sized from the header's object count so that the indexes it promises exist from the
        // start; store can still grow the table up to kMaxObjects.
        slots_.resize(std::min<std::size_t>(h.objects, kMaxObjects));
    }

    bool drawable() const
    {
        // A zero side in either rectangle would make the scale in applyTransform zero or infinite.
        return picture_.width() != 0 && picture_.height() != 0 && dest_.width() != 0 && dest_.height() != 0;
    }

    PlayResult play();

    DeviceContext& dc() { return dc_; }

    // ---- drawing ----------------------------------------------------------------

    template <typename Move> bool toPoint(const RecordView& r, Move move)
    {
        U_WMRMOVETO record; // the same fields as LINETO
        // The current position changes only when the device accepts the move; text drawn with
        // TA_UPDATECP starts from it.
        if (!fixed(r, record) || !(dc_.*move)({record.x, record.y}))
            return false;
        s_.position = {record.x, record.y};
        return true;
    }

    bool poly(const RecordView& r, bool closed)
    {
        U_WMRPOLYLINE record; // the same fields as POLYGON
        std::vector<Point> pts;
        // A negative count is rejected before it is widened to 64 bits, where it would become
        // huge.
        if (!fixed(r, record, offsetof(U_WMRPOLYLINE, aPoints)) || record.nPoints < 0 ||
            !points(r, offsetof(U_WMRPOLYLINE, aPoints), std::uint64_t(record.nPoints), pts))
            return false;
        return closed ? dc_.polygon(pts) : dc_.polyline(pts);
    }

    bool polyPolygon(const RecordView& r)
    {
        // The figure count, the point count of each figure, then all points.
        constexpr std::uint64_t kPolygons = offsetof(U_WMRPOLYPOLYGON, PPolygon);
        // Example: two figures of 3 and 4 points put the counts at kCounts and kCounts + 2, and
        // the seven points from kCounts + 4 on.
        constexpr std::uint64_t kCounts = kPolygons + 2;
        std::uint16_t polys = 0;
        if (!r.u16(kPolygons, polys))
            return false;
        std::vector<std::uint16_t> counts(polys);
        std::uint64_t total = 0;
        for (std::uint16_t i = 0; i < polys; ++i) {
            // A count array longer than the record fails here, before any points are read.
            if (!r.u16(kCounts + std::uint64_t(i) * 2, counts[i]))
                return false;
            total += counts[i];
        }
        std::vector<Point> pts;
        if (!points(r, kCounts + std::uint64_t(polys) * 2, total, pts))
            return false;
        // All figures go into one path and are stroked and filled together, so the fill mode
        // decides how overlapping figures combine. Only the final strokeAndFillPath decides the
        // result; the individual polygon calls are not checked.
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
        U_WMRRECTANGLE record; // the same fields as ELLIPSE
        return fixed(r, record) && (dc_.*draw)(storedRect(record));
    }

    bool roundRect(const RecordView& r)
    {
        U_WMRROUNDRECT record;
        return fixed(r, record) && dc_.roundRect(storedRect(record), record.Width, record.Height);
    }

    bool arcLike(const RecordView& r, bool (DeviceContext::*draw)(const Rect&, Point, Point))
    {
        U_WMRARC record; // the same fields as CHORD and PIE
        return fixed(r, record) &&
               (dc_.*draw)(storedRect(record), {record.xStartArc, record.yStartArc}, {record.xEndArc, record.yEndArc});
    }

    // ---- text -------------------------------------------------------------------

    bool textOut(const RecordView& r)
    {
        U_WMRTEXTOUT record;
        constexpr std::uint64_t kString = offsetof(U_WMRTEXTOUT, String);
        // Length counts the bytes of the string, not characters; a negative value is refused.
        if (!fixed(r, record, kString) || record.Length < 0)
            return false;
        // The string, padded to whole words, is followed by y and x.
        const std::uint64_t length = std::uint64_t(record.Length);
        // Example: a Length of 5 pads to 6, so y is read at kString + 6 and x at kString + 8.
        const std::uint64_t after = kString + ((length + 1) & ~std::uint64_t(1));
        std::int32_t x = 0, y = 0;
        if (!r.fits(kString, length) || !i16(r, after, y) || !i16(r, after + 2, x))
            return false;
        // No advances are passed, so the font's own widths apply; there are no options and no clip
        // rectangle.
        return drawText({x, y}, r.bytes().subspan(kString, std::size_t(length)), {}, 0, nullptr);
    }

    bool extTextOut(const RecordView& r)
    {
        U_WMREXTTEXTOUT record;
        if (!fixed(r, record) || record.Length < 0)
            return false;
        // An optional rectangle, the string padded to whole words, then optional advances.
        std::uint64_t at = sizeof(U_WMREXTTEXTOUT);
        const std::uint64_t length = std::uint64_t(record.Length);
        U_RECT16 clip;
        // The rectangle is present only when one of these options is set; otherwise the string
        // follows the fixed part directly.
        const bool withRect = (record.Opts & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
        if (withRect) {
            if (!r.read(clip, sizeof clip, at))
                return false;
            at += sizeof clip;
        }
        if (!r.fits(at, length))
            return false;
        std::vector<std::int32_t> byteAdvances;
        const std::uint64_t dxAt = at + ((length + 1) & ~std::uint64_t(1));
        // Advances are taken only when the whole array of Length 16-bit values fits; a partial
        // array is ignored and the font's widths are used. Example: Length 3 at offset 20 puts the
        // advances at 24 and needs six bytes.
        if (r.fits(dxAt, length * 2)) {
            byteAdvances.resize(std::size_t(length));
            // The bounds were checked above, so each of these reads succeeds.
            for (std::uint64_t i = 0; i < length; ++i)
                i16(r, dxAt + i * 2, byteAdvances[std::size_t(i)]);
        }
        const Rect clipRect = rectOf(clip);
        // Only the opaque and clipping options reach the device, and the rectangle pointer is null
        // when the record carried no rectangle.
        return drawText({record.x, record.y}, r.bytes().subspan(std::size_t(at), std::size_t(length)), byteAdvances,
                        record.Opts & (ETO_OPAQUE | ETO_CLIPPED), withRect ? &clipRect : nullptr);
    }

    // ---- clipping ---------------------------------------------------------------

    bool clipRect(const RecordView& r, std::int32_t mode)
    {
        U_WMRINTERSECTCLIPRECT record; // the same fields as EXCLUDECLIPRECT
        // The table passes RGN_AND for INTERSECTCLIPRECT and RGN_DIFF for EXCLUDECLIPRECT.
        return fixed(r, record) && clipWithRegion(dc_, dc_.createRectRgn(storedRect(record)), mode);
    }

    // ---- state ------------------------------------------------------------------

    bool saveDC()
    {
        // s_ is pushed only after the device has saved, so saved_ holds one entry per device level
        // the player created.
        if (dc_.saveDC() == 0)
            return false;
        saved_.push_back(s_);
        return true;
    }

    bool restoreDC(const RecordView& r)
    {
        U_WMRRESTOREDC record;
        if (!fixed(r, record) || record.DC == 0)
            return false;
        const std::int64_t depth = std::int64_t(saved_.size());
        // A positive DC is an absolute level and is turned into a relative one. Example: after
        // three saves, DC 2 gives 2 - 3 - 1 = -2, which restores the second save and keeps one
        // entry; DC -1 restores the last save.
        const std::int64_t relative = record.DC < 0 ? record.DC : std::int64_t(record.DC) - depth - 1;
        // Levels at or above the current depth, or deeper than the saves made, are refused before
        // reaching the device.
        if (relative >= 0 || -relative > depth || !dc_.restoreDC(std::int32_t(relative)))
            return false;
        const std::size_t keep = std::size_t(depth + relative);
        s_ = saved_[keep];
        saved_.resize(keep);
        // The restored state may bring back another window or mapping mode, so the transform is
        // rebuilt.
        return applyTransform();
    }

    bool setMapMode(const RecordView& r)
    {
        U_WMRSETMAPMODE record;
        // The mode takes effect only if validMapMode accepts it and the device accepts the
        // resulting transform.
        return fixed(r, record) && validMapMode(record.Mode) && mapping([&] { s_.mapMode = record.Mode; });
    }

    bool setWindowOrg(const RecordView& r)
    {
        U_WMRSETWINDOWORG record;
        return fixed(r, record) && mapping([&] { s_.windowOrg = QPointF(record.x, record.y); });
    }

    bool setWindowExt(const RecordView& r)
    {
        U_WMRSETWINDOWEXT record;
        // A zero extent would divide by zero when the window is scaled onto dest.
        return fixed(r, record) && record.x != 0 && record.y != 0 &&
               mapping([&] { s_.windowExt = QSizeF(record.x, record.y); });
    }

    bool offsetWindowOrg(const RecordView& r)
    {
        U_WMROFFSETWINDOWORG record;
        // Without a set origin, the offset starts from the picture's top-left. Example: a picture
        // at (100, 50) with offset (10, -5) gives the origin (110, 45).
        return fixed(r, record) &&
               mapping([&] { s_.windowOrg = s_.windowOrg.value_or(picture_.topLeft()) + QPointF(record.x, record.y); });
    }

    bool scaleWindowExt(const RecordView& r)
    {
        U_WMRSCALEWINDOWEXT record;
        // Example: an extent of 300 scaled by 2/3 becomes 200; zero denominators are refused. The
        // arithmetic is done in double, so fractions are kept.
        return fixed(r, record) && record.xDenom != 0 && record.yDenom != 0 && mapping([&] {
                   const QSizeF ext = s_.windowExt.value_or(picture_.size());
                   s_.windowExt =
                       QSizeF(ext.width() * record.xNum / record.xDenom, ext.height() * record.yNum / record.yDenom);
               });
    }

    // SETBKMODE, SETROP2, SETPOLYFILLMODE and SETTEXTALIGN: a mode, and a
    // reserved word that writers may leave out.
    static bool mode(const RecordView& r, std::uint16_t& out)
    {
        U_WMRSETBKMODE record;
        // All four records share SETBKMODE's layout, so it is used to read each of them.
        if (!fixed(r, record, offsetof(U_WMRSETBKMODE, Reserved)))
            return false;
        out = record.Mode;
        return true;
    }

    bool setMode(const RecordView& r, std::int32_t (DeviceContext::*set)(std::int32_t))
    {
        std::uint16_t value = 0;
        // MODE_ERROR from the device means the mode was refused, and the record counts as skipped.
        return mode(r, value) && (dc_.*set)(value) != MODE_ERROR;
    }

    bool setTextAlign(const RecordView& r)
    {
        std::uint16_t value = 0;
        if (!mode(r, value))
            return false;
        // Kept on the player and not given to the device: drawText resolves the anchor itself
        // through alignText and draws from the top-left.
        s_.textAlign = value;
        return true;
    }

    bool setColor(const RecordView& r, Color (DeviceContext::*set)(Color))
    {
        U_WMRSETBKCOLOR record; // the same fields as SETTEXTCOLOR
        if (!fixed(r, record))
            return false;
        (dc_.*set)(colorRefOf(record.Color));
        return true;
    }

    // ---- objects ------------------------------------------------------------

    // An object the player does not draw, or could not read: its slot is
    // taken all the same; the record counts as skipped.
    bool occupySlot()
    {
        store(0);
        return false;
    }

    bool createPen(const RecordView& r)
    {
        U_WMRCREATEPENINDIRECT record;
        if (!fixed(r, record))
            return occupySlot();
        // Only the first 16-bit word of the width is used, sign-extended; negative widths become
        // 0.
        const std::int32_t width = std::int16_t(record.pen.Widthw[0]);
        return store(dc_.createPen(penStyle(record.pen.Style), std::max(0, width), colorRefOf(record.pen.Color)));
    }

    bool createBrush(const RecordView& r)
    {
        U_WMRCREATEBRUSHINDIRECT record;
        if (!fixed(r, record))
            return occupySlot();
        return store(createBrushIndirect(dc_, record.brush.Style, record.brush.Hatch, colorRefOf(record.brush.Color)));
    }

    bool createFont(const RecordView& r)
    {
        U_WMRCREATEFONTINDIRECT record;
        constexpr std::uint64_t kFaceName = offsetof(U_WMRCREATEFONTINDIRECT, font.FaceName);
        // Only the part before the face name must be present; the name may be cut short by the
        // record's end.
        if (!fixed(r, record, kFaceName))
            return occupySlot();
        const U_FONT& f = record.font;
        LogFont lf;
        lf.height = f.Height;
        lf.width = f.Width;
        lf.escapement = f.Escapement;
        lf.orientation = f.Orientation;
        lf.weight = f.Weight;
        lf.italic = f.Italic;
        lf.underline = f.Underline;
        lf.strikeOut = f.StrikeOut;
        lf.charSet = f.CharSet;
        lf.outPrecision = f.OutPrecision;
        lf.clipPrecision = f.ClipPrecision;
        lf.quality = f.Quality;
        lf.pitchAndFamily = f.PitchAndFamily;
        QByteArray face;
        // At most 32 bytes are read, stopping at the first NUL or at the end of the record.
        for (std::uint64_t i = 0; i < 32; ++i) {
            std::uint8_t c = 0;
            if (!r.u8(kFaceName + i, c) || c == 0)
                break;
            face.append(char(c));
        }
        // The face name is decoded in the font's own character set, the same way text is.
        QStringDecoder faceDecoder = decoder(lf.charSet);
        lf.faceName = QString(faceDecoder(face)).toStdU16String();
        const Handle h = dc_.createFont(lf);
        // Fonts are remembered by handle so that selecting one can update s_.font, which decodes
        // and aligns later text.
        if (h)
            fonts_[h] = lf;
        return store(h);
    }

    bool selectObject(const RecordView& r)
    {
        const auto slot = slotOf(r);
        // A slot holding 0, an object the player does not draw, fails here, so selecting it is
        // skipped and the current selection stays.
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
        // A slot holding 0 has no device object; it is freed all the same so that store can reuse
        // it.
        if (const Handle h = *slots_[*slot]) {
            dc_.deleteObject(h);
            fonts_.erase(h);
        }
        slots_[*slot].reset();
        return true;
    }

private:
    // The window onto the picture: where the file sets one up (and the
    // mapping mode uses its extent), else the picture itself.
    bool applyTransform()
    {
        // Example: picture (0, 0, 1000, 500) onto dest (0, 0, 200, 100) gives sx = sy = 0.2. Under
        // MM_ISOTROPIC with a 1000 by 1000 extent, the scales are 0.2 and 0.1, and both become
        // 0.1.
        QRectF window = picture_;
        if (s_.windowOrg)
            window.moveTopLeft(*s_.windowOrg);
        if ((s_.mapMode == MM_ISOTROPIC || s_.mapMode == MM_ANISOTROPIC) && s_.windowExt)
            window.setSize(*s_.windowExt);
        // A zero side can still come from a window extent scaled by a zero numerator.
        if (window.width() == 0 || window.height() == 0)
            return false;
        double sx = dest_.width() / window.width();
        double sy = dest_.height() / window.height();
        if (s_.mapMode == MM_ISOTROPIC) { // keeps the aspect
            const double k = std::min(std::abs(sx), std::abs(sy));
            // copysign keeps the flip of a negative extent while making both magnitudes equal.
            sx = std::copysign(k, sx);
            sy = std::copysign(k, sy);
        }
        // Maps the window's top-left corner onto dest's top-left corner.
        const QTransform t(sx, 0, 0, sy, dest_.left() - window.left() * sx, dest_.top() - window.top() * sy);
        const XForm x = toXForm(t);
        // Extreme extents can make the scale infinite or NaN, and such a transform is not passed
        // on.
        return isFinite(x) && dc_.setWorldTransform(x);
    }

    // Changes the mapping; a change whose transform the device refuses is
    // undone.
    template <typename Change> bool mapping(Change&& change)
    {
        return changeMapping(s_, std::forward<Change>(change), [this] { return applyTransform(); });
    }

    bool points(const RecordView& r, std::uint64_t at, std::uint64_t count, std::vector<Point>& out)
    {
        // Checking count against the record size first keeps count * 4 from overflowing and the
        // vector from growing beyond what the record could hold.
        if (count > r.size() / 4 || !r.fits(at, count * 4))
            return false;
        out.resize(count);
        for (std::uint64_t i = 0; i < count; ++i) {
            if (!i16(r, at + i * 4, out[i].x) || !i16(r, at + i * 4 + 2, out[i].y))
                return false;
        }
        return true;
    }

    // A new object takes the lowest free slot, as GDI numbers them; objects
    // the player does not draw still take theirs (as handle 0).
    bool store(Handle h)
    {
        // Returns false for handle 0, so objects that are unsupported or failed count as skipped
        // while still taking a slot. Example: with slots {pen, empty, brush}, the next object goes
        // into slot 1.
        auto free = std::find_if(slots_.begin(), slots_.end(), [](const auto& s) { return !s.has_value(); });
        if (free == slots_.end()) {
            // When every slot up to the limit is taken, the new device object is deleted, since no
            // index could refer to it.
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

    std::optional<std::size_t> slotOf(const RecordView& r)
    {
        U_WMRSELECTOBJECT record; // the same fields as DELETEOBJECT
        // An index beyond the table or an empty slot is rejected; a slot holding 0 passes and is
        // left to the caller.
        if (!fixed(r, record) || record.index >= slots_.size() || !slots_[record.index])
            return std::nullopt;
        return record.index;
    }

    static QStringDecoder decoder(std::uint8_t charSet)
    {
        // ANSI_CHARSET and SYMBOL_CHARSET text is single-byte; everything
        // else was written in the system's code page, GBK.
        if (charSet == 0 || charSet == 2)
            return QStringDecoder("windows-1252", QStringConverter::Flag::Stateless);
        // Stateless, so each decode call starts afresh with nothing carried over from earlier
        // pieces.
        return QStringDecoder("GBK", QStringConverter::Flag::Stateless);
    }

    // Decodes bytes in the current font's code page; each character's
    // advance is the sum of its bytes' advances.
    void decode(std::span<const std::uint8_t> bytes, const std::vector<std::int32_t>& byteAdvances,
                std::u16string& text, std::vector<std::int32_t>& advances)
    {
        // Follows decoder(): every character set other than 0 and 2 is read as GBK.
        const bool gbk = s_.font.charSet != 0 && s_.font.charSet != 2;
        QStringDecoder codec = decoder(s_.font.charSet);
        for (std::size_t i = 0; i < bytes.size();) {
            std::size_t n = 1;
            // A GBK lead byte followed by a valid trail byte forms one two-byte character;
            // anything else, including a lead byte at the end, is decoded alone.
            if (gbk && bytes[i] >= 0x81 && bytes[i] <= 0xFE && i + 1 < bytes.size() && bytes[i + 1] >= 0x40 &&
                bytes[i + 1] <= 0xFE && bytes[i + 1] != 0x7F)
                n = 2;
            const QString c =
                codec.decode(QByteArrayView(reinterpret_cast<const char*>(bytes.data() + i), qsizetype(n)));
            // A piece for which the decoder gives nothing becomes U+FFFD, so every character still
            // draws.
            const std::u16string piece = c.isEmpty() ? std::u16string(1, u'\uFFFD') : c.toStdU16String();
            std::int32_t advance = 0;
            // Example: the bytes "A" and one two-byte character with byte advances 8, 8, 8 give
            // "A" with 8 and the character with 16.
            for (std::size_t k = i; k < i + n && k < byteAdvances.size(); ++k)
                advance += byteAdvances[k];
            // When a piece has several UTF-16 units, the first gets the advance and the others 0,
            // keeping one advance per code unit. Without byte advances none are produced, and the
            // font's are used.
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
        // The origin comes from the reference point or, with TA_UPDATECP, from the current
        // position.
        const AlignedText placed = alignText(s_.textAlign, reference, s_.position, s_.font, text, advances);
        if (s_.textAlign & TA_UPDATECP) {
            s_.position = placed.position;
            // The device's position moves too, so a following LINETO continues from the end of the
            // text.
            dc_.moveTo(s_.position);
        }
        return dc_.extTextOut(placed.origin, text, options, clip, advances);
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

// ---- the records, by chapter of the format ---------------------------------------

using namespace records;
using Entry = records::Handler<Player>;
using R = const RecordView&;

// The table is indexed by libUEMF's U_WMR_* numbers, the low byte of a
// record's function number.
constexpr const char* kSlotOnly = "takes its object slot, so that later indexes stay right, but draws nothing";

// Every entry, ignored ones included, is reported by wmfRecordSupport; play looks entries up
// through handlersByIndex.
const Entry kHandlers[] = {
    // Drawing
    {full(U_WMR_MOVETO, kDrawing), [](Player& p, R r) { return p.toPoint(r, &DeviceContext::moveTo); }},
    {full(U_WMR_LINETO, kDrawing), [](Player& p, R r) { return p.toPoint(r, &DeviceContext::lineTo); }},
    {full(U_WMR_POLYLINE, kDrawing), [](Player& p, R r) { return p.poly(r, false); }},
    {full(U_WMR_POLYGON, kDrawing), [](Player& p, R r) { return p.poly(r, true); }},
    {full(U_WMR_POLYPOLYGON, kDrawing), [](Player& p, R r) { return p.polyPolygon(r); }},
    {full(U_WMR_RECTANGLE, kDrawing), [](Player& p, R r) { return p.box(r, &DeviceContext::rectangle); }},
    {full(U_WMR_ELLIPSE, kDrawing), [](Player& p, R r) { return p.box(r, &DeviceContext::ellipse); }},
    {full(U_WMR_ROUNDRECT, kDrawing), [](Player& p, R r) { return p.roundRect(r); }},
    {full(U_WMR_ARC, kDrawing), [](Player& p, R r) { return p.arcLike(r, &DeviceContext::arc); }},
    {full(U_WMR_CHORD, kDrawing), [](Player& p, R r) { return p.arcLike(r, &DeviceContext::chord); }},
    {full(U_WMR_PIE, kDrawing), [](Player& p, R r) { return p.arcLike(r, &DeviceContext::pie); }},
    ignored<Player>(U_WMR_SETPIXEL, kDrawing),
    ignored<Player>(U_WMR_FLOODFILL, kDrawing),
    ignored<Player>(U_WMR_EXTFLOODFILL, kDrawing),
    ignored<Player>(U_WMR_FILLREGION, kDrawing, "region painting"),
    ignored<Player>(U_WMR_FRAMEREGION, kDrawing, "region painting"),
    ignored<Player>(U_WMR_INVERTREGION, kDrawing, "region painting"),
    ignored<Player>(U_WMR_PAINTREGION, kDrawing, "region painting"),
    ignored<Player>(U_WMR_PATBLT, kDrawing),
    ignored<Player>(U_WMR_BITBLT, kDrawing, "bitmap"),
    ignored<Player>(U_WMR_STRETCHBLT, kDrawing, "bitmap"),
    ignored<Player>(U_WMR_DIBBITBLT, kDrawing, "bitmap"),
    ignored<Player>(U_WMR_DIBSTRETCHBLT, kDrawing, "bitmap"),
    ignored<Player>(U_WMR_STRETCHDIB, kDrawing, "bitmap"),
    ignored<Player>(U_WMR_SETDIBTODEV, kDrawing, "bitmap"),
    // Text
    {full(U_WMR_TEXTOUT, kText, "GBK or Windows-1252 by the font's character set"),
     [](Player& p, R r) { return p.textOut(r); }},
    {full(U_WMR_EXTTEXTOUT, kText,
          "alignment, position, advances, clipping and opaque rectangles; GBK or Windows-1252 by the font's "
          "character set"),
     [](Player& p, R r) { return p.extTextOut(r); }},
    ignored<Player>(U_WMR_SETTEXTCHAREXTRA, kText),
    ignored<Player>(U_WMR_SETTEXTJUSTIFICATION, kText),
    // Clipping
    {full(U_WMR_INTERSECTCLIPRECT, kClipping), [](Player& p, R r) { return p.clipRect(r, RGN_AND); }},
    {full(U_WMR_EXCLUDECLIPRECT, kClipping), [](Player& p, R r) { return p.clipRect(r, RGN_DIFF); }},
    ignored<Player>(U_WMR_SELECTCLIPREGION, kClipping),
    ignored<Player>(U_WMR_OFFSETCLIPRGN, kClipping),
    // State
    {full(U_WMR_SAVEDC, kState), [](Player& p, R) { return p.saveDC(); }},
    {full(U_WMR_RESTOREDC, kState), [](Player& p, R r) { return p.restoreDC(r); }},
    {full(U_WMR_SETMAPMODE, kState, "text, isotropic, anisotropic"), [](Player& p, R r) { return p.setMapMode(r); }},
    {full(U_WMR_SETWINDOWORG, kState), [](Player& p, R r) { return p.setWindowOrg(r); }},
    {full(U_WMR_SETWINDOWEXT, kState), [](Player& p, R r) { return p.setWindowExt(r); }},
    {full(U_WMR_OFFSETWINDOWORG, kState), [](Player& p, R r) { return p.offsetWindowOrg(r); }},
    {full(U_WMR_SCALEWINDOWEXT, kState), [](Player& p, R r) { return p.scaleWindowExt(r); }},
    {full(U_WMR_SETBKMODE, kState), [](Player& p, R r) { return p.setMode(r, &DeviceContext::setBkMode); }},
    {full(U_WMR_SETROP2, kState), [](Player& p, R r) { return p.setMode(r, &DeviceContext::setROP2); }},
    {full(U_WMR_SETPOLYFILLMODE, kState), [](Player& p, R r) { return p.setMode(r, &DeviceContext::setPolyFillMode); }},
    {full(U_WMR_SETBKCOLOR, kState), [](Player& p, R r) { return p.setColor(r, &DeviceContext::setBkColor); }},
    {full(U_WMR_SETTEXTCOLOR, kState), [](Player& p, R r) { return p.setColor(r, &DeviceContext::setTextColor); }},
    {full(U_WMR_SETTEXTALIGN, kState), [](Player& p, R r) { return p.setTextAlign(r); }},
    ignored<Player>(U_WMR_SETVIEWPORTORG, kState, "the player owns the viewport"),
    ignored<Player>(U_WMR_SETVIEWPORTEXT, kState, "the player owns the viewport"),
    ignored<Player>(U_WMR_OFFSETVIEWPORTORG, kState, "the player owns the viewport"),
    ignored<Player>(U_WMR_SCALEVIEWPORTEXT, kState, "the player owns the viewport"),
    ignored<Player>(U_WMR_SETRELABS, kState),
    ignored<Player>(U_WMR_SETSTRETCHBLTMODE, kState),
    ignored<Player>(U_WMR_SETMAPPERFLAGS, kState),
    // Objects
    {full(U_WMR_CREATEPENINDIRECT, kObjects), [](Player& p, R r) { return p.createPen(r); }},
    {full(U_WMR_CREATEBRUSHINDIRECT, kObjects), [](Player& p, R r) { return p.createBrush(r); }},
    {full(U_WMR_CREATEFONTINDIRECT, kObjects), [](Player& p, R r) { return p.createFont(r); }},
    {full(U_WMR_SELECTOBJECT, kObjects), [](Player& p, R r) { return p.selectObject(r); }},
    {full(U_WMR_DELETEOBJECT, kObjects), [](Player& p, R r) { return p.deleteObject(r); }},
    {partial(U_WMR_CREATEPALETTE, kObjects, kSlotOnly), [](Player& p, R) { return p.occupySlot(); }},
    {partial(U_WMR_CREATEPATTERNBRUSH, kObjects, kSlotOnly), [](Player& p, R) { return p.occupySlot(); }},
    {partial(U_WMR_DIBCREATEPATTERNBRUSH, kObjects, kSlotOnly), [](Player& p, R) { return p.occupySlot(); }},
    {partial(U_WMR_CREATEREGION, kObjects, kSlotOnly), [](Player& p, R) { return p.occupySlot(); }},
    ignored<Player>(U_WMR_SELECTPALETTE, kObjects),
    ignored<Player>(U_WMR_REALIZEPALETTE, kObjects),
    ignored<Player>(U_WMR_ANIMATEPALETTE, kObjects),
    ignored<Player>(U_WMR_SETPALENTRIES, kObjects),
    ignored<Player>(U_WMR_RESIZEPALETTE, kObjects),
    // Other
    ignored<Player>(U_WMR_ESCAPE, kOther),
};

// The handler of each record kind, by the low byte of its function number.
const std::array<const Entry*, 256>& handlersByIndex()
{
    // Built once, on first use.
    static const auto table = byType<256>(std::span<const Entry>(kHandlers));
    return table;
}

PlayResult Player::play()
{
    PlayResult result;
    result.ok = true;
    // Restoring this level at the end undoes the player's transform and selections; a failed save
    // (0) skips the restore.
    const std::int32_t level = dc_.saveDC();
    // Sets the initial mapping before any record is played; its result is not checked.
    applyTransform();
    const auto& handlers = handlersByIndex();
    // The end-of-file record last, which parseWmf requires, ends the file.
    const std::span<const RecordView> drawn = std::span(file_.records).first(file_.records.size() - 1);
    records::play(
        *this, drawn,
        [&](const RecordView& r) -> const Entry* {
            const std::uint16_t function = functionOf(r);
            const Entry* handler = handlers[function & 0xFF];
            // The table is searched by the low byte, but the full function number must match, so a
            // record that shares only the low byte gets no handler.
            return handler && U_wmr_values(int(handler->support.type)) == function ? handler : nullptr;
        },
        result,
        [](std::size_t i, const RecordView& r) {
            // Skipped records are logged with their index and function number.
            qCDebug(lcWmfPlayer) << "skipped record" << i << Qt::hex << functionOf(r);
        });
    if (level > 0)
        dc_.restoreDC(level);
    // Objects still in slots at the end are deleted from the device; slots holding 0 have nothing
    // to delete.
    for (const auto& slot : slots_) {
        if (slot && *slot)
            dc_.deleteObject(*slot);
    }
    return result;
}

} // namespace

std::span<const RecordSupport> wmfRecordSupport()
{
    static const std::vector<RecordSupport> support = [] {
        std::vector<RecordSupport> all;
        for (RecordSupport s : supportOf(std::span<const Entry>(kHandlers))) {
            // Entry types are libUEMF's table indexes, while the support list reports full
            // function numbers.
            s.type = U_wmr_values(int(s.type));
            all.push_back(s);
        }
        return all;
    }();
    return support;
}

bool parseWmf(std::span<const std::uint8_t> data, WmfFile& out, std::string& error)
{
    // Reset first, so that a failed parse leaves no records from an earlier file.
    out = WmfFile{};
    const RecordView all(data, 0);
    std::uint64_t at = 0;
    std::uint32_t key = 0;
    if (all.u32(0, key) && key == kPlaceableKey) {
        U_WMRPLACEABLE placeable;
        // Only the fields before Reserved are read, but all kPlaceableSize bytes must be present.
        if (!all.fits(0, kPlaceableSize) || !all.read(placeable, offsetof(U_WMRPLACEABLE, Reserved))) {
            error = "placeable header cut off";
            return false;
        }
        out.header.placeable = true;
        out.header.bounds = rectOf(placeable.Dst);
        out.header.inch = placeable.Inch;
        at = kPlaceableSize;
    }
    U_WMRHEADER header;
    // The type must be 1 or 2 and the header's size field 9 words; otherwise the data is not taken
    // for a WMF.
    if (!all.fits(at, kHeaderSize) || !all.read(header, offsetof(U_WMRHEADER, maxSize), at) ||
        (header.iType != 1 && header.iType != 2) || header.xb != 0 || header.Size16w != kHeaderSize / 2) {
        error = "no WMF header";
        return false;
    }
    out.header.objects = header.nObjects;
    at += kHeaderSize;

    std::size_t index = 0;
    while (true) {
        std::uint32_t words = 0;
        // Six bytes cover the size and the function number, which every record needs.
        if (!all.u32(at, words) || !all.fits(at, 6)) {
            error = at >= data.size()
                        ? "no end-of-file record"
                        : "record " + std::to_string(index) + " at byte " + std::to_string(at) + " is cut off";
            return false;
        }
        // The product is computed in 64 bits, so a size near 2^32 words cannot wrap.
        const std::uint64_t bytes = std::uint64_t(words) * 2;
        // A record is at least three words long, for its size and function; one that reaches past
        // the data is refused.
        if (words < 3 || !all.fits(at, bytes)) {
            error = "record " + std::to_string(index) + " at byte " + std::to_string(at) + " has size " +
                    std::to_string(words) + " words";
            return false;
        }
        out.records.emplace_back(data.subspan(std::size_t(at), std::size_t(bytes)), std::size_t(at));
        at += bytes;
        ++index;
        // Parsing stops at the first end-of-file record, and any bytes after it are not examined.
        if (functionOf(out.records.back()) == U_wmr_values(U_WMR_EOF))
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
