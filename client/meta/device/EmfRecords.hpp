#pragma once

// The fields of EMF records, read by the names libUEMF's record structures
// give them: the fixed part of a record is copied into its structure, and
// the parts of variable length are found at the offsets of their fields.
// For the player and the dump; every read is checked against the record's
// end (RecordView).

#include "client/meta/device/DeviceContext.hpp"
#include "client/meta/device/EmfReader.hpp"

#include <uemf.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace meta {

inline Rect rectOf(const U_RECTL& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

inline Point pointOf(const U_POINTL& p)
{
    return {p.x, p.y};
}

inline Color colorOf(const U_COLORREF& c)
{
    return rgb(c.Red, c.Green, c.Blue);
}

inline XForm xformOf(const U_XFORM& x)
{
    return {x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy};
}

// The points of POLYBEZIER, POLYGON, POLYLINE, POLYBEZIERTO, POLYLINETO and
// their 16-bit forms, as the record stores them.
bool readPolyPoints(const RecordView& r, std::vector<Point>& points);

// POLYPOLYLINE, POLYPOLYGON and their 16-bit forms: the point count of each
// figure and all points, as stored (the counts are not checked against the
// total).
bool readPolyPolyPoints(const RecordView& r, std::vector<std::uint32_t>& counts, std::vector<Point>& points);

// EXTTEXTOUTW and EXTTEXTOUTA up to their text: the text record and, unless
// the options say there is none, its rectangle, and where the offset of the
// advances is stored.
struct TextRecord {
    U_EMREXTTEXTOUTW fixed;
    bool hasRect = false;
    Rect rect;
    std::uint32_t offDx = 0;
};
bool readTextRecord(const RecordView& r, TextRecord& out);

// EXTSELECTCLIPRGN: the mode and, unless the record has no region data, the
// region's extent and rectangles in device units.
struct ClipRegionRecord {
    std::uint32_t mode = 0;
    bool hasRegion = false;
    Rect extent;
    std::vector<Rect> rects;
};
bool readClipRegion(const RecordView& r, ClipRegionRecord& out);

// EXTCREATEFONTINDIRECTW: the object index and the font, its face name up to
// the first NUL.
bool readFont(const RecordView& r, std::uint32_t& index, LogFont& font);

} // namespace meta
