#include "client/meta/device/EmfRecorder.hpp"

#include "client/meta/device/DeviceState.hpp"
#include "client/meta/device/Dib.hpp"
#include "client/meta/device/GdiFont.hpp"
#include "client/meta/device/GdiObjects.hpp"
#include "client/meta/device/Numbers.hpp"
#include "client/meta/device/TextLayout.hpp"
#include "platform/PictureFile.hpp"

#include <QLoggingCategory>
#include <QSaveFile>
#include <QTransform>

#include <uemf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>
#include <unordered_map>

Q_LOGGING_CATEGORY(lcRecorder, "marvisten.meta.recorder", QtWarningMsg)

namespace meta {

// How the recorder keeps files small: the page object creates, selects and
// deletes a pen (and often a font) around every single line or text, mostly
// the same ones again and again. The recorder tracks two states: the logical
// one its caller sees, and the one a reader of the file will have. Objects
// are written when a drawing record first needs them, kept while they are
// used (up to a few per kind), and deleted when they drop out of use or at
// the end of the page, so every object in the file is created, selected and
// deleted by records, and no drawing record depends on the caller's handles.
namespace {

constexpr std::size_t kCachedPerKind = 16;

// What a reader of the file has selected: EMF object indexes or stock
// object values.
struct Emitted {
    std::uint32_t pen = U_BLACK_PEN;
    std::uint32_t brush = U_WHITE_BRUSH;
    std::uint32_t font = U_SYSTEM_FONT;
    DcModes modes;
    bool clipped = false;
};

struct Logical {
    Selection selection;
    DcModes modes;
    bool clipped = false;
};

struct SaveEntry {
    bool internal; // made by the recorder to undo a clip region
    Logical logical;
    Emitted emitted;
};

using CacheValue = std::variant<PenSpec, BrushSpec, LogFont>;

struct CachedObject {
    CacheValue value;
    std::uint32_t index;
    std::uint64_t lastUse;
};

U_COLORREF colorRef(Color c)
{
    return colorref3_set(redOf(c), greenOf(c), blueOf(c));
}

U_RECTL rectl(const Rect& r)
{
    return U_RECTL{r.left, r.top, r.right, r.bottom};
}

bool fits16(std::span<const Point> points)
{
    return std::all_of(points.begin(), points.end(), [](const Point& p) {
        return p.x >= INT16_MIN && p.x <= INT16_MAX && p.y >= INT16_MIN && p.y <= INT16_MAX;
    });
}

// Inclusive bounds of points.
Rect boundsOf(std::span<const Point> points)
{
    Rect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const Point& p : points) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    return r;
}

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

std::int32_t micrometres(std::int32_t pixels, std::int32_t dpi)
{
    return saturate(std::llround(double(pixels) * 25400.0 / std::max(1, dpi)));
}

// A whole device coordinate computed in floating point; NaN gives 0.
std::int32_t toDevice(double v)
{
    return std::isnan(v) ? 0 : std::int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

} // namespace

// The first size of a page's buffer, and the least it grows by.
constexpr std::uint32_t kFirstChunk = 64 * 1024;

struct EmfRecorder::State {
    ReferenceDevice reference;
    Rect frame;
    EMFTRACK* et = nullptr;
    EMFHANDLES* eht = nullptr;
    std::unique_ptr<QSaveFile> file;
    bool finished = false;
    bool failed = false;
    bool tooLarge = false;

    ObjectTable objects;
    Logical logical;
    Emitted emitted;
    std::vector<SaveEntry> saves;
    // Kept as the stack changes, so that deep nesting costs no scans:
    std::size_t userSaves = 0;                                        // entries made by saveDC
    std::unordered_map<std::uint32_t, std::uint32_t> savedSelections; // object index -> entries selecting it
    std::vector<CachedObject> cache;
    std::uint64_t useClock = 0;
    std::uint32_t highestIndex = 0; // of the objects written
    PathBracket bracket;
    Rect pathBounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    Point position;

    Rect bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};

