/*
 * Keeps track of the pens, brushes and fonts already written to a page's record buffer, so a
 * repeated object is reused by its index instead of being written again. indexOf looks the value
 * up and otherwise calls write. write first lets makeRoom delete the least recently used
 * unselected object of the same kind, then appends the create record and remembers the entry.
 * deleteAll writes a delete record for each entry left, and the cache starts empty again.
 */
#include "client/meta/device/EmfObjectCache.hpp"

#include "client/meta/device/EmfRecordBuffer.hpp"

#include <algorithm>

namespace meta {

EmfObjectCache::EmfObjectCache(EmfRecordBuffer& buffer, Selected selected)
    : buffer_(buffer)
    , selected_(std::move(selected))
{
}

std::uint32_t EmfObjectCache::indexOf(const WrittenObject& value)
{
    // Linear search over all entries. A hit refreshes lastUse, which makes that entry the last
    // choice when room is needed.
    for (Entry& entry : entries_) {
        if (entry.value == value) {
            entry.lastUse = ++useClock_;
            return entry.index;
        }
    }
    return write(value);
}

void EmfObjectCache::deleteAll()
{
    for (Entry& entry : entries_) {
        std::uint32_t index = entry.index;
        // deleteobject_set takes the index through a pointer, hence the local copy.
        buffer_.append(deleteobject_set(&index, buffer_.handles()));
    }
    entries_.clear();
}

void EmfObjectCache::makeRoom(std::size_t kind)
{
    std::size_t count = 0;
    Entry* oldest = nullptr;
    for (Entry& entry : entries_) {
        // kind is the variant index, so pens, brushes and fonts are counted and evicted
        // separately.
        if (entry.value.index() != kind)
            continue;
        ++count;
        if (!selected_(entry.index) && (!oldest || entry.lastUse < oldest->lastUse))
            oldest = &entry;
    }
    // An entry is deleted only when its kind already holds kCachedPerKind entries. If every such
    // entry is selected, nothing is deleted and the cache grows past the limit.
    if (count < kCachedPerKind || !oldest)
        return;
    std::uint32_t index = oldest->index;
    buffer_.append(deleteobject_set(&index, buffer_.handles()));
    // The pointer is turned back into a position in the vector in order to erase the entry.
    entries_.erase(entries_.begin() + (oldest - entries_.data()));
}

std::uint32_t EmfObjectCache::write(const WrittenObject& value)
{
    // Room is made first, so the delete record comes before the new create record in the file.
    makeRoom(value.index());
    std::uint32_t index = 0;
    char* record = nullptr;
    EMFHANDLES* handles = buffer_.handles();
    if (const auto* pen = std::get_if<PenSpec>(&value)) {
        const U_LOGPEN logpen = logpen_set(std::uint32_t(pen->style), point32_set(pen->width, 0), colorRef(pen->color));
        record = createpen_set(&index, handles, logpen);
    } else if (const auto* brush = std::get_if<BrushSpec>(&value)) {
        const U_LOGBRUSH logbrush = logbrush_set(std::uint32_t(brush->style), colorRef(brush->color), brush->hatch);
        record = createbrushindirect_set(&index, handles, logbrush);
    } else {
        const LogFont& f = std::get<LogFont>(value);
        std::uint16_t face[U_LF_FACESIZE] = {};
        // The face name is cut to U_LF_FACESIZE-1 units, so the zero-filled array always keeps a
        // terminating zero.
        const std::size_t n = std::min<std::size_t>(f.faceName.size(), U_LF_FACESIZE - 1);
        std::copy_n(f.faceName.begin(), n, face);
        const U_LOGFONT lf =
            logfont_set(f.height, f.width, f.escapement, f.orientation, f.weight, f.italic, f.underline, f.strikeOut,
                        f.charSet, f.outPrecision, f.clipPrecision, f.quality, f.pitchAndFamily, face);
        record = extcreatefontindirectw_set(&index, handles, reinterpret_cast<const char*>(&lf), nullptr);
    }
    // When the append fails, no entry is stored and 0 is returned.
    if (!buffer_.append(record))
        return 0;
    // highestIndex_ keeps the maximum over the whole page, even after objects are deleted.
    highestIndex_ = std::max(highestIndex_, index);
    entries_.push_back({value, index, ++useClock_});
    return index;
}

} // namespace meta
