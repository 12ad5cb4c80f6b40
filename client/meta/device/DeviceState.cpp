/*
 * Keeps a device context's modes under GDI's value checks, and runs the checks and measurements
 * that extTextOut needs before it draws. Each setter replaces its field with std::exchange and
 * returns the old value, or returns MODE_ERROR without changing anything when the value is
 * refused.
 */
#include "client/meta/device/DeviceState.hpp"

#include <utility>

namespace meta {

std::int32_t DcModes::setMapMode(std::int32_t mode)
{
    // No valid mode equals MODE_ERROR (0), so callers can tell a refusal from a previous value;
    // setMapMode(9) returns 0 and leaves mapMode unchanged.
    return validMapMode(mode) ? std::exchange(mapMode, mode) : MODE_ERROR;
}

std::int32_t DcModes::setBkMode(std::int32_t mode)
{
    return mode == TRANSPARENT || mode == OPAQUE ? std::exchange(bkMode, mode) : MODE_ERROR;
}

std::int32_t DcModes::setROP2(std::int32_t rop)
{
    return validMixMode(rop) ? std::exchange(rop2, rop) : MODE_ERROR;
}

std::int32_t DcModes::setPolyFillMode(std::int32_t mode)
{
    return mode == ALTERNATE || mode == WINDING ? std::exchange(polyFillMode, mode) : MODE_ERROR;
}

Color DcModes::setTextColor(Color color)
{
    // Masking drops the high byte: 0x01FF0000 is stored as 0xFF0000.
    return std::exchange(textColor, color & 0xFFFFFF);
}

Color DcModes::setBkColor(Color color)
{
    return std::exchange(bkColor, color & 0xFFFFFF);
}

TextRun prepareTextOut(const LogFont& font, std::u16string_view text, std::uint32_t options, const Rect* clip,
                       std::span<const std::int32_t> advances)
{
    TextRun run;
    // This test comes before the empty-text case, so empty text with ETO_CLIPPED and no clip fails
    // instead of giving Nothing.
    if ((options & (ETO_CLIPPED | ETO_OPAQUE)) && !clip)
        return run;
    // Empty text with ETO_OPAQUE goes on to realise the font, because the clip box still has to be
    // filled.
    if (text.empty() && !(options & ETO_OPAQUE)) {
        run.outcome = TextRun::Nothing;
        return run;
    }
    run.font = GdiFont::get(font);
    if (!run.font->valid())
        return run;
    run.advances = run.font->drawnAdvances(text, advances);
    run.outcome = TextRun::Draws;
    return run;
}

} // namespace meta