    State(const ReferenceDevice& ref, const Rect& frameRect)
        : reference(ref)
        , frame(frameRect)
    {
        // libUEMF insists on a file name; the bytes are taken from its
        // buffer and written by us, so nothing real is opened.
        if (emf_start("/dev/null", kFirstChunk, kFirstChunk, &et) != 0 || emf_htable_create(64, 64, &eht) != 0) {
            failed = true;
            return;
        }
        const U_SIZEL device = sizel_set(reference.widthPixels, reference.heightPixels);
        const U_SIZEL millimetres = sizel_set(reference.widthMillimetres, reference.heightMillimetres);
        append(U_EMRHEADER_set(U_RECTL{0, 0, -1, -1}, rectl(frame), nullptr, 0, nullptr, device, millimetres, 0));
    }

    ~State()
    {
        if (et) {
            // emf_finish closes the file libUEMF opened; emf_free does not,
            // and a recording can end without being finished.
            if (et->fp) {
                std::fclose(et->fp);
                et->fp = nullptr;
            }
            emf_free(&et);
        }
        if (eht)
            emf_htable_free(&eht);
    }

    bool live() const { return !finished && !failed; }

    bool append(char* record)
    {
        if (!record) {
            failed = true;
            return false;
        }
        // A page no reader would take back is not worth the memory: one
        // report line can ask for millions of records.
        constexpr std::size_t kLargestPage = std::size_t(platform::kMaxPictureFileBytes);
        const std::uint32_t size = reinterpret_cast<const U_EMR*>(record)->nSize;
        if (et->used + size > kLargestPage) {
            std::free(record);
            tooLarge = true;
            failed = true;
            return false;
        }
        // libUEMF grows its buffer by a fixed step, copying a large page over
        // and over: grow it by as much as it holds instead, up to the largest
        // page.
        const std::size_t room = kLargestPage - std::min(kLargestPage, et->allocated);
        et->chunk = std::uint32_t(std::max<std::size_t>(kFirstChunk, std::min(et->allocated, room)));
        if (emf_append(reinterpret_cast<U_ENHMETARECORD*>(record), et, 1) != 0) {
            failed = true;
            return false;
        }
        return true;
    }

