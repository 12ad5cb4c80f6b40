#pragma once

#include <QRectF>
#include <QSize>

class QPainter;

namespace platform {

// Something with a physical size that can paint itself into a rectangle:
// a page file, a bitmap. The printer paints pictures in their own size.
class Picture {
public:
    virtual ~Picture() = default;

    // Width and height in hundredths of a millimetre.
    virtual QSize sizeHimetric() const = 0;

    // Paints the whole picture scaled into `target` (painter coordinates).
    virtual void render(QPainter& painter, const QRectF& target) const = 0;
};

} // namespace platform
