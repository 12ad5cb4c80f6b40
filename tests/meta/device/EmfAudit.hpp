#pragma once

// Reads a recorded EMF the way a reader of the file would and reports what
// is wrong with it, and which pen, brush and font each drawing record is
// drawn with.

#include "client/meta/device/EmfReader.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace meta::test {

struct DrawState {
    std::uint32_t type = 0; // record type of the drawing record
    std::string pen;        // "style/width/#rrggbb" or "stock:<n>"
    std::string brush;      // "style/hatch/#rrggbb" or "stock:<n>"
    std::string font;       // "height/escapement/face" or "stock:<n>"
    bool operator==(const DrawState&) const = default;
};

struct Inspection {
    std::vector<std::string> problems; // empty when the file is well formed
    std::vector<DrawState> draws;      // one per drawing record, in order
};

// Checks: the file parses; the header's byte and record counts match the
// file; its handle count is one more than the highest object index used
// (1 on a page without objects); every selected
// object was created and not yet deleted; no index is created twice while
// live; no object is deleted while selected (now or in a saved state);
// every created object is deleted by the end; saves and restores balance;
// text records carry a rectangle and advances; the end record's last field
// is its own size.
Inspection inspectEmf(std::span<const std::uint8_t> data);

} // namespace meta::test