    void addBounds(Rect r, std::int32_t margin = 0)
    {
        if (r.right < r.left || r.bottom < r.top)
            return;
        // Bounds are device units: under a world transform (a picture placed
        // on the page) the drawing lands elsewhere than its logical box.
        const XForm& x = logical.modes.xform;
        if (x != XForm{}) {
            const QRectF mapped = toQTransform(x).mapRect(QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)));
            const double scale = std::max(std::abs(x.m11) + std::abs(x.m21), std::abs(x.m12) + std::abs(x.m22));
            r = Rect{toDevice(std::floor(mapped.left())), toDevice(std::floor(mapped.top())),
                     toDevice(std::ceil(mapped.right())), toDevice(std::ceil(mapped.bottom()))};
            margin = toDevice(std::ceil(margin * scale));
        }
        bounds.left = std::min(bounds.left, saturate(std::int64_t(r.left) - margin));
        bounds.top = std::min(bounds.top, saturate(std::int64_t(r.top) - margin));
        bounds.right = std::max(bounds.right, saturate(std::int64_t(r.right) + margin));
        bounds.bottom = std::max(bounds.bottom, saturate(std::int64_t(r.bottom) + margin));
    }

    std::int32_t penMargin() const
    {
        const PenSpec& pen = logical.selection.penValue;
        return pen.style == PS_NULL ? 0 : std::max(0, pen.width / 2);
    }

    // ---- objects ----------------------------------------------------------

    CachedObject* cached(const CacheValue& value)
    {
        for (CachedObject& c : cache) {
            if (c.value == value)
                return &c;
        }
        return nullptr;
    }

    bool pinned(std::uint32_t index) const
    {
        if (emitted.pen == index || emitted.brush == index || emitted.font == index)
            return true;
        return savedSelections.contains(index);
    }

    void evictOne(std::size_t kind)
    {
        std::size_t count = 0;
        CachedObject* oldest = nullptr;
        for (CachedObject& c : cache) {
            if (c.value.index() != kind)
                continue;
            ++count;
            if (!pinned(c.index) && (!oldest || c.lastUse < oldest->lastUse))
                oldest = &c;
        }
        if (count < kCachedPerKind || !oldest)
            return;
        std::uint32_t index = oldest->index;
        append(deleteobject_set(&index, eht));
        cache.erase(cache.begin() + (oldest - cache.data()));
    }

    std::uint32_t create(const CacheValue& value)
    {
        evictOne(value.index());
        std::uint32_t index = 0;
        char* record = nullptr;
        if (const auto* pen = std::get_if<PenSpec>(&value)) {
            const U_LOGPEN logpen =
                logpen_set(std::uint32_t(pen->style), point32_set(pen->width, 0), colorRef(pen->color));
            record = createpen_set(&index, eht, logpen);
        } else if (const auto* brush = std::get_if<BrushSpec>(&value)) {
            const U_LOGBRUSH logbrush = logbrush_set(std::uint32_t(brush->style), colorRef(brush->color), brush->hatch);
            record = createbrushindirect_set(&index, eht, logbrush);
        } else {
            const LogFont& f = std::get<LogFont>(value);
            std::uint16_t face[U_LF_FACESIZE] = {};
            const std::size_t n = std::min<std::size_t>(f.faceName.size(), U_LF_FACESIZE - 1);
            std::copy_n(f.faceName.begin(), n, face);
            const U_LOGFONT lf =
                logfont_set(f.height, f.width, f.escapement, f.orientation, f.weight, f.italic, f.underline,
                            f.strikeOut, f.charSet, f.outPrecision, f.clipPrecision, f.quality, f.pitchAndFamily, face);
            record = extcreatefontindirectw_set(&index, eht, reinterpret_cast<const char*>(&lf), nullptr);
        }
        if (!append(record))
            return 0;
        highestIndex = std::max(highestIndex, index);
        cache.push_back({value, index, ++useClock});
        return index;
    }

    void syncObject(Handle logicalHandle, const CacheValue& value, std::uint32_t& emittedIndex)
    {
        std::uint32_t wanted = 0;
        if (logicalHandle & STOCK_OBJECT) {
            wanted = logicalHandle;
        } else if (CachedObject* c = cached(value)) {
            c->lastUse = ++useClock;
            wanted = c->index;
        } else {
            wanted = create(value);
            if (wanted == 0)
                return;
        }
        if (wanted != emittedIndex && append(selectobject_set(wanted, eht)))
            emittedIndex = wanted;
    }

    void syncPen() { syncObject(logical.selection.pen, logical.selection.penValue, emitted.pen); }
    void syncBrush() { syncObject(logical.selection.brush, logical.selection.brushValue, emitted.brush); }
    void syncFont() { syncObject(logical.selection.font, logical.selection.fontValue, emitted.font); }

    // ---- modes ------------------------------------------------------------

    void syncModes()
    {
        DcModes& want = logical.modes;
        DcModes& have = emitted.modes;
        if (want.mapMode != have.mapMode && append(U_EMRSETMAPMODE_set(std::uint32_t(want.mapMode))))
            have.mapMode = want.mapMode;
        if (want.bkMode != have.bkMode && append(U_EMRSETBKMODE_set(std::uint32_t(want.bkMode))))
            have.bkMode = want.bkMode;
        if (want.rop2 != have.rop2 && append(U_EMRSETROP2_set(std::uint32_t(want.rop2))))
            have.rop2 = want.rop2;
        if (want.polyFillMode != have.polyFillMode &&
            append(U_EMRSETPOLYFILLMODE_set(std::uint32_t(want.polyFillMode))))
            have.polyFillMode = want.polyFillMode;
        if (want.textColor != have.textColor && append(U_EMRSETTEXTCOLOR_set(colorRef(want.textColor))))
            have.textColor = want.textColor;
        if (want.bkColor != have.bkColor && append(U_EMRSETBKCOLOR_set(colorRef(want.bkColor))))
            have.bkColor = want.bkColor;
        if (want.xform != have.xform) {
            const XForm& x = want.xform;
            if (append(U_EMRSETWORLDTRANSFORM_set(xform_set(x.m11, x.m12, x.m21, x.m22, x.dx, x.dy))))
                have.xform = want.xform;
        }
    }

    // ---- save levels and clipping -----------------------------------------

    bool pushSave(bool internal)
    {
        if (!append(U_EMRSAVEDC_set()))
            return false;
        saves.push_back({internal, logical, emitted});
        userSaves += internal ? 0 : 1;
        for (const std::uint32_t index : {emitted.pen, emitted.brush, emitted.font})
            ++savedSelections[index];
        return true;
    }

    // Pops the top `count` entries of the save stack with one RESTOREDC.
    bool popSaves(std::size_t count)
    {
        if (count == 0 || count > saves.size())
            return false;
        if (!append(U_EMRRESTOREDC_set(-std::int32_t(count))))
            return false;
        emitted = saves[saves.size() - count].emitted;
        for (std::size_t i = saves.size() - count; i < saves.size(); ++i) {
            userSaves -= saves[i].internal ? 0 : 1;
            const Emitted& e = saves[i].emitted;
            for (const std::uint32_t index : {e.pen, e.brush, e.font}) {
                auto it = savedSelections.find(index);
                if (--it->second == 0)
                    savedSelections.erase(it);
            }
        }
        saves.resize(saves.size() - count);
        return true;
    }

    // Before the clip changes: makes sure a later "no clip" can be restored.
    bool prepareClip()
    {
        if (emitted.clipped)
            return true;
        return pushSave(true);
    }

    // Removes the clip. A clip set at this level is undone by restoring the
    // save made just before it; a clip inherited from an outer save level
    // cannot be restored away and is widened to cover everything instead,
    // since EMF has no record for "no clip" that every reader understands.
    bool removeClip()
    {
        if (!saves.empty() && saves.back().internal) {
            if (!returnToUnclipped())
                return false;
        } else if (emitted.clipped) {
            const Rect everything{-(1 << 26), -(1 << 26), 1 << 26, 1 << 26};
            if (!writeClipRegion(rectRegion(everything).pixels, RGN_COPY))
                return false;
        }
        logical.clipped = false;
        return true;
    }

    // Undoes a clip set at the current save level, so that the next region
    // starts from no clip; a clip from an outer level stays.
    bool returnToUnclipped()
    {
        if (saves.empty() || !saves.back().internal)
            return true;
        if (!popSaves(1))
            return false;
        syncModes();
        return true;
    }

    bool writeClipRegion(const QRegion& pixels, std::int32_t mode)
    {
        std::vector<U_RECTL> rects;
        rects.reserve(std::size_t(pixels.rectCount()));
        // QRect's right and bottom are inclusive, RECTL's exclusive.
        auto exclusive = [](const QRect& r) {
            return U_RECTL{r.left(), r.top(), saturate(std::int64_t(r.right()) + 1),
                           saturate(std::int64_t(r.bottom()) + 1)};
        };
        for (const QRect& r : pixels)
            rects.push_back(exclusive(r));
        // An empty region is a valid clip ("draw nothing"), but libUEMF
        // builds no region data without rectangles: write one empty
        // rectangle, off the page for readers that take edges as inclusive.
        if (rects.empty())
            rects.push_back(U_RECTL{-1, -1, -1, -1});
        const U_RECTL bound = pixels.isEmpty() ? rects.front() : exclusive(pixels.boundingRect());
        PU_RGNDATA data = rgndata_set(rgndataheader_set(std::uint32_t(rects.size()), bound), rects.data());
        if (!data) {
            failed = true;
            return false;
        }
        const bool ok = append(U_EMREXTSELECTCLIPRGN_set(std::uint32_t(mode), data));
        std::free(data);
        if (ok)
            emitted.clipped = true;
        return ok;
    }

    // ---- drawing ------------------------------------------------------------

    // Object selection for a drawing call; inside a path bracket nothing is
    // drawn, so nothing needs selecting.
    void prepareDraw(bool pen, bool brush)
    {
        if (bracket.open)
            return;
        if (pen)
            syncPen();
        if (brush)
            syncFillBrush();
    }

    // Under the mask mix a white brush changes nothing (page AND white is
    // the page), which is what a null brush says too; readers that ignore
    // mix modes would otherwise paint the inside white.
    void syncFillBrush()
    {
        const BrushSpec& brush = logical.selection.brushValue;
        if (logical.modes.rop2 == R2_MASKPEN && brush.style == BS_SOLID && brush.color == rgb(255, 255, 255))
            syncObject(NULL_BRUSH, BrushSpec{BS_NULL, 0, 0}, emitted.brush);
        else
            syncBrush();
    }

    void noteShape(const Rect& inclusiveBox, bool usesPen)
    {
        if (bracket.open) {
            pathBounds.left = std::min(pathBounds.left, inclusiveBox.left);
            pathBounds.top = std::min(pathBounds.top, inclusiveBox.top);
            pathBounds.right = std::max(pathBounds.right, inclusiveBox.right);
            pathBounds.bottom = std::max(pathBounds.bottom, inclusiveBox.bottom);
            return;
        }
        addBounds(inclusiveBox, usesPen ? penMargin() : 0);
    }

    using Builder = char* (*)(U_RECTL, std::uint32_t, const U_POINTL*);
    using Builder16 = char* (*)(U_RECTL, std::uint32_t, const U_POINT16*);

    // from: where a -TO record's figure starts (the current position),
    // which it covers too.
    bool writePoints(std::span<const Point> points, Builder16 build16, Builder build, bool pen, bool brush,
                     const Point* from = nullptr)
    {
        prepareDraw(pen, brush);
        Rect box = boundsOf(points);
        if (from)
            box = Rect{std::min(box.left, from->x), std::min(box.top, from->y), std::max(box.right, from->x),
                       std::max(box.bottom, from->y)};
        const U_RECTL bound = rectl(box);
        bool ok;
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
        if (ok) {
            noteShape(box, pen);
            if (!points.empty())
                position = points.back();
        }
        return ok;
    }

    // A mode change through the setter of DcModes, written when accepted.
    template <typename T> T changeMode(T (DcModes::*set)(T), T value, T refused)
    {
        if (!live())
            return refused;
        const T old = (logical.modes.*set)(value);
        syncModes();
        return old;
    }

    bool usePath(char* (*build)(U_RECTL), bool pen, bool brush)
    {
        if (!live() || !bracket.ready)
            return false;
        if (pen)
            syncPen();
        if (brush)
            syncFillBrush();
        if (!append(build(rectl(pathBounds))))
            return false;
        addBounds(pathBounds, pen ? penMargin() : 0);
        bracket.take();
        return true;
    }

    bool arcLike(char* (*build)(U_RECTL, U_POINTL, U_POINTL), const Rect& box, Point start, Point end, bool brush)
    {
        if (!live())
            return false;
        prepareDraw(true, brush);
        if (!append(build(rectl(box), point32_set(start.x, start.y), point32_set(end.x, end.y))))
            return false;
        noteShape(inclusive(box), true);
        return true;
    }

    // Finishes the file: no save level left open, stock objects selected,
    // every created object deleted, end-of-file record, header completed.
    bool finish()
    {
        if (finished)
            return false;
        finished = true;
        if (failed)
            return false;
        if (!saves.empty())
            popSaves(saves.size());
        if (emitted.pen != U_BLACK_PEN && append(selectobject_set(U_BLACK_PEN, eht)))
            emitted.pen = U_BLACK_PEN;
        if (emitted.brush != U_WHITE_BRUSH && append(selectobject_set(U_WHITE_BRUSH, eht)))
            emitted.brush = U_WHITE_BRUSH;
        if (emitted.font != U_SYSTEM_FONT && append(selectobject_set(U_SYSTEM_FONT, eht)))
            emitted.font = U_SYSTEM_FONT;
        for (CachedObject& c : cache) {
            std::uint32_t index = c.index;
            append(deleteobject_set(&index, eht));
        }
        cache.clear();
        // libUEMF puts the file's size in the end record's last field; the
        // format wants the record's own size there.
        char* eof = U_EMREOF_set(0, nullptr, et);
        if (eof) {
            const std::uint32_t size = reinterpret_cast<const U_EMR*>(eof)->nSize;
            std::memcpy(eof + size - sizeof size, &size, sizeof size);
        }
        append(eof);
        if (failed)
            return false;

        auto* header = reinterpret_cast<U_EMRHEADER*>(et->buf);
        if (bounds.right >= bounds.left && bounds.bottom >= bounds.top)
            header->rclBounds = rectl(bounds);
        if (frame.right <= frame.left || frame.bottom <= frame.top) {
            // No frame given: the picture's frame is what was drawn, in
            // hundredths of a millimetre of the reference device.
            const Rect b = header->rclBounds.right >= header->rclBounds.left
                               ? bounds
                               : Rect{0, 0, reference.widthPixels - 1, reference.heightPixels - 1};
            auto toFrameX = [&](std::int32_t px) {
                return saturate(
                    std::llround(double(px) * 100.0 * reference.widthMillimetres / std::max(1, reference.widthPixels)));
            };
            auto toFrameY = [&](std::int32_t px) {
                return saturate(std::llround(double(px) * 100.0 * reference.heightMillimetres /
                                             std::max(1, reference.heightPixels)));
            };
            header->rclFrame = U_RECTL{toFrameX(b.left), toFrameY(b.top), toFrameX(b.right), toFrameY(b.bottom)};
        }
        // The reference device's size to the micrometre, not whole
        // millimetres times 1000.
        header->szlMicrometers = sizel_set(micrometres(reference.widthPixels, reference.dpiX),
                                           micrometres(reference.heightPixels, reference.dpiY));
        if (emf_finish(et, eht) != 0)
            failed = true;
        // The handle table: index 0 stands for the file itself, then every
        // index an object had (libUEMF counts one more, even on an empty page).
        header->nHandles = std::uint16_t(std::min<std::uint32_t>(highestIndex + 1, UINT16_MAX));
        return !failed;
    }

    std::vector<std::uint8_t> bytes() const
    {
        return std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(et->buf),
                                         reinterpret_cast<const std::uint8_t*>(et->buf) + et->used);
    }
};

