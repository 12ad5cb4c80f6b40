/*
 * Turns an EMF file into text with one line per record, for tests and for reading by eye. dumpEmf
 * parses the bytes with parseEmf. For each record, dumpRecord writes the index and the name, then
 * chooses a printer by record type. Line collects the fields as " name=value" pairs. When a
 * record's fixed part or variable data does not fit, "<truncated>" is written where reading
 * stopped, and the fields printed before it stay on the line. dumpEmfSupport lists the player's
 * support table from emfRecordSupport.
 */
#include "client/meta/device/EmfDump.hpp"

#include "client/meta/device/EmfPlayer.hpp"
#include "client/meta/device/EmfReader.hpp"
#include "client/meta/device/EmfRecords.hpp"

#include <QString>

#include <uemf.h>

#include <cstdio>
#include <sstream>

namespace meta {

namespace {

// Builds one dump line. Each field method starts with a space, so the fields follow the record
// name as " name=value".
class Line {
public:
    void rect(const char* name, const Rect& v)
    {
        out_ << ' ' << name << "=(" << v.left << ',' << v.top << ',' << v.right << ',' << v.bottom << ')';
    }
    // libUEMF rectangles are converted through rectOf, so both kinds of rectangle print the same
    // way.
    void rect(const char* name, const U_RECTL& v) { rect(name, rectOf(v)); }
    void point(const char* name, const U_POINTL& v) { out_ << ' ' << name << "=(" << v.x << ',' << v.y << ')'; }
    void number(const char* name, std::int64_t v) { out_ << ' ' << name << '=' << v; }
    // std::hex is switched back to std::dec straight away; otherwise every later number on the
    // line would print in hex.
    void hex(const char* name, std::uint32_t v) { out_ << ' ' << name << "=0x" << std::hex << v << std::dec; }
    void color(const char* name, const U_COLORREF& v)
    {
        char buf[16];
        // The colour is printed as #rrggbb with two lowercase hex digits per channel. The 16-byte
        // buffer holds those 7 characters and the terminator.
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x", v.Red, v.Green, v.Blue);
        out_ << ' ' << name << '=' << buf;
    }
    void real(const char* name, float v)
    {
        // Fixed precision keeps the dump identical across platforms.
        char buf[32];
        // %.6g prints at most six significant digits, so 1.0 prints as 1 and 0.1234567 as
        // 0.123457.
        std::snprintf(buf, sizeof buf, "%.6g", double(v));
        out_ << ' ' << name << '=' << buf;
    }
    void points(const char* name, const std::vector<Point>& pts)
    {
        out_ << ' ' << name << "=[";
        for (std::size_t i = 0; i < pts.size(); ++i)
            out_ << (i ? " " : "") << '(' << pts[i].x << ',' << pts[i].y << ')';
        out_ << ']';
    }
    void rects(const char* name, const std::vector<Rect>& boxes)
    {
        out_ << ' ' << name << "=[";
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const Rect& v = boxes[i];
            out_ << (i ? " " : "") << '(' << v.left << ',' << v.top << ',' << v.right << ',' << v.bottom << ')';
        }
        out_ << ']';
    }
    void text(const char* name, std::u16string_view s)
    {
        // The UTF-16 text is converted through QString and written out as UTF-8.
        QString q = QString::fromUtf16(s.data(), qsizetype(s.size()));
        // Backslashes are escaped first, so the backslashes added afterwards for quotes, CR and LF
        // are not doubled. Example: a"b prints as "a\"b".
        q.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        q.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
        out_ << ' ' << name << "=\"" << q.toStdString() << '"';
    }
    void list(const char* name, const std::vector<std::uint32_t>& v)
    {
        out_ << ' ' << name << "=[";
        for (std::size_t i = 0; i < v.size(); ++i)
            out_ << (i ? " " : "") << std::int32_t(v[i]);
        out_ << ']';
    }
    // raw adds no leading space, so callers supply their own.
    void raw(const std::string& s) { out_ << s; }
    void truncated() { out_ << " <truncated>"; }
    std::string str() const { return out_.str(); }

private:
    std::ostringstream out_;
};

// Reads the record's fixed part as Record and prints it with show; a
// record too short for it is marked truncated.
template <typename Record, typename Show>
void fields(Line& line, const RecordView& r, Show&& show, std::uint64_t size = sizeof(Record))
{
    // Callers pass a size smaller than sizeof(Record), usually an offsetof, when the struct ends
    // in a variable part. The show lambda then prints only fields that lie before that offset.
    Record record;
    if (!r.read(record, size))
        return line.truncated();
    show(record);
}

void dumpHeader(Line& line, const RecordView& r)
{
    // The header is read only up to cbPixelFormat, so a header that ends there still dumps. Every
    // printed field lies before that offset.
    fields<U_EMRHEADER>(
        line, r,
        [&](const U_EMRHEADER& h) {
            line.rect("bounds", h.rclBounds);
            line.rect("frame", h.rclFrame);
            line.number("bytes", h.nBytes);
            line.number("records", h.nRecords);
            line.number("handles", h.nHandles);
            line.number("description", h.nDescription);
            line.number("device_px_w", h.szlDevice.cx);
            line.number("device_px_h", h.szlDevice.cy);
            line.number("device_mm_w", h.szlMillimeters.cx);
            line.number("device_mm_h", h.szlMillimeters.cy);
        },
        offsetof(U_EMRHEADER, cbPixelFormat));
}

void dumpPoints(Line& line, const RecordView& r)
{
    // All ten point records come here, the 16-bit ones included. They share the bounds field at
    // the start, so the 32-bit struct serves to read it. readPolyPoints then reads the points
    // themselves.
    fields<U_EMRPOLYLINE>(
        line, r,
        [&](const U_EMRPOLYLINE& record) {
            line.rect("bounds", record.rclBounds);
            std::vector<Point> pts;
            // A failure after the bounds leaves the bounds on the line, followed by the truncated
            // marker.
            if (!readPolyPoints(r, pts))
                return line.truncated();
            line.points("points", pts);
        },
        offsetof(U_EMRPOLYLINE, aptl));
}

void dumpPolyPoly(Line& line, const RecordView& r)
{
    // The fixed part stops before the counts array. readPolyPolyPoints reads the counts and the
    // points after them.
    fields<U_EMRPOLYPOLYLINE>(
        line, r,
        [&](const U_EMRPOLYPOLYLINE& record) {
            line.rect("bounds", record.rclBounds);
            std::vector<std::uint32_t> counts;
            std::vector<Point> pts;
            if (!readPolyPolyPoints(r, counts, pts))
                return line.truncated();
            // The counts come before the points, so a reader can split the flat point list into
            // figures.
            line.list("counts", counts);
            line.points("points", pts);
        },
        offsetof(U_EMRPOLYPOLYLINE, aPolyCounts));
}

void dumpFont(Line& line, const RecordView& r)
{
    std::uint32_t index = 0;
    LogFont f;
    // The font record is read through readFont, the same reader the player uses, so the dump shows
    // what the player receives.
    if (!readFont(r, index, f))
        return line.truncated();
    line.number("ih", index);
    line.number("height", f.height);
    line.number("width", f.width);
    line.number("escapement", f.escapement);
    line.number("orientation", f.orientation);
    line.number("weight", f.weight);
    line.number("italic", f.italic);
    line.number("underline", f.underline);
    line.number("strikeout", f.strikeOut);
    line.number("charset", f.charSet);
    line.number("outprecision", f.outPrecision);
    line.number("clipprecision", f.clipPrecision);
    line.number("quality", f.quality);
    line.number("pitchfamily", f.pitchAndFamily);
    line.text("face", f.faceName);
}

void dumpText(Line& line, const RecordView& r)
{
    // readTextRecord provides the fixed part, an optional rectangle and the offset of the advance
    // array.
    TextRecord record;
    if (!readTextRecord(r, record))
        return line.truncated();
    const U_EMREXTTEXTOUTW& fixed = record.fixed;
    const U_EMRTEXT& text = fixed.emrtext;
    line.rect("bounds", fixed.rclBounds);
    line.number("graphicsmode", fixed.iGraphicsMode);
    line.real("xscale", fixed.exScale);
    line.real("yscale", fixed.eyScale);
    line.point("ref", text.ptlReference);
    line.hex("options", text.fOptions);
    // The rectangle is printed only when the record carries one.
    if (record.hasRect)
        line.rect("rect", record.rect);
    std::u16string s;
    if (!r.utf16(text.offString, text.nChars, s))
        return line.truncated();
    line.text("text", s);
    // offDx 0 means the record has no advance array, so the line ends after the text.
    if (record.offDx == 0)
        return;
    std::vector<std::uint32_t> dx;
    // With ETO_PDY each character has an x and a y advance, so 2*nChars values are read. The count
    // is widened to 64 bits before it is doubled.
    if (!r.u32s(record.offDx, (text.fOptions & U_ETO_PDY) ? std::uint64_t(text.nChars) * 2 : text.nChars, dx))
        return line.truncated();
    line.list("dx", dx);
}

void dumpRegion(Line& line, const RecordView& r)
{
    ClipRegionRecord record;
    if (!readClipRegion(r, record))
        return line.truncated();
    line.number("mode", record.mode);
    // A record without region data prints rects=none in place of the extent and rectangles.
    if (!record.hasRegion)
        return line.raw(" rects=none");
    line.rect("extent", record.extent);
    line.rects("rects", record.rects);
}

std::string dumpRecord(const RecordView& r, std::size_t index)
{
    Line line;
    // Each line starts with the record's zero-based position in the file, counting the header,
    // followed by its name.
    line.raw(std::to_string(index) + ' ' + recordName(r.type()));
    switch (r.type()) {
    case U_EMR_HEADER:
        dumpHeader(line, r);
        break;
    case U_EMR_POLYBEZIER:
    case U_EMR_POLYGON:
    case U_EMR_POLYLINE:
    case U_EMR_POLYBEZIERTO:
    case U_EMR_POLYLINETO:
    case U_EMR_POLYBEZIER16:
    case U_EMR_POLYGON16:
    case U_EMR_POLYLINE16:
    case U_EMR_POLYBEZIERTO16:
    case U_EMR_POLYLINETO16:
        dumpPoints(line, r);
        break;
    case U_EMR_POLYPOLYLINE:
    case U_EMR_POLYPOLYGON:
    case U_EMR_POLYPOLYLINE16:
    case U_EMR_POLYPOLYGON16:
        dumpPolyPoly(line, r);
        break;
    // The window and viewport extent records share one layout, so one struct reads both. The same
    // holds for each group of cases below.
    case U_EMR_SETWINDOWEXTEX:
    case U_EMR_SETVIEWPORTEXTEX:
        fields<U_EMRSETWINDOWEXTEX>(line, r, [&](const U_EMRSETWINDOWEXTEX& record) {
            line.number("cx", record.szlExtent.cx);
            line.number("cy", record.szlExtent.cy);
        });
        break;
    case U_EMR_SETWINDOWORGEX:
    case U_EMR_SETVIEWPORTORGEX:
    case U_EMR_SETBRUSHORGEX:
    // MOVETOEX and LINETO keep their point at the same offset as the origin records, so it prints
    // as point.
    case U_EMR_MOVETOEX:
    case U_EMR_LINETO:
        fields<U_EMRSETWINDOWORGEX>(line, r,
                                    [&](const U_EMRSETWINDOWORGEX& record) { line.point("point", record.ptlOrigin); });
        break;
    // Each of these records carries a single 32-bit value after the type and size, and it prints
    // as mode.
    case U_EMR_SETMAPMODE:
    case U_EMR_SETBKMODE:
    case U_EMR_SETPOLYFILLMODE:
    case U_EMR_SETROP2:
    case U_EMR_SETSTRETCHBLTMODE:
    case U_EMR_SETTEXTALIGN:
    case U_EMR_SETARCDIRECTION:
    case U_EMR_SELECTCLIPPATH:
        fields<U_EMRSETMAPMODE>(line, r, [&](const U_EMRSETMAPMODE& record) { line.number("mode", record.iMode); });
        break;
    case U_EMR_SETTEXTCOLOR:
    case U_EMR_SETBKCOLOR:
        fields<U_EMRSETTEXTCOLOR>(line, r,
                                  [&](const U_EMRSETTEXTCOLOR& record) { line.color("color", record.crColor); });
        break;
    case U_EMR_RESTOREDC:
        fields<U_EMRRESTOREDC>(line, r,
                               [&](const U_EMRRESTOREDC& record) { line.number("relative", record.iRelative); });
        break;
    case U_EMR_SETWORLDTRANSFORM:
    case U_EMR_MODIFYWORLDTRANSFORM: {
        // SETWORLDTRANSFORM has no mode field, so it is read only up to its own size, and mode is
        // printed only for MODIFYWORLDTRANSFORM.
        const bool modify = r.type() == U_EMR_MODIFYWORLDTRANSFORM;
        fields<U_EMRMODIFYWORLDTRANSFORM>(
            line, r,
            [&](const U_EMRMODIFYWORLDTRANSFORM& record) {
                line.real("m11", record.xform.eM11);
                line.real("m12", record.xform.eM12);
                line.real("m21", record.xform.eM21);
                line.real("m22", record.xform.eM22);
                line.real("dx", record.xform.eDx);
                line.real("dy", record.xform.eDy);
                if (modify)
                    line.number("mode", record.iMode);
            },
            modify ? sizeof(U_EMRMODIFYWORLDTRANSFORM) : sizeof(U_EMRSETWORLDTRANSFORM));
        break;
    }
    case U_EMR_SELECTOBJECT:
    case U_EMR_DELETEOBJECT:
        // The handle prints in hex, so a stock object, whose index has the STOCK_OBJECT flag bit
        // set, is easy to spot.
        fields<U_EMRSELECTOBJECT>(line, r, [&](const U_EMRSELECTOBJECT& record) { line.hex("ih", record.ihObject); });
        break;
    case U_EMR_CREATEPEN:
        fields<U_EMRCREATEPEN>(line, r, [&](const U_EMRCREATEPEN& record) {
            line.number("ih", record.ihPen);
            line.number("style", record.lopn.lopnStyle);
            // Only the x part of the pen width is printed.
            line.number("width", record.lopn.lopnWidth.x);
            line.color("color", record.lopn.lopnColor);
        });
        break;
    case U_EMR_CREATEBRUSHINDIRECT:
        fields<U_EMRCREATEBRUSHINDIRECT>(line, r, [&](const U_EMRCREATEBRUSHINDIRECT& record) {
            line.number("ih", record.ihBrush);
            line.number("style", record.lb.lbStyle);
            line.color("color", record.lb.lbColor);
            line.number("hatch", record.lb.lbHatch);
        });
        break;
    case U_EMR_EXTCREATEFONTINDIRECTW:
        dumpFont(line, r);
        break;
    case U_EMR_RECTANGLE:
    case U_EMR_ELLIPSE:
        fields<U_EMRRECTANGLE>(line, r, [&](const U_EMRRECTANGLE& record) { line.rect("box", record.rclBox); });
        break;
    case U_EMR_ROUNDRECT:
        fields<U_EMRROUNDRECT>(line, r, [&](const U_EMRROUNDRECT& record) {
            line.rect("box", record.rclBox);
            line.number("corner_w", record.szlCorner.cx);
            line.number("corner_h", record.szlCorner.cy);
        });
        break;
    case U_EMR_ARC:
    case U_EMR_CHORD:
    case U_EMR_PIE:
    case U_EMR_ARCTO:
        fields<U_EMRARC>(line, r, [&](const U_EMRARC& record) {
            line.rect("box", record.rclBox);
            line.point("start", record.ptlStart);
            line.point("end", record.ptlEnd);
        });
        break;
    case U_EMR_FILLPATH:
    case U_EMR_STROKEANDFILLPATH:
    case U_EMR_STROKEPATH:
        fields<U_EMRFILLPATH>(line, r, [&](const U_EMRFILLPATH& record) { line.rect("bounds", record.rclBounds); });
        break;
    case U_EMR_INTERSECTCLIPRECT:
    case U_EMR_EXCLUDECLIPRECT:
        fields<U_EMRINTERSECTCLIPRECT>(
            line, r, [&](const U_EMRINTERSECTCLIPRECT& record) { line.rect("clip", record.rclClip); });
        break;
    case U_EMR_EXTSELECTCLIPRGN:
        dumpRegion(line, r);
        break;
    case U_EMR_EXTTEXTOUTW:
        dumpText(line, r);
        break;
    case U_EMR_STRETCHDIBITS:
        fields<U_EMRSTRETCHDIBITS>(line, r, [&](const U_EMRSTRETCHDIBITS& record) {
            line.point("dest", record.Dest);
            line.point("dest_size", record.cDest);
            line.point("src", record.Src);
            line.point("src_size", record.cSrc);
            line.hex("rop", record.dwRop);
            line.number("bits_bytes", record.cbBitsSrc);
        });
        break;
    // These records have no fields beyond type and size, so the line holds just the index and
    // name.
    case U_EMR_SAVEDC:
    case U_EMR_BEGINPATH:
    case U_EMR_ENDPATH:
    case U_EMR_CLOSEFIGURE:
    case U_EMR_ABORTPATH:
    case U_EMR_FLATTENPATH:
    case U_EMR_WIDENPATH:
    case U_EMR_REALIZEPALETTE:
    case U_EMR_SETMETARGN:
        break;
    case U_EMR_EOF:
        // The end-of-file record is read only up to offPalEntries, and only the palette entry
        // count prints.
        fields<U_EMREOF>(
            line, r, [&](const U_EMREOF& record) { line.number("palette_entries", record.cbPalEntries); },
            offsetof(U_EMREOF, offPalEntries));
        break;
    default:
        // Any other record type prints just its size in bytes.
        line.raw(" size=" + std::to_string(r.size()));
        break;
    }
    return line.str();
}

const char* supportName(Support support)
{
    switch (support) {
    case Support::Full:
        return "full";
    case Support::Partial:
        return "partial";
    case Support::Ignored:
        return "ignored";
    }
    // A value outside the three enumerators gives an empty name.
    return "";
}

} // namespace

std::string dumpEmf(std::span<const std::uint8_t> data)
{
    EmfFile file;
    std::string error;
    // When the file does not parse, only the error line is returned, and nothing from a partial
    // parse is printed.
    if (!parseEmf(data, file, error))
        return "invalid EMF: " + error + "\n";
    std::string out;
    for (std::size_t i = 0; i < file.records.size(); ++i) {
        // One line per record, each ended by a newline, the last line included.
        out += dumpRecord(file.records[i], i);
        out += '\n';
    }
    return out;
}

std::string dumpEmfSupport()
{
    std::string out;
    for (const RecordSupport& record : emfRecordSupport()) {
        // Each line gives the chapter, the record name and the support level, then ": note" when
        // the note is not empty.
        out += std::string(record.chapter) + ' ' + recordName(record.type) + ' ' + supportName(record.support);
        // The note is tested through its first character, so it must not be null; an empty string
        // means there is no note.
        if (*record.note)
            out += std::string(": ") + record.note;
        out += '\n';
    }
    return out;
}

} // namespace meta
