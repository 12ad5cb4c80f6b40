#pragma once

// What the EMF and the WMF player share: the file entry points, the table
// that each plays its records from, mapping changes that are undone when the
// device refuses their transform, and the pens, brushes and clip rectangles
// that records describe alike.

#include "client/meta/device/DeviceContext.hpp"
#include "client/meta/device/EmfPlayer.hpp"
#include "client/meta/device/GdiObjects.hpp"
#include "client/meta/device/PainterDevice.hpp"

#include "client/meta/device/EmfReader.hpp"

#include <QRectF>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace meta {

namespace records {

// A player's table holds every record kind it knows: what it does with the
// kind (RecordSupport) and the handler that plays it, null for kinds it
// skips. A handler returns false for a record it could not play.
template <typename Player> struct Handler {
    RecordSupport support;
    bool (*play)(Player&, const RecordView&);
};

constexpr RecordSupport full(std::uint32_t type, const char* chapter, const char* note = "")
{
    return {type, chapter, Support::Full, note};
}
constexpr RecordSupport partial(std::uint32_t type, const char* chapter, const char* note)
{
    return {type, chapter, Support::Partial, note};
}
template <typename Player>
constexpr Handler<Player> ignored(std::uint32_t type, const char* chapter, const char* note = "")
{
    return {{type, chapter, Support::Ignored, note}, nullptr};
}

// The chapters of the formats.
inline constexpr const char* kDrawing = "Drawing";
inline constexpr const char* kText = "Text";
inline constexpr const char* kPaths = "Paths";
inline constexpr const char* kClipping = "Clipping";
inline constexpr const char* kState = "State";
inline constexpr const char* kObjects = "Objects";
inline constexpr const char* kOther = "Other";

// The handlers of a table by record type; types of Size and above have none.
template <std::size_t Size, typename Player>
std::array<const Handler<Player>*, Size> byType(std::span<const Handler<Player>> table)
{
    std::array<const Handler<Player>*, Size> handlers{};
    for (const Handler<Player>& h : table) {
        if (h.support.type < Size)
            handlers[h.support.type] = &h;
    }
    return handlers;
}

// What a table says the player supports, in its order.
template <typename Player> std::vector<RecordSupport> supportOf(std::span<const Handler<Player>> table)
{
    std::vector<RecordSupport> support;
    for (const Handler<Player>& h : table)
        support.push_back(h.support);
    return support;
}

// Plays records in order, each through the handler handlerOf finds for it,
// and counts them in result as played or skipped; skipped(i, record) hears
// of each record left out.
template <typename Player, typename HandlerOf, typename Skipped>
void play(Player& player, std::span<const RecordView> all, HandlerOf&& handlerOf, PlayResult& result, Skipped&& skipped)
{
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Handler<Player>* handler = handlerOf(all[i]);
        if (handler && handler->play && handler->play(player, all[i])) {
            ++result.played;
        } else {
            ++result.skipped;
            skipped(i, all[i]);
        }
    }
}

} // namespace records

// Parses data into a File and plays it with a Player made of the file, the
// device and the destination; a file that does not parse or has no size
// plays nothing and says why.
template <typename Player, typename File>
PlayResult playMetafile(std::span<const std::uint8_t> data, DeviceContext& dc, const QRectF& dest,
                        bool (*parse)(std::span<const std::uint8_t>, File&, std::string&))
{
    File file;
    PlayResult result;
    if (!parse(data, file, result.error))
        return result;
    Player player(file, dc, dest);
    if (!player.drawable()) {
        result.error = "the picture has no size";
        return result;
    }
    return player.play();
}

using PlayFunction = PlayResult (*)(std::span<const std::uint8_t>, DeviceContext&, const QRectF&);

// Plays data with play onto painter, the file's picture filling target.
inline PlayResult renderMetafile(PlayFunction play, std::span<const std::uint8_t> data, QPainter& painter,
                                 const QRectF& target)
{
    PainterDevice device(painter);
    return play(data, device, target);
}

// Makes change to state and applies it; when apply fails, state goes back
// to what it was and is applied again.
template <typename State, typename Change, typename Apply>
bool changeMapping(State& state, Change&& change, Apply&& apply)
{
    const State before = state;
    change();
    if (apply())
        return true;
    state = before;
    apply();
    return false;
}

// A pen style as a file stores it: its line style, solid for styles past
// the ones GDI knows.
inline std::int32_t penStyle(std::uint32_t style)
{
    const auto line = std::int32_t(style & 0xF);
    return line <= PS_INSIDEFRAME ? line : PS_SOLID;
}

// The brush a LOGBRUSH describes: a hatch of a known pattern, a null brush
// (the stock one, as CreateBrushIndirect returns it) or else a solid brush.
inline Handle createBrushIndirect(DeviceContext& dc, std::uint32_t style, std::uint32_t hatch, Color color)
{
    if (style == std::uint32_t(BS_HATCHED) && hatch <= std::uint32_t(HS_DIAGCROSS))
        return dc.createHatchBrush(std::int32_t(hatch), color);
    if (style != std::uint32_t(BS_NULL))
        return dc.createSolidBrush(color);
    return NULL_BRUSH;
}

// Combines region with the clip in mode and deletes it; false when the
// region was not made or not combined.
inline bool clipWithRegion(DeviceContext& dc, Handle region, std::int32_t mode)
{
    const bool ok = region != 0 && dc.extSelectClipRgn(region, mode);
    if (region)
        dc.deleteObject(region);
    return ok;
}

} // namespace meta