EmfRecorder::EmfRecorder(const ReferenceDevice& reference, const Rect& frame)
    : d(std::make_unique<State>(reference, frame))
{
}

EmfRecorder::~EmfRecorder() = default;

std::unique_ptr<EmfRecorder> EmfRecorder::create(const QString& path, const ReferenceDevice& reference,
                                                 const Rect& frame)
{
    auto file = std::make_unique<QSaveFile>(path);
    // Unbuffered: the page is written in one piece at close, and a buffered
    // QSaveFile commits an empty file when that last flush fails (a full disk).
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        qCInfo(lcRecorder) << "cannot create" << path << file->errorString();
        return nullptr;
    }
    auto recorder = std::make_unique<EmfRecorder>(reference, frame);
    if (recorder->d->failed)
        return nullptr;
    recorder->d->file = std::move(file);
    return recorder;
}

bool EmfRecorder::close()
{
    if (!d->file)
        return false;
    std::unique_ptr<QSaveFile> file = std::move(d->file);
    if (!d->finish()) {
        file->cancelWriting();
        return false;
    }
    const std::vector<std::uint8_t> data = d->bytes();
    if (file->write(reinterpret_cast<const char*>(data.data()), qint64(data.size())) != qint64(data.size())) {
        file->cancelWriting();
        return false;
    }
    if (!file->commit()) {
        qCInfo(lcRecorder) << "cannot write" << file->fileName() << file->errorString();
        return false;
    }
    return true;
}

