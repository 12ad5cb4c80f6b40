// Decorated boxes: a rectangle whose corners can each be rounded, bevelled
// or hollowed, drawn as one closed outline of eight cubic Bezier segments.

#include "client/meta/EnhMeta.hpp"

#include "client/meta/device/Numbers.hpp"

#include <array>

namespace meta {

namespace {

constexpr std::size_t kOutlinePoints = 25;

// A corner segment runs from A, the end of the edge before it, to D, the
// start of the edge after it, round the box corner K. a = A - K and
// d = D - K; I = K + a + d is K moved into the box by the corner's size.
struct Corner {
    Point k;
    Point a;
    Point d;

    // K + fa * a + fd * d, each coordinate rounded.
    Point along(double fa, double fd) const
    {
        return {roundEven(k.x + fa * a.x + fd * d.x), roundEven(k.y + fa * a.y + fd * d.y)};
    }
};

// The outline of box, printer pixels, with the corners of hks and htps hw
// wide and vw high. A corner of a shape other than "0" to "4" keeps the two
// control points that points held.
void buildOutline(std::array<Point, kOutlinePoints>& points, const Rect& box, const QString& hks, const QString& htps,
                  std::int32_t hw, std::int32_t vw)
{
    const auto [L, T, R, B] = box;
    std::int32_t sx[4];
    std::int32_t sy[4];
    for (int k = 0; k < 4; ++k) {
        const bool on = hks.at(k) == u'1';
        sx[k] = on ? hw : 0;
        sy[k] = on ? vw : 0;
    }
    // The two control points of a corner by its shape; a shape other than
    // "0" to "4" leaves the points as they were.
    const auto corner = [&](std::size_t at, QChar shape, Corner c) {
        Point first, second;
        switch (shape.unicode()) {
        case u'0': // full rounding hugging the corner
            first = second = c.along(0, 0);
            break;
        case u'1': // flatter rounding: halfway from each end to the corner
            first = c.along(0.5, 0);
            second = c.along(0, 0.5);
            break;
        case u'2': // straight bevel from A to D
            first = second = c.along(0.5, 0.5);
            break;
        case u'3': // hollow rounding towards the inside
            first = c.along(1, 0.5);
            second = c.along(0.5, 1);
            break;
        case u'4': // deep hollow reaching towards I
            first = second = c.along(1, 1);
            break;
        default:
            return;
        }
        points[at] = first;
        points[at + 1] = second;
    };

    points[0] = {L + sx[0], T};
    points[1] = {L + sx[0], T};
    points[2] = {R - sx[1], T};
    points[3] = {R - sx[1], T};
    corner(4, htps.at(1), {{R, T}, {-sx[1], 0}, {0, sy[1]}});
    points[6] = {R, T + sy[1]};
    points[7] = {R, T + sy[1]};
    points[8] = {R, B - sy[2]};
    points[9] = {R, B - sy[2]};
    corner(10, htps.at(2), {{R, B}, {0, -sy[2]}, {-sx[2], 0}});
    points[12] = {R - sx[2], B};
    points[13] = {R - sx[2], B};
    points[14] = {L + sx[3], B};
    points[15] = {L + sx[3], B};
    corner(16, htps.at(3), {{L, B}, {sx[3], 0}, {0, -sy[3]}});
    points[18] = {L, B - sy[3]};
    points[19] = {L, B - sy[3]};
    points[20] = {L, T + sy[0]};
    points[21] = {L, T + sy[0]};
    corner(22, htps.at(0), {{L, T}, {0, sy[0]}, {sx[0], 0}});
    points[24] = {L + sx[0], T};
}

// The box, page units, that L_DecoBox's gradient covers: corners that stick
// out widen it.
Rect gradientBoxOf(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t hw, std::int32_t vw)
{
    return {hw < 0 ? saturate(std::int64_t(l) + hw) : l, vw < 0 ? saturate(std::int64_t(t) + vw) : t,
            hw < 0 ? saturate(std::int64_t(r) - hw) : r, vw < 0 ? saturate(std::int64_t(b) - vw) : b};
}

} // namespace

void EnhMeta::drawDecoBox(Draw mode, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, const QString& hks,
                          const QString& htps, std::int32_t hw, std::int32_t vw)
{
    record(keywordOf(mode, u"DecoBox"), l, t, r, b, hks, htps, hw, vw);
    if (hks.size() < 4 || htps.size() < 4 || !hasPage())
        return;
    buildOutline(decoOutline_, toDevice(l, t, r, b), hks, htps, toX(hw), toY(vw));
    const std::array<Point, kOutlinePoints>& outline = decoOutline_;
    const auto tracePath = [&] {
        pageDC_->beginPath();
        pageDC_->polyBezier(outline);
        pageDC_->endPath();
    };
    const ShapeStyle style{.gradientBox = gradientBoxOf(l, t, r, b, hw, vw),
                           .clipToOutline =
                               [&] {
                                   tracePath();
                                   return OutlineClip::closedPath(*pageDC_);
                               },
                           .pathFill = true};
    // The pen and brush come from the properties.
    drawShape(mode, {}, 0, style, [&] {
        if (mode == Draw::Line) {
            pageDC_->polyBezier(outline);
            return;
        }
        tracePath();
        if (mode == Draw::Fill)
            pageDC_->fillPath();
        else
            pageDC_->strokeAndFillPath();
        pageDC_->abortPath();
    });
}

void EnhMeta::L_DecoBox(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, const QString& hks,
                        const QString& htps, std::int32_t hw, std::int32_t vw)
{
    drawDecoBox(Draw::Line, l, t, r, b, hks, htps, hw, vw);
}

void EnhMeta::LF_DecoBox(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, const QString& hks,
                         const QString& htps, std::int32_t hw, std::int32_t vw)
{
    drawDecoBox(Draw::LineFill, l, t, r, b, hks, htps, hw, vw);
}

void EnhMeta::F_DecoBox(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, const QString& hks,
                        const QString& htps, std::int32_t hw, std::int32_t vw)
{
    drawDecoBox(Draw::Fill, l, t, r, b, hks, htps, hw, vw);
}

} // namespace meta
