#pragma once

// Plays an EMF file into any DeviceContext: the preview and printing render
// page files through it onto a PainterDevice, and a page can place another
// metafile by playing it into its recorder.
//
// The file is parsed first (see EmfReader.hpp); a file that does not parse
// draws nothing. Each record is then checked field by field before use; a
// record that is malformed or of a kind the player does not draw is skipped
// and counted, and playing goes on with the next one. The device's state is
// the same after playing as before, and every object the file created is
// deleted again.

#include "client/meta/device/DeviceContext.hpp"

#include <QRectF>

#include <cstdint>
#include <span>
#include <string>

class QPainter;

namespace meta {

struct PlayResult {
    bool ok = false;         // the file parsed and was played
    std::string error;       // why it did not parse
    std::size_t played = 0;  // records drawn or applied
    std::size_t skipped = 0; // records left out: malformed, or not drawn by this player
};

// What the player does with a kind of record: draws or applies it fully,
// in part (the note says what it leaves out), or skips it.
enum class Support { Full, Partial, Ignored };

struct RecordSupport {
    std::uint32_t type;  // EMR_* record type
    const char* chapter; // of the format: "Drawing", "Text", "Paths", "Clipping", "State", "Objects", "Other"
    Support support;
    const char* note; // may be empty
};

// Every record type of the format (1 to 122), by chapter, with what the
// player does with it; it plays from this table.
std::span<const RecordSupport> emfRecordSupport();

// Plays data so that the picture's frame fills dest, given in the logical
// units of dc.
PlayResult playEmf(std::span<const std::uint8_t> data, DeviceContext& dc, const QRectF& dest);

// Renders data on painter so that its frame fills target (in the painter's
// current coordinates).
PlayResult renderEmf(std::span<const std::uint8_t> data, QPainter& painter, const QRectF& target);

} // namespace meta
