#pragma once

// Plays a Windows metafile (WMF) into any DeviceContext, for pictures placed
// on a page and shown in the preview.
//
// parseWmf() accepts a file only when its (optional) placeable header and
// its metafile header are complete, every record lies inside the buffer with
// a size of at least three words, and an end-of-file record closes it.
// Fields inside records are read through RecordView, checked against the
// record's end. Records that are malformed or not drawn are skipped and
// counted, as for EMF (see EmfPlayer.hpp).

#include "client/meta/device/EmfPlayer.hpp"
#include "client/meta/device/EmfReader.hpp"

#include <QRectF>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class QPainter;

namespace meta {

struct WmfHeader {
    bool placeable = false;
    Rect bounds;            // placeable files: the picture, in logical units
    std::uint16_t inch = 0; // placeable files: logical units per inch
    std::uint16_t objects = 0;
};

struct WmfFile {
    WmfHeader header;
    std::vector<RecordView> records; // after the headers, end-of-file record last
};

// Every record kind the player knows, by chapter, with what it does with
// it (RecordSupport::type is the WMF function number); it plays from this
// table. Other records are skipped.
std::span<const RecordSupport> wmfRecordSupport();

// Parses data (which must outlive the result); on failure says why.
bool parseWmf(std::span<const std::uint8_t> data, WmfFile& out, std::string& error);

// Plays data so that the picture (the placeable header's box, or else the
// window the file sets) fills dest, given in the logical units of dc.
// Strings are read in the code page of their font's character set; the
// default character set stands for GBK.
PlayResult playWmf(std::span<const std::uint8_t> data, DeviceContext& dc, const QRectF& dest);

PlayResult renderWmf(std::span<const std::uint8_t> data, QPainter& painter, const QRectF& target);

} // namespace meta
