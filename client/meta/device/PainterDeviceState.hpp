#pragma once

// The QPainter device's state, shared by the files that make up
// PainterDevice:
//
//   PainterDevice.cpp         the painter's state while the device lives, the
//                             objects, modes, save levels and images
//   PainterDeviceTools.cpp    GDI's pens, brushes, hatches and mix modes as
//                             QPainter's
//   PainterDeviceClip.cpp     clip regions and clip paths
//   PainterDeviceShapes.cpp   paths, lines and shapes
//   PainterDeviceText.cpp     text

#include "client/meta/device/DeviceState.hpp"
#include "client/meta/device/GdiObjects.hpp"
#include "client/meta/device/PainterDevice.hpp"

#include <QBrush>
#include <QPainterPath>
#include <QPen>

#include <optional>
#include <vector>

namespace meta {

inline QPointF toQPoint(Point p)
{
    return QPointF(p.x, p.y);
}

struct PainterDevice::State {
    // What saveDC keeps.
    struct Dc {
        Selection selection;
        DcModes modes;
        std::optional<QPainterPath> clip; // in the coordinates the device was made with
        Point position;
    };

    QPainter& painter;
    QTransform base;
    std::optional<QPainterPath> outerClip;
    bool rasterOps = false;
    ObjectTable objects;
    Dc dc;
    std::vector<Dc> saved;
    QPainterPath path;
    PathBracket bracket;
    bool figureOpen = false; // lineTo and the -To calls continue it

    // Keeps the painter's state to give it back when the device ends.
    explicit State(QPainter& p);
    ~State();

    void applyTransform() { painter.setWorldTransform(toQTransform(dc.modes.xform) * base); }
    Qt::FillRule fillRule() const { return dc.modes.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill; }

    // ---- pens and brushes (PainterDeviceTools.cpp) ----
    QColor penColor(Color c) const;
    QPen pen() const;
    QBrush brush() const;
    bool isWhiteSolidBrush() const;
    // Sets the painter up to draw with the selected pen and/or brush in the
    // current mix mode; false when the mix mode draws nothing.
    bool preparePaint(bool withPen, bool withBrush);

    // Draws with the selected pen and/or brush in the current mix mode.
    template <typename Draw> bool paint(bool withPen, bool withBrush, Draw&& draw)
    {
        if (!preparePaint(withPen, withBrush))
            return true;
        draw();
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        return true;
    }

    // ---- clipping (PainterDeviceClip.cpp) ----
    void applyClip();
    QPainterPath everything() const;
    bool combineClip(const QPainterPath& area, std::int32_t mode);

    // ---- paths and shapes (PainterDeviceShapes.cpp) ----
    void continueFigure();
    QRectF closedShapeRect(const Rect& box) const;
    bool closedPath(const QPainterPath& shape);
    bool usePath(bool stroke, bool fill);
    bool arcShape(const Rect& box, Point start, Point end, int closing);
};

} // namespace meta