bool EmfRecorder::tooLarge() const
{
    return d->tooLarge;
}

std::vector<std::uint8_t> EmfRecorder::finish()
{
    if (!d->finish())
        return {};
    return d->bytes();
}

// ---- objects ------------------------------------------------------------------

Handle EmfRecorder::createPen(std::int32_t style, std::int32_t width, Color color)
{
    return d->live() ? d->objects.createPen(style, width, color) : 0;
}

Handle EmfRecorder::createSolidBrush(Color color)
{
    return d->live() ? d->objects.createSolidBrush(color) : 0;
}

Handle EmfRecorder::createHatchBrush(std::int32_t hatch, Color color)
{
    return d->live() ? d->objects.createHatchBrush(hatch, color) : 0;
}

Handle EmfRecorder::createFont(const LogFont& font)
{
    if (!d->live())
        return 0;
    LogFont copy = font;
    if (copy.faceName.size() >= U_LF_FACESIZE)
        copy.faceName.resize(U_LF_FACESIZE - 1);
    return d->objects.add(std::move(copy));
}

Handle EmfRecorder::createRectRgn(const Rect& box)
{
    return d->live() ? d->objects.add(rectRegion(box)) : 0;
}

Handle EmfRecorder::createEllipticRgn(const Rect& box)
{
    return d->live() ? d->objects.add(ellipticRegion(box)) : 0;
}

