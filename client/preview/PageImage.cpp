#include "client/preview/PageImage.hpp"

#include "client/meta/PagePicture.hpp"

#include <QPainter>

namespace preview {

PageImage::PageImage(QWidget* parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PageImage::~PageImage() = default;

void PageImage::setPicture(std::shared_ptr<const meta::PagePicture> picture)
{
    picture_ = std::move(picture);
    cacheValid_ = false;
    update();
}

QImage PageImage::rendered()
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(contentsRect().size()) * ratio).toSize();
    if (cacheValid_ && cache_.size() == pixels)
        return cache_;
    // The buffer is kept from page to page: a new one of a few megabytes
    // costs more than drawing the page into it.
    if (cache_.size() != pixels)
        cache_ = QImage(pixels, QImage::Format_RGB32);
    cache_.fill(Qt::white);
    if (picture_ && !cache_.isNull()) {
        QPainter painter(&cache_);
        picture_->render(painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    }
    cache_.setDevicePixelRatio(ratio);
    cacheValid_ = true;
    return cache_;
}

void PageImage::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.drawImage(contentsRect().topLeft(), rendered());
}

} // namespace preview
