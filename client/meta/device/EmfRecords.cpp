/*
 * Reads the parts of EMF records that have variable length. The fixed part is copied into its
 * libUEMF structure, up to the field where the variable data starts. That data is then read at the
 * field's offset through RecordView's checked readers. The 16-bit and 32-bit point forms share one
 * layout up to their points, so a record's type chooses only the point reader. Every function
 * returns false as soon as a read fails, and the outputs may be partly filled by then.
 */
#include "client/meta/device/EmfRecords.hpp"

namespace meta {

namespace {

bool sixteenBit(std::uint32_t type)
{
    // These are the record types whose points are stored as pairs of 16-bit values; every other
    // type read here stores 32-bit points.
    switch (type) {
    case U_EMR_POLYBEZIER16:
    case U_EMR_POLYGON16:
    case U_EMR_POLYLINE16:
    case U_EMR_POLYBEZIERTO16:
    case U_EMR_POLYLINETO16:
    case U_EMR_POLYPOLYLINE16:
    case U_EMR_POLYPOLYGON16:
        return true;
    default:
        return false;
    }
}

} // namespace

bool readPolyPoints(const RecordView& r, std::vector<Point>& points)
{
    if (sixteenBit(r.type())) {
        // Only the header and count are copied into fixed; the point array is read separately at
        // the offset of apts, using the count cpts.
        U_EMRPOLYLINE16 fixed;
        return r.read(fixed, offsetof(U_EMRPOLYLINE16, apts)) &&
               r.points16(offsetof(U_EMRPOLYLINE16, apts), fixed.cpts, points);
    }
    U_EMRPOLYLINE fixed;
    return r.read(fixed, offsetof(U_EMRPOLYLINE, aptl)) &&
           r.points32(offsetof(U_EMRPOLYLINE, aptl), fixed.cptl, points);
}

bool readPolyPolyPoints(const RecordView& r, std::vector<std::uint32_t>& counts, std::vector<Point>& points)
{
    // Both forms keep the figure count and the total at the same places;
    // the points follow the counts.
    U_EMRPOLYPOLYLINE fixed;
    if (!r.read(fixed, offsetof(U_EMRPOLYPOLYLINE, aPolyCounts)) ||
        !r.u32s(offsetof(U_EMRPOLYPOLYLINE, aPolyCounts), fixed.nPolys, counts))
        return false;
    // The points start right after nPolys counts of 4 bytes each. For example, with 3 figures they
    // begin 12 bytes past aPolyCounts.
    const std::uint64_t at = offsetof(U_EMRPOLYPOLYLINE, aPolyCounts) + std::uint64_t(fixed.nPolys) * 4;
    return sixteenBit(r.type()) ? r.points16(at, fixed.cptl, points) : r.points32(at, fixed.cptl, points);
}

bool readTextRecord(const RecordView& r, TextRecord& out)
{
    if (!r.read(out.fixed))
        return false;
    // The rectangle and the offset of the advances follow the text record;
    // without a rectangle, the offset comes first.
    std::uint64_t offDxAt = sizeof(U_EMREXTTEXTOUTW);
    // U_ETO_NO_RECT in the options means the rectangle is absent, and the advance offset then sits
    // directly after the fixed part.
    out.hasRect = !(out.fixed.emrtext.fOptions & U_ETO_NO_RECT);
    if (out.hasRect) {
        if (!r.rect(offDxAt, out.rect))
            return false;
        offDxAt += sizeof(U_RECTL);
    }
    return r.u32(offDxAt, out.offDx);
}

bool readClipRegion(const RecordView& r, ClipRegionRecord& out)
{
    U_EMREXTSELECTCLIPRGN fixed;
    if (!r.read(fixed, offsetof(U_EMREXTSELECTCLIPRGN, RgnData)))
        return false;
    out.mode = fixed.iMode;
    // A record with no region data is still valid; only its mode is returned.
    out.hasRegion = fixed.cbRgnData != 0;
    if (!out.hasRegion)
        return true;
    constexpr std::uint64_t at = offsetof(U_EMREXTSELECTCLIPRGN, RgnData);
    constexpr std::uint64_t rectsAt = at + offsetof(U_RGNDATA, Buffer);
    U_RGNDATAHEADER header;
    // The region must lie inside the record, be at least a header long, and have room after the
    // header for nCount rectangles of 16 bytes. For example, cbRgnData 96 leaves 64 bytes, which
    // allows at most 4 rectangles.
    if (!r.fits(at, fixed.cbRgnData) || fixed.cbRgnData < sizeof header || !r.read(header, sizeof header, at) ||
        std::uint64_t(header.nCount) * sizeof(U_RECTL) > fixed.cbRgnData - sizeof header)
        return false;
    // The extent is taken from the header as stored and is not checked against the rectangles.
    out.extent = rectOf(header.rclBounds);
    out.rects.resize(header.nCount);
    for (std::uint32_t i = 0; i < header.nCount; ++i) {
        if (!r.rect(rectsAt + std::uint64_t(i) * sizeof(U_RECTL), out.rects[i]))
            return false;
    }
    return true;
}

bool readFont(const RecordView& r, std::uint32_t& index, LogFont& font)
{
    // The font may be a LOGFONT or the longer LOGFONT_PANOSE; both start
    // with the LOGFONT.
    U_EMREXTCREATEFONTINDIRECTW fixed;
    // Only the LOGFONT part is required, so both the short and the PANOSE forms pass this read.
    if (!r.read(fixed, offsetof(U_EMREXTCREATEFONTINDIRECTW, elfw) + sizeof(U_LOGFONT)))
        return false;
    const U_LOGFONT& lf = fixed.elfw.elfLogFont;
    index = fixed.ihFont;
    font.height = lf.lfHeight;
    font.width = lf.lfWidth;
    font.escapement = lf.lfEscapement;
    font.orientation = lf.lfOrientation;
    font.weight = lf.lfWeight;
    font.italic = lf.lfItalic;
    font.underline = lf.lfUnderline;
    font.strikeOut = lf.lfStrikeOut;
    font.charSet = lf.lfCharSet;
    font.outPrecision = lf.lfOutPrecision;
    font.clipPrecision = lf.lfClipPrecision;
    font.quality = lf.lfQuality;
    font.pitchAndFamily = lf.lfPitchAndFamily;
    font.faceName.clear();
    // The face name ends at the first NUL, or at the end of the fixed array if it has none.
    for (const std::uint16_t c : lf.lfFaceName) {
        if (c == 0)
            break;
        font.faceName.push_back(char16_t(c));
    }
    return true;
}

} // namespace meta
