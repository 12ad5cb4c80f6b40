#pragma once

// Recording device: writes the DeviceContext calls as standard EMF records
// (with libUEMF). Each drawing call is one record; mode changes are written
// as they happen; pens, brushes and fonts are created, selected and deleted
// by records too, but written when a drawing record first needs them and
// reused while they are alive, which keeps pages small (a practice-sheet
// page is about 100 KB instead of 250 KB). The reference device is the
// printer the page is meant for; logical units are its pixels (MM_TEXT).

#include "client/meta/device/DeviceContext.hpp"
#include "platform/ReferenceDevice.hpp"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace meta {

// What a page needs to know about the printer it is recorded for.
using platform::ReferenceDevice;

class EmfRecorder final : public DeviceContext {
public:
    // Records into memory; frame is the picture frame in 0.01 mm.
    EmfRecorder(const ReferenceDevice& reference, const Rect& frame);
    ~EmfRecorder() override;

    // Records into the file at path; returns null when the file cannot be
    // created (the caller reports "Metafile creation failed"). The file is
    // written when close() succeeds and is left untouched otherwise.
    static std::unique_ptr<EmfRecorder> create(const QString& path, const ReferenceDevice& reference,
                                               const Rect& frame);

    // Ends the recording and writes the file given to create(); false when
    // writing failed or the recorder was already closed.
    bool close();
    // Ends the recording and returns the finished EMF; empty when already
    // closed.
    std::vector<std::uint8_t> finish();
    // True once the page would have grown past the largest page file a
    // reader takes (platform::kMaxPictureFileBytes); from then on it records
    // nothing more, and close() and finish() fail.
    bool tooLarge() const;

    // DeviceContext: see DeviceContext.hpp.
    Handle createPen(std::int32_t style, std::int32_t width, Color color) override;
    Handle createSolidBrush(Color color) override;
    Handle createHatchBrush(std::int32_t hatch, Color color) override;
    Handle createFont(const LogFont& font) override;
    Handle createRectRgn(const Rect& box) override;
    Handle createEllipticRgn(const Rect& box) override;
    Handle createRoundRectRgn(const Rect& box, std::int32_t cornerWidth, std::int32_t cornerHeight) override;
    Handle createPolygonRgn(std::span<const Point> points, std::int32_t fillMode) override;
    Handle createRegion(std::span<const Rect> rects) override;
    Handle selectObject(Handle h) override;
    bool deleteObject(Handle h) override;
    bool selectClipRgn(Handle region) override;
    bool extSelectClipRgn(Handle region, std::int32_t mode) override;
    bool selectClipPath(std::int32_t mode) override;
    std::int32_t setMapMode(std::int32_t mode) override;
    std::int32_t setBkMode(std::int32_t mode) override;
    std::int32_t setROP2(std::int32_t rop) override;
    std::int32_t setPolyFillMode(std::int32_t mode) override;
    Color setTextColor(Color color) override;
    Color setBkColor(Color color) override;
    bool setWorldTransform(const XForm& xform) override;
    std::int32_t saveDC() override;
    bool restoreDC(std::int32_t level) override;
    bool beginPath() override;
    bool endPath() override;
    bool abortPath() override;
    bool closeFigure() override;
    bool fillPath() override;
    bool strokePath() override;
    bool strokeAndFillPath() override;
    bool moveTo(Point p) override;
    bool lineTo(Point p) override;
    bool polyline(std::span<const Point> points) override;
    bool polylineTo(std::span<const Point> points) override;
    bool polyBezier(std::span<const Point> points) override;
    bool polyBezierTo(std::span<const Point> points) override;
    bool arc(const Rect& box, Point start, Point end) override;
    bool polygon(std::span<const Point> points) override;
    bool rectangle(const Rect& box) override;
    bool roundRect(const Rect& box, std::int32_t cornerWidth, std::int32_t cornerHeight) override;
    bool ellipse(const Rect& box) override;
    bool chord(const Rect& box, Point start, Point end) override;
    bool pie(const Rect& box, Point start, Point end) override;
    bool extTextOut(Point origin, std::u16string_view text, std::uint32_t options, const Rect* clip,
                    std::span<const std::int32_t> advances) override;
    std::int32_t drawText(std::u16string_view text, const Rect& box, std::uint32_t format) override;
    bool stretchImage(const Rect& dest, const ImagePixels& image) override;

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace meta
