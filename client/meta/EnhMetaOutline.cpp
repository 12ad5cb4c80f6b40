// Filled outlines: a path of lines and Bezier curves in a box of 1024 units,
// laid on a square of the page and filled in one colour.

#include "client/meta/EnhMeta.hpp"

#include "client/meta/Logging.hpp"
#include "client/meta/device/Numbers.hpp"

#include <QPointF>

#include <array>
#include <optional>
#include <vector>

namespace meta {

namespace {

constexpr double kOutlineBox = 1024.0;

struct OutlineStep {
    enum Kind { Move, Line, Quadratic, Cubic, Close } kind;
    std::array<QPointF, 3> points{};
};

// The numbers each command takes.
std::optional<int> numbersOf(QStringView command)
{
    if (command == u"M" || command == u"L")
        return 2;
    if (command == u"Q")
        return 4;
    if (command == u"C")
        return 6;
    if (command == u"Z")
        return 0;
    return std::nullopt;
}

OutlineStep::Kind kindOf(QStringView command)
{
    switch (command.front().unicode()) {
    case u'M':
        return OutlineStep::Move;
    case u'L':
        return OutlineStep::Line;
    case u'Q':
        return OutlineStep::Quadratic;
    case u'C':
        return OutlineStep::Cubic;
    default:
        return OutlineStep::Close;
    }
}

// The steps of an outline; none when it does not read: an unknown command,
// a number missing or not whole, a figure not begun with M or not closed
// with Z, or no figure at all.
std::optional<std::vector<OutlineStep>> readOutline(QStringView text)
{
    const QList<QStringView> tokens = text.split(u' ', Qt::SkipEmptyParts);
    std::vector<OutlineStep> steps;
    bool inFigure = false;
    for (qsizetype at = 0; at < tokens.size();) {
        const QStringView command = tokens[at++];
        const std::optional<int> count = numbersOf(command);
        if (!count || at + *count > tokens.size())
            return std::nullopt;
        OutlineStep step{kindOf(command)};
        if ((step.kind == OutlineStep::Move) == inFigure)
            return std::nullopt;
        for (int i = 0; i < *count; ++i) {
            bool ok = false;
            const int value = tokens[at++].toInt(&ok);
            if (!ok)
                return std::nullopt;
            QPointF& point = step.points[std::size_t(i / 2)];
            (i % 2 ? point.ry() : point.rx()) = value;
        }
        inFigure = step.kind != OutlineStep::Close;
        steps.push_back(step);
    }
    if (inFigure || steps.empty())
        return std::nullopt;
    return steps;
}

Point rounded(QPointF p)
{
    return {roundEven(p.x()), roundEven(p.y())};
}

} // namespace

void EnhMeta::F_Outline(std::int32_t x, std::int32_t y, std::int32_t size, const QString& outline, std::int32_t colour)
{
    record(u"FOutline", x, y, size, outline, colour);
    if (!hasPage())
        return;
    const std::optional<std::vector<OutlineStep>> steps = readOutline(outline);
    if (!steps) {
        qCDebug(lcMeta) << "outline does not read; nothing drawn:" << outline.left(80);
        return;
    }
    // Points are placed in printer pixels before rounding, so that curves
    // raised from quadratic ones keep their shape.
    const double scale = size / kOutlineBox;
    const auto place = [&](QPointF p) { return QPointF(deviceX(x + p.x() * scale), deviceY(y + p.y() * scale)); };

    const SelectedObject brush(*pageDC_, pageDC_->createSolidBrush(Color(colour)));
    pageDC_->beginPath();
    // Curves that follow one another go out as one run.
    std::vector<Point> curves;
    const auto endCurves = [&] {
        if (!curves.empty())
            pageDC_->polyBezierTo(curves);
        curves.clear();
    };
    QPointF current;
    for (const OutlineStep& step : *steps) {
        if (step.kind != OutlineStep::Quadratic && step.kind != OutlineStep::Cubic)
            endCurves();
        switch (step.kind) {
        case OutlineStep::Move:
            current = place(step.points[0]);
            pageDC_->moveTo(rounded(current));
            break;
        case OutlineStep::Line:
            current = place(step.points[0]);
            pageDC_->lineTo(rounded(current));
            break;
        case OutlineStep::Quadratic: {
            // The cubic with control points two thirds of the way from each
            // end to the quadratic's control point is the same curve.
            const QPointF control = place(step.points[0]);
            const QPointF end = place(step.points[1]);
            curves.push_back(rounded(current + (control - current) * 2.0 / 3.0));
            curves.push_back(rounded(end + (control - end) * 2.0 / 3.0));
            curves.push_back(rounded(end));
            current = end;
            break;
        }
        case OutlineStep::Cubic:
            for (const QPointF& p : step.points)
                curves.push_back(rounded(place(p)));
            current = place(step.points[2]);
            break;
        case OutlineStep::Close:
            pageDC_->closeFigure();
            break;
        }
    }
    pageDC_->endPath();
    pageDC_->fillPath();
    pageDC_->abortPath();
}

} // namespace meta
