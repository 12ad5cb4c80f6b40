#include "EmfDump.hpp"

#include "EmfReader.hpp"

#include <QString>

#include <uemf.h>

#include <cmath>
#include <sstream>

namespace meta {

namespace {

class Line {
public:
    explicit Line(const RecordView& r) : r_(r) {}

    void rect(const char* name, std::uint64_t at)
    {
        Rect v;
        if (!r_.rect(at, v))
            return truncated();
        out_ << ' ' << name << "=(" << v.left << ',' << v.top << ',' << v.right << ',' << v.bottom << ')';
    }
    void point(const char* name, std::uint64_t at)
    {
        Point v;
        if (!r_.point(at, v))
            return truncated();
        out_ << ' ' << name << "=(" << v.x << ',' << v.y << ')';
    }
    void i32(const char* name, std::uint64_t at)
    {
        std::int32_t v;
        if (!r_.i32(at, v))
            return truncated();
        out_ << ' ' << name << '=' << v;
    }
    void u32(const char* name, std::uint64_t at)
    {
        std::uint32_t v;
        if (!r_.u32(at, v))
            return truncated();
        out_ << ' ' << name << '=' << v;
    }
    void hex(const char* name, std::uint64_t at)
    {
        std::uint32_t v;
        if (!r_.u32(at, v))
            return truncated();
        out_ << ' ' << name << "=0x" << std::hex << v << std::dec;
    }
    void color(const char* name, std::uint64_t at)
    {
        std::uint32_t v;
        if (!r_.u32(at, v))
            return truncated();
        char buf[16];
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
        out_ << ' ' << name << '=' << buf;
    }
    void f32(const char* name, std::uint64_t at)
    {
        float v;
        if (!r_.f32(at, v))
            return truncated();
        // Fixed precision keeps the dump identical across platforms.
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.6g", double(v));
        out_ << ' ' << name << '=' << buf;
    }
    void points(const char* name, std::uint64_t countAt, std::uint64_t at, bool sixteen)
    {
        std::uint32_t count;
        std::vector<Point> pts;
        if (!r_.u32(countAt, count)
            || !(sixteen ? r_.points16(at, count, pts) : r_.points32(at, count, pts)))
            return truncated();
        out_ << ' ' << name << "=[";
        for (std::size_t i = 0; i < pts.size(); ++i)
            out_ << (i ? " " : "") << '(' << pts[i].x << ',' << pts[i].y << ')';
        out_ << ']';
    }
    void text(const char* name, std::uint64_t at, std::uint64_t count)
    {
        std::u16string s;
        if (!r_.utf16(at, count, s))
            return truncated();
        QString q = QString::fromStdU16String(s);
        q.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        q.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
        out_ << ' ' << name << "=\"" << q.toStdString() << '"';
    }
    void u32List(const char* name, std::uint64_t at, std::uint64_t count)
    {
        std::vector<std::uint32_t> v;
        if (!r_.u32s(at, count, v))
            return truncated();
        out_ << ' ' << name << "=[";
        for (std::size_t i = 0; i < v.size(); ++i)
            out_ << (i ? " " : "") << std::int32_t(v[i]);
        out_ << ']';
    }
    void raw(const std::string& s) { out_ << s; }
    void truncated() { out_ << " <truncated>"; }
    std::string str() const { return out_.str(); }
    const RecordView& record() const { return r_; }

private:
    const RecordView& r_;
    std::ostringstream out_;
};

void dumpPoints(Line& line, bool sixteen)
{
    line.rect("bounds", 8);
    line.points("points", 24, 28, sixteen);
}

void dumpPolyPoly(Line& line, bool sixteen)
{
    line.rect("bounds", 8);
    std::uint32_t polys = 0, total = 0;
    const RecordView& r = line.record();
    if (!r.u32(24, polys) || !r.u32(28, total))
        return line.truncated();
    line.u32List("counts", 32, polys);
    std::vector<Point> pts;
    const std::uint64_t at = 32 + std::uint64_t(polys) * 4;
    if (!(sixteen ? r.points16(at, total, pts) : r.points32(at, total, pts)))
        return line.truncated();
    std::ostringstream s;
    s << " points=[";
    for (std::size_t i = 0; i < pts.size(); ++i)
        s << (i ? " " : "") << '(' << pts[i].x << ',' << pts[i].y << ')';
    s << ']';
    line.raw(s.str());
}

void dumpFont(Line& line)
{
    const RecordView& r = line.record();
    line.u32("ih", 8);
    line.i32("height", 12);
    line.i32("width", 16);
    line.i32("escapement", 20);
    line.i32("orientation", 24);
    line.i32("weight", 28);
    std::uint8_t b[8];
    for (int i = 0; i < 8; ++i) {
        if (!r.u8(32 + std::uint64_t(i), b[i]))
            return line.truncated();
    }
    std::ostringstream s;
    s << " italic=" << int(b[0]) << " underline=" << int(b[1]) << " strikeout=" << int(b[2]) << " charset=" << int(b[3])
      << " outprecision=" << int(b[4]) << " clipprecision=" << int(b[5]) << " quality=" << int(b[6])
      << " pitchfamily=" << int(b[7]);
    line.raw(s.str());
    std::u16string face;
    if (!r.utf16(40, 32, face))
        return line.truncated();
    if (const auto nul = face.find(u'\0'); nul != std::u16string::npos)
        face.resize(nul);
    line.text("face", 40, face.size());
}

void dumpText(Line& line)
{
    const RecordView& r = line.record();
    line.rect("bounds", 8);
    line.u32("graphicsmode", 24);
    line.f32("xscale", 28);
    line.f32("yscale", 32);
    line.point("ref", 36);
    std::uint32_t chars = 0, offString = 0, options = 0;
    if (!r.u32(44, chars) || !r.u32(48, offString) || !r.u32(52, options))
        return line.truncated();
    line.hex("options", 52);
    std::uint64_t offDxAt = 56;
    if (!(options & U_ETO_NO_RECT)) {
        line.rect("rect", 56);
        offDxAt = 72;
    }
    line.text("text", offString, chars);
    std::uint32_t offDx = 0;
    if (!r.u32(offDxAt, offDx))
        return line.truncated();
    if (offDx != 0)
        line.u32List("dx", offDx, (options & U_ETO_PDY) ? std::uint64_t(chars) * 2 : chars);
}

void dumpRegion(Line& line)
{
    const RecordView& r = line.record();
    line.u32("mode", 12);
    std::uint32_t cb = 0, count = 0;
    if (!r.u32(8, cb))
        return line.truncated();
    if (cb == 0) {
        line.raw(" rects=none");
        return;
    }
    if (!r.u32(24, count))
        return line.truncated();
    if (!r.fits(16, cb) || cb < 32 || std::uint64_t(count) * 16 > cb - 32)
        return line.truncated();
    line.rect("extent", 32);
    std::ostringstream s;
    s << " rects=[";
    for (std::uint32_t i = 0; i < count; ++i) {
        Rect v;
        r.rect(48 + std::uint64_t(i) * 16, v);
        s << (i ? " " : "") << '(' << v.left << ',' << v.top << ',' << v.right << ',' << v.bottom << ')';
    }
    s << ']';
    line.raw(s.str());
}

std::string dumpRecord(const RecordView& r, std::size_t index)
{
    Line line(r);
    line.raw(std::to_string(index) + ' ' + recordName(r.type()));
    switch (r.type()) {
    case U_EMR_HEADER: {
        line.rect("bounds", 8);
        line.rect("frame", 24);
        line.u32("bytes", 48);
        line.u32("records", 52);
        std::uint16_t handles = 0;
        if (r.u16(56, handles))
            line.raw(" handles=" + std::to_string(handles));
        line.u32("description", 60);
        line.i32("device_px_w", 72);
        line.i32("device_px_h", 76);
        line.i32("device_mm_w", 80);
        line.i32("device_mm_h", 84);
        break;
    }
    case U_EMR_POLYBEZIER: case U_EMR_POLYGON: case U_EMR_POLYLINE: case U_EMR_POLYBEZIERTO:
    case U_EMR_POLYLINETO:
        dumpPoints(line, false);
        break;
    case U_EMR_POLYBEZIER16: case U_EMR_POLYGON16: case U_EMR_POLYLINE16: case U_EMR_POLYBEZIERTO16:
    case U_EMR_POLYLINETO16:
        dumpPoints(line, true);
        break;
    case U_EMR_POLYPOLYLINE: case U_EMR_POLYPOLYGON:
        dumpPolyPoly(line, false);
        break;
    case U_EMR_POLYPOLYLINE16: case U_EMR_POLYPOLYGON16:
        dumpPolyPoly(line, true);
        break;
    case U_EMR_SETWINDOWEXTEX: case U_EMR_SETVIEWPORTEXTEX:
        line.i32("cx", 8);
        line.i32("cy", 12);
        break;
    case U_EMR_SETWINDOWORGEX: case U_EMR_SETVIEWPORTORGEX: case U_EMR_SETBRUSHORGEX: case U_EMR_MOVETOEX:
    case U_EMR_LINETO:
        line.point("point", 8);
        break;
    case U_EMR_SETMAPMODE: case U_EMR_SETBKMODE: case U_EMR_SETPOLYFILLMODE: case U_EMR_SETROP2:
    case U_EMR_SETSTRETCHBLTMODE: case U_EMR_SETTEXTALIGN: case U_EMR_SETARCDIRECTION: case U_EMR_SELECTCLIPPATH:
        line.u32("mode", 8);
        break;
    case U_EMR_SETTEXTCOLOR: case U_EMR_SETBKCOLOR:
        line.color("color", 8);
        break;
    case U_EMR_RESTOREDC:
        line.i32("relative", 8);
        break;
    case U_EMR_SETWORLDTRANSFORM: case U_EMR_MODIFYWORLDTRANSFORM:
        line.f32("m11", 8);
        line.f32("m12", 12);
        line.f32("m21", 16);
        line.f32("m22", 20);
        line.f32("dx", 24);
        line.f32("dy", 28);
        if (r.type() == U_EMR_MODIFYWORLDTRANSFORM)
            line.u32("mode", 32);
        break;
    case U_EMR_SELECTOBJECT: case U_EMR_DELETEOBJECT:
        line.hex("ih", 8);
        break;
    case U_EMR_CREATEPEN:
        line.u32("ih", 8);
        line.u32("style", 12);
        line.i32("width", 16);
        line.color("color", 24);
        break;
    case U_EMR_CREATEBRUSHINDIRECT:
        line.u32("ih", 8);
        line.u32("style", 12);
        line.color("color", 16);
        line.u32("hatch", 20);
        break;
    case U_EMR_EXTCREATEFONTINDIRECTW:
        dumpFont(line);
        break;
    case U_EMR_RECTANGLE: case U_EMR_ELLIPSE:
        line.rect("box", 8);
        break;
    case U_EMR_ROUNDRECT:
        line.rect("box", 8);
        line.i32("corner_w", 24);
        line.i32("corner_h", 28);
        break;
    case U_EMR_ARC: case U_EMR_CHORD: case U_EMR_PIE: case U_EMR_ARCTO:
        line.rect("box", 8);
        line.point("start", 24);
        line.point("end", 32);
        break;
    case U_EMR_FILLPATH: case U_EMR_STROKEANDFILLPATH: case U_EMR_STROKEPATH:
        line.rect("bounds", 8);
        break;
    case U_EMR_INTERSECTCLIPRECT: case U_EMR_EXCLUDECLIPRECT:
        line.rect("clip", 8);
        break;
    case U_EMR_EXTSELECTCLIPRGN:
        dumpRegion(line);
        break;
    case U_EMR_EXTTEXTOUTW:
        dumpText(line);
        break;
    case U_EMR_STRETCHDIBITS:
        line.point("dest", 24);
        line.point("dest_size", 72);
        line.point("src", 32);
        line.point("src_size", 40);
        line.hex("rop", 68);
        line.u32("bits_bytes", 60);
        break;
    case U_EMR_SAVEDC: case U_EMR_BEGINPATH: case U_EMR_ENDPATH: case U_EMR_CLOSEFIGURE: case U_EMR_ABORTPATH:
    case U_EMR_FLATTENPATH: case U_EMR_WIDENPATH: case U_EMR_REALIZEPALETTE: case U_EMR_SETMETARGN:
        break;
    case U_EMR_EOF:
        line.u32("palette_entries", 8);
        break;
    default:
        line.raw(" size=" + std::to_string(r.size()));
        break;
    }
    return line.str();
}

} // namespace

std::string dumpEmf(std::span<const std::uint8_t> data)
{
    EmfFile file;
    std::string error;
    if (!parseEmf(data, file, error))
        return "invalid EMF: " + error + "\n";
    std::string out;
    for (std::size_t i = 0; i < file.records.size(); ++i) {
        out += dumpRecord(file.records[i], i);
        out += '\n';
    }
    return out;
}

} // namespace meta
