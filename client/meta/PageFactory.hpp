#pragma once

#include "client/meta/device/DeviceContext.hpp"
#include "client/meta/device/EmfRecorder.hpp"

#include <QString>

#include <memory>

namespace meta {

// Makes and finishes the device that one page is drawn into.
class PageFactory {
public:
    virtual ~PageFactory() = default;
    // The device for a new page file at path; null when the file cannot be
    // made. frame is in hundredths of a millimetre.
    virtual std::unique_ptr<DeviceContext> createPage(const QString& path, const ReferenceDevice& reference,
                                                      const Rect& frame) = 0;
    // Completes the page file of a device made by createPage; false when the
    // file could not be completed.
    virtual bool closePage(DeviceContext& page) = 0;
};

// Pages as EMF files written by EmfRecorder.
std::unique_ptr<PageFactory> makeEmfPageFactory();

} // namespace meta
