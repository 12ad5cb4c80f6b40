/*
 * Keeps the state a reader of the file will have in step with the caller's logical state, writing
 * a record only for what differs. Each step updates the emitted copy only when its record was
 * appended, so after a failed append the same change is tried again at the next sync. Pens,
 * brushes and fonts go through syncObject, and modes go through syncModes, field by field.
 * selected() tells whether an object index is still in use, either selected now or held by a saved
 * level.
 */
#include "client/meta/device/EmfRecorderState.hpp"

namespace meta {

bool EmfRecorder::State::selected(std::uint32_t index) const
{
    if (emitted.pen == index || emitted.brush == index || emitted.font == index)
        return true;
    return saves.selects(index);
}

void EmfRecorder::State::syncObject(Handle logicalHandle, const WrittenObject& value, std::uint32_t& emittedIndex)
{
    std::uint32_t wanted = 0;
    // A stock handle is written as its own index. Any other handle is looked up in the cache of
    // written objects, and an index of 0 means it has no record there, so nothing is selected.
    if (logicalHandle & STOCK_OBJECT) {
        wanted = logicalHandle;
    } else {
        wanted = written.indexOf(value);
        if (wanted == 0)
            return;
    }
    // Nothing is written when the reader already has this index selected.
    if (wanted != emittedIndex && append(selectobject_set(wanted, buffer.handles())))
        emittedIndex = wanted;
}

// Under the mask mix a white brush changes nothing (page AND white is the
// page), which is what a null brush says too; readers that ignore mix modes
// would otherwise paint the inside white.
void EmfRecorder::State::syncFillBrush()
{
    const BrushSpec& brush = logical.selection.brushValue;
    // The swap to a null brush happens only for a solid pure white brush under R2_MASKPEN; any
    // other brush or mix goes through syncBrush.
    if (logical.modes.rop2 == R2_MASKPEN && brush.style == BS_SOLID && brush.color == rgb(255, 255, 255))
        syncObject(NULL_BRUSH, BrushSpec{BS_NULL, 0, 0}, emitted.brush);
    else
        syncBrush();
}

void EmfRecorder::State::syncModes()
{
    DcModes& want = logical.modes;
    DcModes& have = emitted.modes;
    // Each mode is compared and written on its own, so a call that changes only the text colour
    // writes one record.
    if (want.mapMode != have.mapMode && append(U_EMRSETMAPMODE_set(std::uint32_t(want.mapMode))))
        have.mapMode = want.mapMode;
    if (want.bkMode != have.bkMode && append(U_EMRSETBKMODE_set(std::uint32_t(want.bkMode))))
        have.bkMode = want.bkMode;
    if (want.rop2 != have.rop2 && append(U_EMRSETROP2_set(std::uint32_t(want.rop2))))
        have.rop2 = want.rop2;
    if (want.polyFillMode != have.polyFillMode && append(U_EMRSETPOLYFILLMODE_set(std::uint32_t(want.polyFillMode))))
        have.polyFillMode = want.polyFillMode;
    if (want.textColor != have.textColor && append(U_EMRSETTEXTCOLOR_set(colorRef(want.textColor))))
        have.textColor = want.textColor;
    if (want.bkColor != have.bkColor && append(U_EMRSETBKCOLOR_set(colorRef(want.bkColor))))
        have.bkColor = want.bkColor;
    // The world transform is compared as a whole, and all six of its values are written together.
    if (want.xform != have.xform) {
        const XForm& x = want.xform;
        if (append(U_EMRSETWORLDTRANSFORM_set(xform_set(x.m11, x.m12, x.m21, x.m22, x.dx, x.dy))))
            have.xform = want.xform;
    }
}

} // namespace meta
