#pragma once

// The save levels of a page: each SAVEDC the file holds, with the state it
// saved. Most are the caller's (saveDC); the recorder makes its own to take
// a clip region away again (EmfRecorderClip.cpp), and those stay out of the
// caller's count of levels.

#include "client/meta/device/DeviceState.hpp"
#include "client/meta/device/GdiObjects.hpp"

#include <uemf.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace meta {

class EmfRecordBuffer;

// What the caller has selected and set.
struct LogicalState {
    Selection selection;
    DcModes modes;
    bool clipped = false;
};

// What a reader of the file has selected and set: object indexes of the
// file or stock object values.
struct EmittedState {
    std::uint32_t pen = U_BLACK_PEN;
    std::uint32_t brush = U_WHITE_BRUSH;
    std::uint32_t font = U_SYSTEM_FONT;
    DcModes modes;
    bool clipped = false;
};

class EmfSaveStack {
public:
    explicit EmfSaveStack(EmfRecordBuffer& buffer);

    // Writes SAVEDC and keeps both states; internal for a level of the
    // recorder's own.
    bool push(bool internal, const LogicalState& logical, const EmittedState& emitted);
    // Takes the top count levels away with one RESTOREDC; emitted becomes
    // what the lowest of them saved.
    bool pop(std::size_t count, EmittedState& emitted);

    std::size_t size() const { return levels_.size(); }
    bool empty() const { return levels_.empty(); }
    // The top level is the recorder's own.
    bool topIsInternal() const { return !levels_.empty() && levels_.back().internal; }
    // The levels the caller made.
    std::size_t callerLevels() const { return callerLevels_; }
    // The index of the caller's level (1 the lowest, at most callerLevels()),
    // found from the top: restores mostly go back a level or two.
    std::size_t indexOfCallerLevel(std::int64_t level) const;
    const LogicalState& logicalAt(std::size_t index) const { return levels_[index].logical; }
    // Some level has the object of this index selected: a restore selects it
    // again, so it must stay alive.
    bool selects(std::uint32_t index) const { return selections_.contains(index); }

private:
    struct Level {
        bool internal;
        LogicalState logical;
        EmittedState emitted;
    };

    EmfRecordBuffer& buffer_;
    std::vector<Level> levels_;
    // Kept as the stack changes, so that deep nesting costs no scans:
    std::size_t callerLevels_ = 0;
    std::unordered_map<std::uint32_t, std::uint32_t> selections_; // object index -> levels selecting it
};

} // namespace meta