Handle EmfRecorder::createRoundRectRgn(const Rect& box, std::int32_t cornerWidth, std::int32_t cornerHeight)
{
    return d->live() ? d->objects.add(roundRectRegion(box, cornerWidth, cornerHeight)) : 0;
}

Handle EmfRecorder::createPolygonRgn(std::span<const Point> points, std::int32_t fillMode)
{
    return d->live() ? d->objects.createPolygonRgn(points, fillMode) : 0;
}

Handle EmfRecorder::createRegion(std::span<const Rect> rects)
{
    return d->live() ? d->objects.add(rectsRegion(rects)) : 0;
}

Handle EmfRecorder::selectObject(Handle h)
{
    return d->live() ? d->logical.selection.select(h, d->objects) : 0;
}

bool EmfRecorder::deleteObject(Handle h)
{
    return d->live() && d->objects.remove(h);
}

bool EmfRecorder::selectClipRgn(Handle region)
{
    return extSelectClipRgn(region, RGN_COPY);
}

bool EmfRecorder::extSelectClipRgn(Handle region, std::int32_t mode)
{
    if (!d->live() || mode < RGN_AND || mode > RGN_COPY)
        return false;
    if (region == 0)
        return mode == RGN_COPY && d->removeClip();
    const RegionSpec* spec = d->objects.findRegion(region);
    if (!spec)
        return false;
    // Regions are device units in the file; map the caller's logical ones.
    const XForm& x = d->logical.modes.xform;
    const ReferenceDevice& ref = d->reference;
    const QRect page(-ref.widthPixels, -ref.heightPixels, 3 * ref.widthPixels, 3 * ref.heightPixels);
    const QRegion pixels = x == XForm{} ? spec->pixels : mapRegion(spec->pixels, toQTransform(x), page);
    if (mode == RGN_COPY && !d->returnToUnclipped())
        return false;
    // Readers disagree on RGN_COPY with region data (some take it for "no
    // clip", as the format allows); RGN_AND on an unclipped state means the
    // same thing to all of them.
    if (mode == RGN_COPY && !d->emitted.clipped)
        mode = RGN_AND;
    if (!d->prepareClip() || !d->writeClipRegion(pixels, mode))
        return false;
    d->logical.clipped = true;
    return true;
}

