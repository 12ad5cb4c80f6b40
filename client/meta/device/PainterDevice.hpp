#pragma once

// Rendering device: draws the DeviceContext operations with QPainter the way
// GDI draws them on a raster device.
//
// - Pens: widths in logical units; 0 and 1 both give the thinnest line (one
//   device pixel, whatever the scale). Dashed and dotted styles use GDI's
//   cosmetic patterns in device pixels; their gaps stay unpainted in
//   TRANSPARENT background mode and take the background colour in OPAQUE.
//   A styled pen wider than one unit draws solid, as CreatePen makes it.
// - Hatch brushes: GDI's 8 x 8 device-pixel patterns anchored at the device
//   origin, gaps handled like the pen's.
// - Mix modes: every SetROP2 mode maps to QPainter's raster operations on
//   raster targets (R2_MASKPEN is destination AND pen). Where the target has
//   no raster operations (PDF, printers) the modes draw as R2_COPYPEN, except
//   that R2_MASKPEN leaves a white fill out, since ANDing white changes
//   nothing.
// - Shapes exclude their right and bottom edges, fills use the polygon fill
//   mode, clip regions and paths behave as in GDI, text is placed by its
//   top-left corner and turned by the font's escapement.
//
// The painter's transform when the device is made maps logical units to the
// painter's device; world transforms set later are applied on top of it. The
// painter's state is restored when the device is destroyed.

#include "client/meta/device/DeviceContext.hpp"

#include <QPainter>

#include <memory>

namespace meta {

class PainterDevice final : public DeviceContext {
public:
    explicit PainterDevice(QPainter& painter);
    ~PainterDevice() override;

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
