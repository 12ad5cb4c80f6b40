/*
 * Shows a page picture scaled to fill the frame's contents area on white. The picture is drawn
 * once into an image at the screen's pixel ratio and kept. Each paint reuses that image until the
 * area's pixel size changes or setPicture drops it.
 */
#include "PageImage.hpp"

#include <client/meta/PagePicture.hpp>

#include <QPainter>

namespace report {

PageImage::PageImage(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PageImage::~PageImage() = default;

void PageImage::setPicture(std::shared_ptr<const meta::PagePicture> picture)
{
    picture_ = std::move(picture);
    // Emptying the cache makes the next paint redraw the new picture, even when the size is
    // unchanged.
    cache_ = QImage();
    update();
}

QImage PageImage::rendered()
{
    const qreal ratio = devicePixelRatioF();
    // For example, a 400 by 300 contents area at ratio 1.5 gives a 600 by 450 image.
    const QSize pixels = (QSizeF(contentsRect().size()) * ratio).toSize();
    if (cache_.size() == pixels && !cache_.isNull())
        return cache_;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    if (picture_ && !image.isNull()) {
        QPainter painter(&image);
        picture_->render(painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    }
    image.setDevicePixelRatio(ratio);
    cache_ = image;
    return cache_;
}

void PageImage::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.drawImage(contentsRect().topLeft(), rendered());
}

}  // namespace report
