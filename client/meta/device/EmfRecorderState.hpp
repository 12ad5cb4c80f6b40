#pragma once

// The recorder's state, shared by the files that make up EmfRecorder:
//
//   EmfRecorder.cpp           the page's life (create, close, finish), the
//                             caller's objects, modes and save levels
//   EmfRecorderDrawing.cpp    paths, lines, shapes, text and images: each
//                             drawing record and the bounds it covers
//   EmfRecorderSelection.cpp  the file's pen, brush, font and modes brought
//                             to the caller's before a record needs them
//   EmfRecorderClip.cpp       clip regions, and taking them away again
//   EmfRecordBuffer.*         the records in memory, the size limit, the
//                             drawn bounds, the header
//   EmfObjectCache.*          the objects written to the file, reused and
//                             deleted to make room
//   EmfSaveStack.*            the save levels, the caller's and the
//                             recorder's own
//
// The recorder tracks two states: the logical one its caller sees, and the
// one a reader of the file will have. Calls that only select or set change
// the first; a drawing record first brings the second to it, so no record
// depends on the caller's handles.

#include "client/meta/device/DeviceState.hpp"
#include "client/meta/device/EmfObjectCache.hpp"
#include "client/meta/device/EmfRecordBuffer.hpp"
#include "client/meta/device/EmfRecorder.hpp"
#include "client/meta/device/EmfSaveStack.hpp"
#include "client/meta/device/GdiObjects.hpp"

#include <QRegion>
#include <QSaveFile>

#include <memory>
#include <span>

namespace meta {

struct EmfRecorder::State {
    State(const ReferenceDevice& reference, const Rect& frame);

    ReferenceDevice reference;
    EmfRecordBuffer buffer;
    std::unique_ptr<QSaveFile> file;
    bool finished = false;

    ObjectTable objects; // behind the caller's handles
    LogicalState logical;
    EmittedState emitted;
    EmfSaveStack saves;
    EmfObjectCache written;
    PathBracket bracket;
    Rect pathBounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    Point position;

    bool live() const { return !finished && !buffer.failed(); }
    bool append(char* record) { return buffer.append(record); }
    void addBounds(const Rect& box, std::int32_t margin = 0) { buffer.addBounds(box, margin, logical.modes.xform); }

    // Ends the page: no save level left open, stock objects selected, every
    // written object deleted, the end-of-file record, the header completed.
    bool finish();

    // ---- selection (EmfRecorderSelection.cpp) ----
    // Whether a reader has the object of this index selected, now or in a
    // saved level.
    bool selected(std::uint32_t index) const;
    void syncObject(Handle logicalHandle, const WrittenObject& value, std::uint32_t& emittedIndex);
    void syncPen() { syncObject(logical.selection.pen, logical.selection.penValue, emitted.pen); }
    void syncBrush() { syncObject(logical.selection.brush, logical.selection.brushValue, emitted.brush); }
    void syncFont() { syncObject(logical.selection.font, logical.selection.fontValue, emitted.font); }
    void syncFillBrush();
    void syncModes();

    // A mode change through the setter of DcModes, written when accepted.
    template <typename T> T changeMode(T (DcModes::*set)(T), T value, T refused)
    {
        if (!live())
            return refused;
        const T old = (logical.modes.*set)(value);
        syncModes();
        return old;
    }

    // ---- clipping (EmfRecorderClip.cpp) ----
    bool prepareClip();
    bool removeClip();
    bool returnToUnclipped();
    bool writeClipRegion(const QRegion& pixels, std::int32_t mode);

    // ---- drawing (EmfRecorderDrawing.cpp) ----
    using Builder = char* (*)(U_RECTL, std::uint32_t, const U_POINTL*);
    using Builder16 = char* (*)(U_RECTL, std::uint32_t, const U_POINT16*);

    std::int32_t penMargin() const;
    void prepareDraw(bool pen, bool brush);
    void noteShape(const Rect& inclusiveBox, bool usesPen);
    bool writePoints(std::span<const Point> points, Builder16 build16, Builder build, bool pen, bool brush,
                     const Point* from = nullptr);
    bool usePath(char* (*build)(U_RECTL), bool pen, bool brush);
    bool arcLike(char* (*build)(U_RECTL, U_POINTL, U_POINTL), const Rect& box, Point start, Point end, bool brush);
};

} // namespace meta
