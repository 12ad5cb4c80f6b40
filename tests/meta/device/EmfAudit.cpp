/*
 * Replays the object bookkeeping of a parsed EMF record by record, to find faults a reader of the
 * file would meet and to note the pen, brush and font in force at each drawing record. inspectEmf
 * parses with parseEmf and checks the header counts. It then walks the records once, keeping the
 * live objects by index with their kind and a text description, the current selection, a stack of
 * saved selections and whether a path is open. After the walk it reports undeleted objects,
 * unbalanced saves, a mismatched end record and a mismatched header handle count.
 */
#include "tests/meta/device/EmfAudit.hpp"

#include <QString>

#include <uemf.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace meta::test {

namespace {

// Formats a COLORREF, which holds red in its low byte, as #rrggbb: 0x001000FF gives #ff0010. Eight
// characters with the terminator fit the buffer.
std::string colorText(std::uint32_t c)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return buf;
}

enum class Kind { Pen, Brush, Font };

// The defaults are the stock objects a fresh device context starts with, so draws made before any
// SELECTOBJECT report them as stock indices.
struct Selected {
    std::uint32_t pen = U_BLACK_PEN;
    std::uint32_t brush = U_WHITE_BRUSH;
    std::uint32_t font = U_SYSTEM_FONT;
};

// Only these record types get a DrawState entry; while a path is open they are excluded later on.
bool isDrawing(std::uint32_t type)
{
    switch (type) {
    case U_EMR_POLYLINE:
    case U_EMR_POLYLINE16:
    case U_EMR_POLYGON:
    case U_EMR_POLYGON16:
    case U_EMR_POLYBEZIER:
    case U_EMR_POLYBEZIER16:
    case U_EMR_RECTANGLE:
    case U_EMR_ROUNDRECT:
    case U_EMR_ELLIPSE:
    case U_EMR_ARC:
    case U_EMR_CHORD:
    case U_EMR_PIE:
    case U_EMR_LINETO:
    case U_EMR_FILLPATH:
    case U_EMR_STROKEPATH:
    case U_EMR_STROKEANDFILLPATH:
    case U_EMR_EXTTEXTOUTW:
        return true;
    default:
        return false;
    }
}

} // namespace

