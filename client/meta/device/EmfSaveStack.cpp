/*
 * Keeps the SAVEDC levels written to the file, together with the logical and emitted state each
 * one saved. Every push writes SAVEDC and every pop writes one RESTOREDC, and the stack changes
 * only after that record is appended. The count of caller levels and the per-object selection
 * counts change along with the stack, so selects() and callerLevels() never need to scan it.
 */
#include "client/meta/device/EmfSaveStack.hpp"

#include "client/meta/device/EmfRecordBuffer.hpp"

namespace meta {

EmfSaveStack::EmfSaveStack(EmfRecordBuffer& buffer)
    : buffer_(buffer)
{
}

bool EmfSaveStack::push(bool internal, const LogicalState& logical, const EmittedState& emitted)
{
    // If SAVEDC cannot be appended, no level is recorded, which keeps the stack matching the file.
    if (!buffer_.append(U_EMRSAVEDC_set()))
        return false;
    levels_.push_back({internal, logical, emitted});
    callerLevels_ += internal ? 0 : 1;
    // Each saved pen, brush and font index gains one holder, so an object a restore would select
    // again is not deleted.
    for (const std::uint32_t index : {emitted.pen, emitted.brush, emitted.font})
        ++selections_[index];
    return true;
}

bool EmfSaveStack::pop(std::size_t count, EmittedState& emitted)
{
    if (count == 0 || count > levels_.size())
        return false;
    // A negative count restores relative to the top, so one record removes all count levels.
    if (!buffer_.append(U_EMRRESTOREDC_set(-std::int32_t(count))))
        return false;
    // After the restore, the reader has what the lowest removed level saved. For example, with 5
    // levels and count 2 that is level index 3.
    emitted = levels_[levels_.size() - count].emitted;
    for (std::size_t i = levels_.size() - count; i < levels_.size(); ++i) {
        callerLevels_ -= levels_[i].internal ? 0 : 1;
        const EmittedState& e = levels_[i].emitted;
        for (const std::uint32_t index : {e.pen, e.brush, e.font}) {
            auto it = selections_.find(index);
            // Each index was counted in push, so the find succeeds. The entry goes away when its
            // last holder is popped.
            if (--it->second == 0)
                selections_.erase(it);
        }
    }
    levels_.resize(levels_.size() - count);
    return true;
}

std::size_t EmfSaveStack::indexOfCallerLevel(std::int64_t level) const
{
    std::size_t index = levels_.size();
    // Walks down from the top and counts only caller levels. For example, with levels [caller,
    // internal, caller] and level 2 it stops at index 2, and with level 1 it skips the internal
    // level and stops at index 0.
    for (std::int64_t callerLevel = std::int64_t(callerLevels_) + 1; callerLevel > level;) {
        --index;
        if (!levels_[index].internal)
            --callerLevel;
    }
    return index;
}

} // namespace meta
