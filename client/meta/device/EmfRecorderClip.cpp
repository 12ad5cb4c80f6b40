// Clip regions. EMF has no record for "no clip" that every reader
// understands, so a clip is bracketed by a save level of the recorder's own,
// and taking it away restores that level (README.md, "Clip removal in
// files").

#include "client/meta/device/EmfRecorderState.hpp"

#include "client/meta/device/Numbers.hpp"

#include <cstdlib>
#include <vector>

namespace meta {

bool EmfRecorder::selectClipRgn(Handle region)
{
    return extSelectClipRgn(region, RGN_COPY);
}

bool EmfRecorder::extSelectClipRgn(Handle region, std::int32_t mode)
{
    if (!d->live() || mode < RGN_AND || mode > RGN_COPY)
        return false;
    if (region == 0)
        return mode == RGN_COPY && d->removeClip();
    const RegionSpec* spec = d->objects.findRegion(region);
    if (!spec)
        return false;
    // Regions are device units in the file; map the caller's logical ones.
    const XForm& x = d->logical.modes.xform;
    const ReferenceDevice& ref = d->reference;
    const QRect page(-ref.widthPixels, -ref.heightPixels, 3 * ref.widthPixels, 3 * ref.heightPixels);
    const QRegion pixels = x == XForm{} ? spec->pixels : mapRegion(spec->pixels, toQTransform(x), page);
    if (mode == RGN_COPY && !d->returnToUnclipped())
        return false;
    // Readers disagree on RGN_COPY with region data (some take it for "no
    // clip", as the format allows); RGN_AND on an unclipped state means the
    // same thing to all of them.
    if (mode == RGN_COPY && !d->emitted.clipped)
        mode = RGN_AND;
    if (!d->prepareClip() || !d->writeClipRegion(pixels, mode))
        return false;
    d->logical.clipped = true;
    return true;
}

bool EmfRecorder::selectClipPath(std::int32_t mode)
{
    if (!d->live() || !d->bracket.ready || mode < RGN_AND || mode > RGN_COPY)
        return false;
    if (!d->prepareClip() || !d->append(U_EMRSELECTCLIPPATH_set(std::uint32_t(mode))))
        return false;
    d->emitted.clipped = true;
    d->logical.clipped = true;
    d->bracket.take();
    return true;
}

// Before the clip changes: makes sure a later "no clip" can be restored.
bool EmfRecorder::State::prepareClip()
{
    if (emitted.clipped)
        return true;
    return saves.push(true, logical, emitted);
}

// Removes the clip. A clip set at this level is undone by restoring the save
// made just before it; a clip inherited from an outer save level cannot be
// restored away and is widened to cover everything instead.
bool EmfRecorder::State::removeClip()
{
    if (saves.topIsInternal()) {
        if (!returnToUnclipped())
            return false;
    } else if (emitted.clipped) {
        const Rect everything{-(1 << 26), -(1 << 26), 1 << 26, 1 << 26};
        if (!writeClipRegion(rectRegion(everything).pixels, RGN_COPY))
            return false;
    }
    logical.clipped = false;
    return true;
}

// Undoes a clip set at the current save level, so that the next region
// starts from no clip; a clip from an outer level stays.
bool EmfRecorder::State::returnToUnclipped()
{
    if (!saves.topIsInternal())
        return true;
    if (!saves.pop(1, emitted))
        return false;
    syncModes();
    return true;
}

bool EmfRecorder::State::writeClipRegion(const QRegion& pixels, std::int32_t mode)
{
    std::vector<U_RECTL> rects;
    rects.reserve(std::size_t(pixels.rectCount()));
    // QRect's right and bottom are inclusive, RECTL's exclusive.
    auto exclusive = [](const QRect& r) {
        return U_RECTL{r.left(), r.top(), saturate(std::int64_t(r.right()) + 1),
                       saturate(std::int64_t(r.bottom()) + 1)};
    };
    for (const QRect& r : pixels)
        rects.push_back(exclusive(r));
    // An empty region is a valid clip ("draw nothing"), but libUEMF builds no
    // region data without rectangles: write one empty rectangle, off the
    // page for readers that take edges as inclusive.
    if (rects.empty())
        rects.push_back(U_RECTL{-1, -1, -1, -1});
    const U_RECTL bound = pixels.isEmpty() ? rects.front() : exclusive(pixels.boundingRect());
    PU_RGNDATA data = rgndata_set(rgndataheader_set(std::uint32_t(rects.size()), bound), rects.data());
    if (!data) {
        buffer.fail();
        return false;
    }
    const bool ok = append(U_EMREXTSELECTCLIPRGN_set(std::uint32_t(mode), data));
    std::free(data);
    if (ok)
        emitted.clipped = true;
    return ok;
}

} // namespace meta