Inspection inspectEmf(std::span<const std::uint8_t> data)
{
    Inspection out;
    // Prefixes each finding with the zero-based record index.
    auto problem = [&](std::size_t i, const std::string& what) {
        out.problems.push_back("record " + std::to_string(i) + ": " + what);
    };

    EmfFile file;
    std::string error;
    if (!parseEmf(data, file, error)) {
        out.problems.push_back("does not parse: " + error);
        return out;
    }
    if (file.header.bytes != data.size())
        out.problems.push_back("header says " + std::to_string(file.header.bytes) + " bytes, file has " +
                               std::to_string(data.size()));
    if (file.header.records != file.records.size())
        out.problems.push_back("header says " + std::to_string(file.header.records) + " records, file has " +
                               std::to_string(file.records.size()));

    // live maps each created, not yet deleted index to its kind, so SELECTOBJECT can tell which
    // slot an index fills. description is never erased, and highest keeps the largest index ever
    // created, for the handle count check.
    std::map<std::uint32_t, Kind> live;
    std::map<std::uint32_t, std::string> description;
    std::uint32_t highest = 0;
    Selected selected;
    std::vector<Selected> saved;
    bool inPath = false; // figures between BEGINPATH and ENDPATH draw nothing

    auto describe = [&](std::uint32_t index) {
        // Stock indices carry the U_STOCK_OBJECT flag and are shown by their number without it; an
        // index that was never created shows as ?.
        if (index & U_STOCK_OBJECT)
            return "stock:" + std::to_string(index & ~U_STOCK_OBJECT);
        auto it = description.find(index);
        return it == description.end() ? std::string("?") : it->second;
    };
    auto create = [&](std::size_t i, std::uint32_t index, Kind kind, const std::string& text) {
        // The problem is reported but the object is still recorded, so later selects and deletes
        // of that index are judged against it.
        if (index == 0 || (index & U_STOCK_OBJECT))
            problem(i, "creates an object at a reserved index");
        if (live.count(index))
            problem(i, "creates index " + std::to_string(index) + " while it is live");
        live[index] = kind;
        description[index] = text;
        highest = std::max(highest, index);
    };
    auto inUse = [&](std::uint32_t index) {
        // An object counts as in use when the current selection or any saved state holds it, since
        // a restore would bring it back.
        auto uses = [index](const Selected& s) { return s.pen == index || s.brush == index || s.font == index; };
        return uses(selected) || std::any_of(saved.begin(), saved.end(), uses);
    };

    for (std::size_t i = 0; i < file.records.size(); ++i) {
        const RecordView& r = file.records[i];
        std::uint32_t a = 0, b = 0, c = 0;
        std::int32_t s = 0;
        switch (r.type()) {
        // Offsets follow the 8-byte type and size: handle index at 8, then the LOGPEN style, width
        // x and colour. A field that cannot be read stays 0.
        case U_EMR_CREATEPEN:
            r.u32(8, a);
            r.u32(12, b);
            r.i32(16, s);
            r.u32(24, c);
            create(i, a, Kind::Pen, std::to_string(b) + "/" + std::to_string(s) + "/" + colorText(c));
            break;
        case U_EMR_CREATEBRUSHINDIRECT:
            // Handle at 8, then the LOGBRUSH style, colour and hatch; the description orders them
            // style/hatch/colour.
            r.u32(8, a);
            r.u32(12, b);
            r.u32(16, c);
            r.i32(20, s);
            create(i, a, Kind::Brush, std::to_string(b) + "/" + std::to_string(s) + "/" + colorText(c));
            break;
        case U_EMR_EXTCREATEFONTINDIRECTW: {
            std::int32_t height = 0, escapement = 0;
            std::u16string face;
            // LOGFONTW starts at 12: height at 12, escapement at 20, and the 32-unit face name at
            // 40.
            r.u32(8, a);
            r.i32(12, height);
            r.i32(20, escapement);
            r.utf16(40, 32, face);
            // Cuts the face at its first null; when there is none, find returns npos and min keeps
            // all 32 units.
            face.resize(std::min(face.size(), face.find(u'\0')));
            create(i, a, Kind::Font,
                   std::to_string(height) + "/" + std::to_string(escapement) + "/" +
                       QString::fromStdU16String(face).toStdString());
            break;
        }
        case U_EMR_SELECTOBJECT: {
            r.u32(8, a);
            Kind kind;
            // Stock numbers 0 to 5 are taken as brushes, 6 to 8 as pens and higher ones as fonts;
            // 0x80000007 selects stock 7, a pen.
            if (a & U_STOCK_OBJECT) {
                const std::uint32_t stock = a & ~U_STOCK_OBJECT;
                kind = stock <= 5 ? Kind::Brush : stock <= 8 ? Kind::Pen : Kind::Font;
            } else if (auto it = live.find(a); it != live.end()) {
                kind = it->second;
            } else {
                // An index that is not live leaves the selection unchanged.
                problem(i, "selects index " + std::to_string(a) + " that is not live");
                break;
            }
            (kind == Kind::Pen ? selected.pen : kind == Kind::Brush ? selected.brush : selected.font) = a;
            break;
        }
        case U_EMR_DELETEOBJECT:
            r.u32(8, a);
            if (!live.count(a))
                problem(i, "deletes index " + std::to_string(a) + " that is not live");
            else if (inUse(a))
                problem(i, "deletes index " + std::to_string(a) + " while it is selected");
            // The index is erased even when it is still in use, so the selection can go on naming
            // it.
            live.erase(a);
            break;
        case U_EMR_SAVEDC:
            saved.push_back(selected);
            break;
        case U_EMR_RESTOREDC:
            r.i32(8, s);
            // Only relative levels are followed: -1 restores the latest save. With three saved and
            // level -2, selected becomes saved[1] and the stack shrinks to one. Negating through
            // int64 keeps INT32_MIN from overflowing.
            if (s >= 0 || std::size_t(-std::int64_t(s)) > saved.size()) {
                problem(i, "restores level " + std::to_string(s) + " with " + std::to_string(saved.size()) + " saved");
                break;
            }
            selected = saved[saved.size() - std::size_t(-std::int64_t(s))];
            saved.resize(saved.size() - std::size_t(-std::int64_t(s)));
            break;
        case U_EMR_EXTTEXTOUTW: {
            std::uint32_t options = 0, offDx = 0;
            // In the EMRTEXT part, the options sit at 52 and the advance offset at 72, just after
            // the rectangle that U_ETO_NO_RECT leaves out.
            r.u32(52, options);
            if (options & U_ETO_NO_RECT)
                problem(i, "text record without a rectangle");
            else if (!r.u32(72, offDx) || offDx == 0)
                problem(i, "text record without advances");
            break;
        }
        case U_EMR_BEGINPATH:
            inPath = true;
            break;
        case U_EMR_ENDPATH:
        case U_EMR_ABORTPATH:
            inPath = false;
            break;
        default:
            break;
        }
        // Checked after the switch, so a drawing record is described with the selection in force
        // before it. FILLPATH and STROKEPATH come after ENDPATH and therefore count.
        if (isDrawing(r.type()) && !inPath)
            out.draws.push_back({r.type(), describe(selected.pen), describe(selected.brush), describe(selected.font)});
    }
    if (!live.empty())
        out.problems.push_back(std::to_string(live.size()) + " objects never deleted");
    if (!saved.empty())
        out.problems.push_back(std::to_string(saved.size()) + " saves never restored");
    std::uint32_t lastField = 0;
    // An EOF record ends with its own size, which is read from its last four bytes.
    const RecordView& eof = file.records.back();
    if (!eof.u32(eof.size() - 4, lastField) || lastField != eof.size())
        out.problems.push_back("end record's last field " + std::to_string(lastField) + " is not its size " +
                               std::to_string(eof.size()));
    // With no objects, highest stays 0, so a page without objects must declare 1 handle.
    if (file.header.handles != highest + 1)
        out.problems.push_back("header handle count " + std::to_string(file.header.handles) +
                               " is not one more than index " + std::to_string(highest));
    return out;
}

} // namespace meta::test
