#pragma once

// The records of one page in memory, as libUEMF builds them, and the box of
// what was drawn on it. A page never grows past the largest page file a
// reader takes (platform::kMaxPictureFileBytes): the record that would take
// it there is refused, and the page has failed. finish() writes the
// end-of-file record and completes the header.

#include "client/meta/device/DeviceContext.hpp"
#include "platform/ReferenceDevice.hpp"

#include <uemf.h>

#include <cstdint>
#include <vector>

namespace meta {

// Our values as libUEMF takes them.
inline U_COLORREF colorRef(Color c)
{
    return colorref3_set(redOf(c), greenOf(c), blueOf(c));
}

inline U_RECTL rectl(const Rect& r)
{
    return U_RECTL{r.left, r.top, r.right, r.bottom};
}

class EmfRecordBuffer {
public:
    // Starts a page with its header record, for the picture frame given in
    // 0.01 mm (an empty one: the frame is what was drawn); failed() when the
    // page could not be started.
    EmfRecordBuffer(const platform::ReferenceDevice& reference, const Rect& frame);
    ~EmfRecordBuffer();
    EmfRecordBuffer(const EmfRecordBuffer&) = delete;
    EmfRecordBuffer& operator=(const EmfRecordBuffer&) = delete;

    // Adds a record that a libUEMF builder returned, and frees it. False, and
    // the page has failed, when record is null (the builder failed) or the
    // page would grow too large.
    bool append(char* record);
    // The page cannot be finished: a record could not be built.
    void fail() { failed_ = true; }
    bool failed() const { return failed_; }
    // The page failed because it would have grown too large.
    bool tooLarge() const { return tooLarge_; }
    // libUEMF's table of the object indexes the page uses.
    EMFHANDLES* handles() const { return handles_; }

    // Widens the drawn bounds by box (inclusive, logical units) and margin
    // on every side, mapped to device units through xform.
    void addBounds(Rect box, std::int32_t margin, const XForm& xform);

    // Appends the end-of-file record and completes the header: the drawn
    // bounds, the frame when none was given, the reference device's size,
    // and the handle count for objects up to highestIndex. False when the
    // page has failed.
    bool finish(std::uint32_t highestIndex);
    // The page's bytes as they stand.
    std::vector<std::uint8_t> bytes() const;

private:
    platform::ReferenceDevice reference_;
    Rect frame_;
    EMFTRACK* track_ = nullptr;
    EMFHANDLES* handles_ = nullptr;
    bool failed_ = false;
    bool tooLarge_ = false;
    Rect bounds_{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
};

} // namespace meta
