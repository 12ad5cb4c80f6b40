#pragma once

// Scoped selections for one drawing call of the page object. A pen, brush
// or font made for the call is selected when its guard is made; when the
// guard goes, the object it replaced is selected again and the call's own
// is deleted. Every object of a drawing call lives in such a guard, so none
// outlives the call and the page's own pen, brush, font, clip and mix are
// in place between calls.

#include "client/meta/device/DeviceContext.hpp"

#include <optional>
#include <utility>

namespace meta {

class SelectedObject {
public:
    SelectedObject(DeviceContext& dc, Handle object)
        : dc_(&dc)
        , object_(object)
        , previous_(dc.selectObject(object))
    {
    }
    SelectedObject(SelectedObject&& other) noexcept
        : dc_(std::exchange(other.dc_, nullptr))
        , object_(other.object_)
        , previous_(other.previous_)
    {
    }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;
    SelectedObject& operator=(SelectedObject&&) = delete;
    ~SelectedObject()
    {
        if (!dc_)
            return;
        dc_->selectObject(previous_);
        dc_->deleteObject(object_);
    }

private:
    DeviceContext* dc_;
    Handle object_;
    Handle previous_;
};

// Outlines drawn while a MaskMix lives show as the page AND the pen colour
// and leave what lies inside them as it was.
class MaskMix {
public:
    explicit MaskMix(DeviceContext& dc)
        : dc_(dc)
        , previous_(dc.setROP2(R2_MASKPEN))
    {
    }
    MaskMix(const MaskMix&) = delete;
    MaskMix& operator=(const MaskMix&) = delete;
    ~MaskMix() { dc_.setROP2(previous_); }

private:
    DeviceContext& dc_;
    std::int32_t previous_;
};

// The clip of a gradient painted inside an outline, selected while this
// lives: a region made from the outline, deleted afterwards, or the path the
// outline has just closed, discarded afterwards.
class OutlineClip {
public:
    static OutlineClip region(DeviceContext& dc, Handle region)
    {
        dc.selectClipRgn(region);
        return OutlineClip(dc, region);
    }
    static OutlineClip closedPath(DeviceContext& dc)
    {
        dc.selectClipPath(RGN_COPY);
        return OutlineClip(dc, std::nullopt);
    }
    OutlineClip(OutlineClip&& other) noexcept
        : dc_(std::exchange(other.dc_, nullptr))
        , region_(other.region_)
    {
    }
    OutlineClip(const OutlineClip&) = delete;
    OutlineClip& operator=(const OutlineClip&) = delete;
    OutlineClip& operator=(OutlineClip&&) = delete;
    ~OutlineClip()
    {
        if (!dc_)
            return;
        dc_->selectClipRgn(0);
        if (region_)
            dc_->deleteObject(*region_);
        else
            dc_->abortPath();
    }

private:
    OutlineClip(DeviceContext& dc, std::optional<Handle> region)
        : dc_(&dc)
        , region_(region)
    {
    }

    DeviceContext* dc_;
    std::optional<Handle> region_;
};

} // namespace meta
