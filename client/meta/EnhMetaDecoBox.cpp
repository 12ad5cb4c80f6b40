// Decorated boxes: a rectangle whose corners can each be rounded, bevelled
// or hollowed, drawn as one closed outline of eight cubic Bezier segments.

#include "client/meta/EnhMeta.hpp"

#include "client/meta/Numbers.hpp"

#include <span>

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
        return { roundEven(k.x + fa * a.x + fd * d.x), roundEven(k.y + fa * a.y + fd * d.y) };
    }
};

} // namespace

void EnhMeta::buildDecoOutline(
    const Rect& box, const QString& hks, const QString& htps, std::int32_t hw, std::int32_t vw)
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
        pts_[at] = first;
        pts_[at + 1] = second;
    };

    pts_[0] = { L + sx[0], T };
    pts_[1] = { L + sx[0], T };
    pts_[2] = { R - sx[1], T };
    pts_[3] = { R - sx[1], T };
    corner(4, htps.at(1), { { R, T }, { -sx[1], 0 }, { 0, sy[1] } });
    pts_[6] = { R, T + sy[1] };
    pts_[7] = { R, T + sy[1] };
    pts_[8] = { R, B - sy[2] };
    pts_[9] = { R, B - sy[2] };
    corner(10, htps.at(2), { { R, B }, { 0, -sy[2] }, { -sx[2], 0 } });
    pts_[12] = { R - sx[2], B };
    pts_[13] = { R - sx[2], B };
    pts_[14] = { L + sx[3], B };
    pts_[15] = { L + sx[3], B };
    corner(16, htps.at(3), { { L, B }, { sx[3], 0 }, { 0, -sy[3] } });
    pts_[18] = { L, B - sy[3] };
    pts_[19] = { L, B - sy[3] };
    pts_[20] = { L, T + sy[0] };
    pts_[21] = { L, T + sy[0] };
    corner(22, htps.at(0), { { L, T }, { 0, sy[0] }, { sx[0], 0 } });
    pts_[24] = { L + sx[0], T };
}

void EnhMeta::drawDecoBox(Draw mode, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b,
    const QString& hks, const QString& htps, std::int32_t hw, std::int32_t vw)
{
    QString keyword = mode == Draw::Line ? QStringLiteral("L") : mode == Draw::Fill ? QStringLiteral("F")
                                                                                      : QStringLiteral("LF");
    keyword += u"DecoBox";
    record(keyword, l, t, r, b, hks, htps, hw, vw);
    if (hks.size() < 4 || htps.size() < 4 || !hasPage())
        return;
    const Rect box = toDevice(l, t, r, b);
    if (mode != Draw::Fill)
        MakePen(0, 0, 0);
    if (mode != Draw::Line)
        MakeBrush(0);
    buildDecoOutline(box, hks, htps, toX(hw), toY(vw));
    const std::span<const Point> outline(pts_.data(), kOutlinePoints);
    if (mode == Draw::Line) {
        if (gradientFill_) {
            pageDC_->beginPath();
            pageDC_->polyBezier(outline);
            pageDC_->endPath();
            pageDC_->selectClipPath(RGN_COPY);
            const Point start = pts_[0];
            PaintGradient(gradBox_.left, gradBox_.top, gradBox_.right, gradBox_.bottom, beginColor_, endColor_,
                gradientType_);
            pageDC_->selectClipRgn(0);
            pageDC_->abortPath();
            pts_[0] = start;
            pts_[1] = start;
        }
        pageDC_->polyBezier(outline);
        RestorePen();
        return;
    }
    pageDC_->beginPath();
    pageDC_->polyBezier(outline);
    pageDC_->endPath();
    if (mode == Draw::Fill)
        pageDC_->fillPath();
    else
        pageDC_->strokeAndFillPath();
    pageDC_->abortPath();
    if (mode == Draw::LineFill)
        RestorePen();
    RestoreBrush();
}

void EnhMeta::L_DecoBox(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, const QString& hks,
    const QString& htps, std::int32_t hw, std::int32_t vw)
{
    // Corners that stick out widen the box the gradient covers.
    gradBox_ = { hw < 0 ? saturate(std::int64_t(l) + hw) : l, vw < 0 ? saturate(std::int64_t(t) + vw) : t,
        hw < 0 ? saturate(std::int64_t(r) - hw) : r, vw < 0 ? saturate(std::int64_t(b) - vw) : b };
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