bool EmfRecorder::selectClipPath(std::int32_t mode)
{
    if (!d->live() || !d->bracket.ready || mode < RGN_AND || mode > RGN_COPY)
        return false;
    if (!d->prepareClip() || !d->append(U_EMRSELECTCLIPPATH_set(std::uint32_t(mode))))
        return false;
    d->emitted.clipped = true;
    d->logical.clipped = true;
    d->bracket.take();
    return true;
}

// ---- modes --------------------------------------------------------------------

std::int32_t EmfRecorder::setMapMode(std::int32_t mode)
{
    return d->changeMode(&DcModes::setMapMode, mode, MODE_ERROR);
}

std::int32_t EmfRecorder::setBkMode(std::int32_t mode)
{
    return d->changeMode(&DcModes::setBkMode, mode, MODE_ERROR);
}

std::int32_t EmfRecorder::setROP2(std::int32_t rop)
{
    return d->changeMode(&DcModes::setROP2, rop, MODE_ERROR);
}

std::int32_t EmfRecorder::setPolyFillMode(std::int32_t mode)
{
    return d->changeMode(&DcModes::setPolyFillMode, mode, MODE_ERROR);
}

Color EmfRecorder::setTextColor(Color color)
{
    return d->changeMode(&DcModes::setTextColor, color, CLR_INVALID);
}

Color EmfRecorder::setBkColor(Color color)
{
    return d->changeMode(&DcModes::setBkColor, color, CLR_INVALID);
}

bool EmfRecorder::setWorldTransform(const XForm& xform)
{
    if (!d->live())
        return false;
    d->logical.modes.xform = xform;
    d->syncModes();
    return true;
}

std::int32_t EmfRecorder::saveDC()
{
    if (!d->live() || !d->pushSave(false))
        return 0;
    return std::int32_t(std::min<std::size_t>(d->userSaves, INT32_MAX));
}

