#pragma once

// A DeviceContext that draws nothing and remembers every call, so tests can
// check the geometry and the object bookkeeping of the page object.

#include "client/meta/PageFactory.hpp"
#include "client/meta/device/DeviceContext.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace meta::test {

struct Call {
    std::string name;
    std::vector<std::int64_t> args; // numbers in the order of the parameters
    std::vector<Point> points;      // points, boxes as two corners, radial points
    std::u16string text;
};

// What a FakeDevice saw; it outlives the device, which the page object
// deletes when its page closes.
struct Recorded {
    std::vector<Call> calls;

    // Objects created and not deleted, by handle: "pen", "brush", "font", "region".
    std::map<Handle, std::string> live;
    Handle selectedPen = BLACK_PEN;
    Handle selectedBrush = WHITE_BRUSH;
    Handle selectedFont = SYSTEM_FONT;
    Handle clip = 0;
    std::int32_t rop2 = R2_COPYPEN;

    // Calls named `name`, in order.
    std::vector<Call> named(const std::string& name) const;
    // Names of all calls, in order.
    std::vector<std::string> names() const;

    // Font descriptions by handle, kept after deletion.
    std::map<Handle, LogFont> fonts;
};

class FakeDevice final : public DeviceContext {
public:
    explicit FakeDevice(std::shared_ptr<Recorded> recorded)
        : r(std::move(recorded))
    {
    }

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
    Handle make(const std::string& kind, Call call);
    bool log(Call call);

    std::shared_ptr<Recorded> r;
    Handle next_ = 1;
};

// Hands out FakeDevices and keeps them after their page is closed.
class FakePages final : public PageFactory {
public:
    struct Page {
        QString path;
        ReferenceDevice reference;
        Rect frame;
        std::shared_ptr<Recorded> recorded;
        DeviceContext* device = nullptr; // null once closed
    };
    std::vector<Page> pages;
    bool failCreate = false;
    bool failClose = false;

    std::unique_ptr<DeviceContext> createPage(const QString& path, const ReferenceDevice& reference,
                                              const Rect& frame) override;
    bool closePage(DeviceContext& page) override;

    // What the last page opened recorded.
    Recorded& last() { return *pages.back().recorded; }
};

// Lends a factory that the test owns to a page object, which owns its
// factory, so the pages can still be inspected after the object is gone.
class PagesProxy final : public PageFactory {
public:
    explicit PagesProxy(PageFactory& target)
        : target_(target)
    {
    }
    std::unique_ptr<DeviceContext> createPage(const QString& path, const ReferenceDevice& reference,
                                              const Rect& frame) override
    {
        return target_.createPage(path, reference, frame);
    }
    bool closePage(DeviceContext& page) override { return target_.closePage(page); }

private:
    PageFactory& target_;
};

} // namespace meta::test
