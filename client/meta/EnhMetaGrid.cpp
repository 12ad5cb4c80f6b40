// Ruled grids and tables of the page object.

#include "client/meta/EnhMeta.hpp"

#include "client/meta/Logging.hpp"
#include "client/meta/device/Numbers.hpp"

#include <algorithm>
#include <array>
#include <optional>

namespace meta {

namespace {

// Rules are counted in 16 bits: more rows or columns than this cannot be
// drawn, and the call draws nothing rather than part of a table.
constexpr std::int32_t kMostRules = 32767;
constexpr std::int32_t kFewestRules = -32768;

// The header shading of tables.
constexpr Color kHeaderGrey = rgb(220, 220, 220);

} // namespace

void EnhMeta::drawRule(Point from, Point to)
{
    pageDC_->polyline(std::array{from, to});
}

void EnhMeta::L_Grid(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t cl, std::int32_t rw,
                     std::int32_t pwidth, std::int32_t pcol, std::int32_t psty)
{
    record(u"LGrid", x, y, w, h, cl, rw, pwidth, pcol, psty);
    if (!hasPage())
        return;
    if (cl > kMostRules || rw > kMostRules) {
        qCDebug(lcMeta) << "L_Grid with" << cl << "columns and" << rw << "rows draws nothing";
        return;
    }
    // The grid fills nothing: only a gradient lies under its rules.
    if (gradientFill_)
        paintGradient({x, y, saturate(std::int64_t(x) + w), saturate(std::int64_t(y) + h)});
    const SelectedObject rulePen = selectPen({pwidth, pcol, psty});
    const std::int32_t X = toX(x);
    const std::int32_t Y = toY(y);
    const std::int32_t columns = std::max(cl, 1);
    const std::int32_t rows = std::max(rw, 1);
    // Whole pixels per cell, so the grid can fall short of w and h.
    const std::int32_t cellWidth = toX(w) / columns;
    const std::int32_t cellHeight = toY(h) / rows;
    const std::int32_t right = X + columns * cellWidth;
    const std::int32_t bottom = Y + rows * cellHeight;
    for (std::int32_t i = 0; i <= rows; ++i)
        drawRule({X, Y + i * cellHeight}, {right, Y + i * cellHeight});
    for (std::int32_t i = 0; i <= columns; ++i)
        drawRule({X + i * cellWidth, Y}, {X + i * cellWidth, bottom});
}

void EnhMeta::Table(std::int32_t x, std::int32_t y, std::int32_t celw, std::int32_t celh, std::int32_t cl,
                    std::int32_t rw, std::int32_t tstyle, std::int32_t pwidth, std::int32_t pcol, std::int32_t psty)
{
    record(u"Table", x, y, celw, celh, cl, rw, tstyle, pwidth, pcol, psty);
    if (!hasPage())
        return;
    if (cl > kMostRules || rw > kMostRules || cl < kFewestRules || rw < kFewestRules) {
        qCDebug(lcMeta) << "Table with" << cl << "columns and" << rw << "rows draws nothing";
        return;
    }
    // Declared first so that it goes after the pen.
    std::optional<SelectedObject> headerBrush;
    const SelectedObject rulePen = selectPen({pwidth, pcol, psty});
    // Layers from the bottom: the gradient or the fill, the header shading,
    // the rules.
    if (gradientFill_)
        paintGradient({x, y, saturate(x + std::int64_t(celw) * cl), saturate(y + std::int64_t(celh) * rw)});
    const std::int32_t X = toX(x);
    const std::int32_t Y = toY(y);
    const std::int32_t cellWidth = toX(celw);
    const std::int32_t cellHeight = toY(celh);
    const std::int32_t right = clampCoordinate(X + std::int64_t(cellWidth) * cl);
    const std::int32_t bottom = clampCoordinate(Y + std::int64_t(cellHeight) * rw);
    if (!gradientFill_) {
        const SelectedObject fill = selectBrush(fillColor_);
        pageDC_->rectangle({X, Y, right, bottom});
    }
    if (tstyle != 0) {
        // Any other style keeps the grey brush selected and shades nothing.
        headerBrush.emplace(selectBrush(std::int32_t(kHeaderGrey)));
        if (tstyle == 1 || tstyle == 3)
            pageDC_->rectangle({X, Y, right, Y + cellHeight});
        if (tstyle == 2 || tstyle == 3)
            pageDC_->rectangle({X, Y, X + cellWidth, bottom});
    }
    for (std::int32_t i = 0; i <= rw; ++i) {
        const std::int32_t at = clampCoordinate(Y + std::int64_t(i) * cellHeight);
        drawRule({X, at}, {right, at});
    }
    for (std::int32_t i = 0; i <= cl; ++i) {
        const std::int32_t at = clampCoordinate(X + std::int64_t(i) * cellWidth);
        drawRule({at, Y}, {at, bottom});
    }
}

} // namespace meta