bool EmfRecorder::restoreDC(std::int32_t level)
{
    if (!d->live())
        return false;
    const std::int64_t userCount = std::int64_t(d->userSaves);
    const std::int64_t target = level > 0 ? level : userCount + level + 1;
    if (level == 0 || target < 1 || target > userCount)
        return false;
    // The entry of save level target, found from the top: restores mostly
    // go back a level or two.
    std::size_t entry = d->saves.size();
    for (std::int64_t userLevel = userCount + 1; userLevel > target;) {
        --entry;
        if (!d->saves[entry].internal)
            --userLevel;
    }
    const Logical restored = d->saves[entry].logical;
    if (!d->popSaves(d->saves.size() - entry))
        return false;
    d->logical = restored;
    d->syncModes();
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
    d->pathBounds = Rect{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    return true;
}

bool EmfRecorder::endPath()
{
    if (!d->live() || !d->bracket.open || !d->append(U_EMRENDPATH_set()))
        return false;
    return d->bracket.end();
}

bool EmfRecorder::abortPath()
{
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
    if (!d->live() || points.size() < 4 || (points.size() - 1) % 3 != 0)
        return false;
    return d->writePoints(points, U_EMRPOLYBEZIER16_set, U_EMRPOLYBEZIER_set, true, false);
}

bool EmfRecorder::polyBezierTo(std::span<const Point> points)
{
    if (!d->live() || points.empty() || points.size() % 3 != 0)
        return false;
    const Point from = d->position;
    return d->writePoints(points, U_EMRPOLYBEZIERTO16_set, U_EMRPOLYBEZIERTO_set, true, false, &from);
}

bool EmfRecorder::polygon(std::span<const Point> points)
{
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
    d->noteShape(inclusive(box), true);
    return true;
}

bool EmfRecorder::roundRect(const Rect& box, std::int32_t cornerWidth, std::int32_t cornerHeight)
{
    if (!d->live())
        return false;
    d->prepareDraw(true, true);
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
    if (run.outcome != TextRun::Draws)
        return run.outcome == TextRun::Nothing;
    const GdiFont* font = run.font.get();
    const std::vector<std::int32_t>& dx = run.advances;
    const std::int64_t width = totalAdvance(dx);

    // The text's cells, turned by the escapement about the origin.
    const double angle = normalisedAngle(logFont.escapement) * std::numbers::pi / 1800.0;
    const double c = std::cos(angle), s = std::sin(angle);
    const double corners[4][2] = {
        {0, 0}, {double(width), 0}, {0, double(font->height())}, {double(width), double(font->height())}};
    Rect cells{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const auto& corner : corners) {
        const std::int32_t x = saturate(std::llround(origin.x + corner[0] * c + corner[1] * s));
        const std::int32_t y = saturate(std::llround(origin.y - corner[0] * s + corner[1] * c));
        cells.left = std::min(cells.left, x);
        cells.top = std::min(cells.top, y);
        cells.right = std::max(cells.right, x);
        cells.bottom = std::max(cells.bottom, y);
    }
    const Rect cellBox{cells.left, cells.top, cells.right, cells.bottom};
    cells = inclusive(cells);
    Rect drawn = cells;
    if (options & ETO_CLIPPED) {
        const Rect box = inclusive(*clip);
        drawn = Rect{std::max(cells.left, box.left), std::max(cells.top, box.top), std::min(cells.right, box.right),
                     std::min(cells.bottom, box.bottom)};
    }
    if (options & ETO_OPAQUE)
        drawn = inclusive(*clip);

    d->syncFont();
    // Readers drop the advances when the record has no rectangle, so there
    // always is one: the clip, or else the text's own cells.
    const Rect rect = clip ? *clip : cellBox;
    std::vector<std::uint32_t> udx(dx.begin(), dx.end());
    char* emrText =
        emrtext_set(point32_set(origin.x, origin.y), std::uint32_t(text.size()), 2, const_cast<char16_t*>(text.data()),
                    options & (ETO_CLIPPED | ETO_OPAQUE), rectl(rect), udx.empty() ? nullptr : udx.data());
    if (!emrText) {
        d->failed = true;
        return false;
    }
    const float xScale = float(100.0 * d->reference.widthMillimetres / std::max(1, d->reference.widthPixels));
    const float yScale = float(100.0 * d->reference.heightMillimetres / std::max(1, d->reference.heightPixels));
    const bool ok = d->append(
        U_EMREXTTEXTOUTW_set(rectl(drawn), U_GM_COMPATIBLE, xScale, yScale, reinterpret_cast<PU_EMRTEXT>(emrText)));
    std::free(emrText);
    if (ok)
        d->addBounds(drawn);
    return ok;
}

std::int32_t EmfRecorder::drawText(std::u16string_view text, const Rect& box, std::uint32_t format)
{
    if (!d->live())
        return 0;
    return drawLaidOutText(*this, d->logical.selection.fontValue, text, box, format);
}

// ---- images ---------------------------------------------------------------------------

bool EmfRecorder::stretchImage(const Rect& dest, const ImagePixels& image)
{
    if (!d->live())
        return false;
    Dib dib = encodeDib(image);
    if (dib.info.empty())
        return false;
    PU_BITMAPINFO info = reinterpret_cast<PU_BITMAPINFO>(dib.info.data());
    const Rect drawn = inclusive(dest);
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
