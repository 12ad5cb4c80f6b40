#pragma once

#include "client/meta/PageFactory.hpp"
#include "client/meta/device/PainterDevice.hpp"

#include <QImage>
#include <QPainter>

#include <memory>

namespace meta::test {

// Pages painted straight onto a white image, one pixel a printer pixel.
class ImagePages final : public PageFactory {
public:
    explicit ImagePages(int width = 480, int height = 240)
        : width_(width)
        , height_(height)
    {
    }

    std::unique_ptr<DeviceContext> createPage(const QString&, const ReferenceDevice&, const Rect&) override
    {
        image_ = QImage(width_, height_, QImage::Format_RGB32);
        image_.fill(Qt::white);
        painter_ = std::make_unique<QPainter>(&image_);
        return std::make_unique<PainterDevice>(*painter_);
    }
    bool closePage(DeviceContext&) override { return true; }

    // The picture of the last page; call after its CloseMeta.
    QImage picture()
    {
        painter_.reset();
        return image_;
    }

private:
    int width_;
    int height_;
    QImage image_;
    std::unique_ptr<QPainter> painter_;
};

} // namespace meta::test
