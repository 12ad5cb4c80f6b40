#include "client/meta/device/EmfRecordBuffer.hpp"

#include "client/meta/device/GdiObjects.hpp"
#include "client/meta/device/Numbers.hpp"
#include "platform/PictureFile.hpp"

#include <QRectF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace meta {

namespace {

// The first size of a page's buffer, and the least it grows by.
constexpr std::uint32_t kFirstChunk = 64 * 1024;

std::int32_t micrometres(std::int32_t pixels, std::int32_t dpi)
{
    return saturate(std::llround(double(pixels) * 25400.0 / std::max(1, dpi)));
}

// A whole device coordinate computed in floating point; NaN gives 0.
std::int32_t toDevice(double v)
{
    return std::isnan(v) ? 0 : std::int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

} // namespace

EmfRecordBuffer::EmfRecordBuffer(const platform::ReferenceDevice& reference, const Rect& frame)
    : reference_(reference)
    , frame_(frame)
{
    // libUEMF insists on a file name; the bytes are taken from its buffer
    // and written by us, so nothing real is opened.
    if (emf_start("/dev/null", kFirstChunk, kFirstChunk, &track_) != 0 || emf_htable_create(64, 64, &handles_) != 0) {
        failed_ = true;
        return;
    }
    const U_SIZEL device = sizel_set(reference_.widthPixels, reference_.heightPixels);
    const U_SIZEL millimetres = sizel_set(reference_.widthMillimetres, reference_.heightMillimetres);
    append(U_EMRHEADER_set(U_RECTL{0, 0, -1, -1}, rectl(frame_), nullptr, 0, nullptr, device, millimetres, 0));
}

EmfRecordBuffer::~EmfRecordBuffer()
{
    if (track_) {
        // emf_finish closes the file libUEMF opened; emf_free does not, and
        // a recording can end without being finished.
        if (track_->fp) {
            std::fclose(track_->fp);
            track_->fp = nullptr;
        }
        emf_free(&track_);
    }
    if (handles_)
        emf_htable_free(&handles_);
}

bool EmfRecordBuffer::append(char* record)
{
    if (!record) {
        failed_ = true;
        return false;
    }
    // A page no reader would take back is not worth the memory: one report
    // line can ask for millions of records.
    constexpr std::size_t kLargestPage = std::size_t(platform::kMaxPictureFileBytes);
    const std::uint32_t size = reinterpret_cast<const U_EMR*>(record)->nSize;
    if (track_->used + size > kLargestPage) {
        std::free(record);
        tooLarge_ = true;
        failed_ = true;
        return false;
    }
    // libUEMF grows its buffer by a fixed step, copying a large page over
    // and over: grow it by as much as it holds instead, up to the largest
    // page.
    const std::size_t room = kLargestPage - std::min(kLargestPage, track_->allocated);
    track_->chunk = std::uint32_t(std::max<std::size_t>(kFirstChunk, std::min(track_->allocated, room)));
    if (emf_append(reinterpret_cast<U_ENHMETARECORD*>(record), track_, 1) != 0) {
        failed_ = true;
        return false;
    }
    return true;
}

void EmfRecordBuffer::addBounds(Rect r, std::int32_t margin, const XForm& x)
{
    if (r.right < r.left || r.bottom < r.top)
        return;
    // Bounds are device units: under a world transform (a picture placed on
    // the page) the drawing lands elsewhere than its logical box.
    if (x != XForm{}) {
        const QRectF mapped = toQTransform(x).mapRect(QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)));
        const double scale = std::max(std::abs(x.m11) + std::abs(x.m21), std::abs(x.m12) + std::abs(x.m22));
        r = Rect{toDevice(std::floor(mapped.left())), toDevice(std::floor(mapped.top())),
                 toDevice(std::ceil(mapped.right())), toDevice(std::ceil(mapped.bottom()))};
        margin = toDevice(std::ceil(margin * scale));
    }
    bounds_.left = std::min(bounds_.left, saturate(std::int64_t(r.left) - margin));
    bounds_.top = std::min(bounds_.top, saturate(std::int64_t(r.top) - margin));
    bounds_.right = std::max(bounds_.right, saturate(std::int64_t(r.right) + margin));
    bounds_.bottom = std::max(bounds_.bottom, saturate(std::int64_t(r.bottom) + margin));
}

bool EmfRecordBuffer::finish(std::uint32_t highestIndex)
{
    // libUEMF puts the file's size in the end record's last field; the
    // format wants the record's own size there.
    char* eof = U_EMREOF_set(0, nullptr, track_);
    if (eof) {
        const std::uint32_t size = reinterpret_cast<const U_EMR*>(eof)->nSize;
        std::memcpy(eof + size - sizeof size, &size, sizeof size);
    }
    append(eof);
    if (failed_)
        return false;

    auto* header = reinterpret_cast<U_EMRHEADER*>(track_->buf);
    if (bounds_.right >= bounds_.left && bounds_.bottom >= bounds_.top)
        header->rclBounds = rectl(bounds_);
    if (frame_.right <= frame_.left || frame_.bottom <= frame_.top) {
        // No frame given: the picture's frame is what was drawn, in
        // hundredths of a millimetre of the reference device.
        const Rect b = header->rclBounds.right >= header->rclBounds.left
                           ? bounds_
                           : Rect{0, 0, reference_.widthPixels - 1, reference_.heightPixels - 1};
        auto toFrameX = [&](std::int32_t px) {
            return saturate(
                std::llround(double(px) * 100.0 * reference_.widthMillimetres / std::max(1, reference_.widthPixels)));
        };
        auto toFrameY = [&](std::int32_t px) {
            return saturate(
                std::llround(double(px) * 100.0 * reference_.heightMillimetres / std::max(1, reference_.heightPixels)));
        };
        header->rclFrame = U_RECTL{toFrameX(b.left), toFrameY(b.top), toFrameX(b.right), toFrameY(b.bottom)};
    }
    // The reference device's size to the micrometre, not whole millimetres
    // times 1000.
    header->szlMicrometers = sizel_set(micrometres(reference_.widthPixels, reference_.dpiX),
                                       micrometres(reference_.heightPixels, reference_.dpiY));
    if (emf_finish(track_, handles_) != 0)
        failed_ = true;
    // The handle table: index 0 stands for the file itself, then every index
    // an object had (libUEMF counts one more, even on an empty page).
    header->nHandles = std::uint16_t(std::min<std::uint32_t>(highestIndex + 1, UINT16_MAX));
    return !failed_;
}

std::vector<std::uint8_t> EmfRecordBuffer::bytes() const
{
    const auto* begin = reinterpret_cast<const std::uint8_t*>(track_->buf);
    return std::vector<std::uint8_t>(begin, begin + track_->used);
}

} // namespace meta
