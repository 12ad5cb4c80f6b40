#pragma once

// The pens, brushes and fonts written to a page. The page object creates,
// selects and deletes a pen (and often a font) around every single line or
// text, mostly the same ones again and again. The file gets each object once,
// when a drawing record first needs it, and keeps it while it is used: up to
// kCachedPerKind of a kind, the one used least recently deleted to make room
// unless a reader of the file has it selected, now or in a saved level. What
// is left is deleted at the end of the page, so every object in the file is
// created, selected and deleted by records.

#include "client/meta/device/GdiObjects.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

namespace meta {

class EmfRecordBuffer;

using WrittenObject = std::variant<PenSpec, BrushSpec, LogFont>;

class EmfObjectCache {
public:
    static constexpr std::size_t kCachedPerKind = 16;

    // Whether a reader of the file has the object of this index selected,
    // now or in a saved level; such an object is never deleted to make room.
    using Selected = std::function<bool(std::uint32_t index)>;

    EmfObjectCache(EmfRecordBuffer& buffer, Selected selected);

    // The index of the written object equal to value, written now when there
    // is none yet; 0 when it could not be written.
    std::uint32_t indexOf(const WrittenObject& value);
    // Deletes every object written (the page ends).
    void deleteAll();
    // The highest object index the page has used.
    std::uint32_t highestIndex() const { return highestIndex_; }

private:
    struct Entry {
        WrittenObject value;
        std::uint32_t index;
        std::uint64_t lastUse;
    };

    std::uint32_t write(const WrittenObject& value);
    void makeRoom(std::size_t kind);

    EmfRecordBuffer& buffer_;
    Selected selected_;
    std::vector<Entry> entries_;
    std::uint64_t useClock_ = 0;
    std::uint32_t highestIndex_ = 0;
};

} // namespace meta
