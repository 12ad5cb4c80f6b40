/*
 * Lays out and draws the squares of stroke-order rows. strokeRows places a character's squares
 * (the whole character, then one per stroke) into rows of cols squares and pads the last row with
 * empty ones. strokeSheetRows looks each worksheet row's first character up in the stroke table
 * and expands it into those rows. drawStrokeSquare turns each shown stroke into outline text with
 * strokeOutline and records it through the EnhMeta's F_Outline.
 */
#include "client/sheet/StrokeRows.hpp"

#include "client/meta/EnhMeta.hpp"

#include <algorithm>

namespace sheet {

namespace {

constexpr std::int32_t kBlack = 0;
// The strokes keep a twentieth of the square free on each side, so that
// they do not run into its border.
constexpr double kInset = 0.05;

} // namespace

std::vector<std::vector<StrokeSquare>> strokeRows(int strokeCount, int cols)
{
    // A cols below 1 becomes 1, so the loop below always advances and every row has at least one
    // square.
    cols = std::max(cols, 1);
    std::vector<StrokeSquare> squares{StrokeSquare::whole()};
    for (int stroke = 1; stroke <= strokeCount; ++stroke)
        squares.push_back(StrokeSquare::upTo(stroke));
    std::vector<std::vector<StrokeSquare>> rows;
    // Each pass fills one row. For 7 strokes and cols 5 there are 8 squares: the first row takes
    // 5, the second takes 3 and gets 2 empty squares.
    for (std::size_t from = 0; from < squares.size(); from += std::size_t(cols)) {
        std::vector<StrokeSquare> row(std::size_t(cols), StrokeSquare::empty());
        const std::size_t count = std::min(squares.size() - from, std::size_t(cols));
        std::copy_n(squares.begin() + std::ptrdiff_t(from), count, row.begin());
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<StrokeSheetRow> strokeSheetRows(const QList<WorksheetRow>& characters, int cols,
                                            const strokes::StrokeTable& table)
{
    std::vector<StrokeSheetRow> rows;
    for (const WorksheetRow& row : characters) {
        if (row.isEmpty())
            continue;
        const WorksheetCell& cell = row.front();
        const QList<uint> codes = cell.character.toUcs4();
        std::optional<std::vector<strokes::Stroke>> found;
        // Only a single code point is looked up; a surrogate pair counts as one here because
        // toUcs4 joins it.
        if (codes.size() == 1)
            found = table.strokesOf(char32_t(codes.front()));
        if (!found || found->empty()) {
            // A character with no strokes gets one row with null strokes and no squares, which the
            // drawing side reads as its copybook row.
            rows.push_back({cell, nullptr, {}, true});
            continue;
        }
        // The strokes are moved into one shared list, so all of a character's rows point at the
        // same strokes without copying them.
        const auto shared = std::make_shared<const std::vector<strokes::Stroke>>(std::move(*found));
        bool first = true;
        for (std::vector<StrokeSquare>& squares : strokeRows(int(shared->size()), cols)) {
            rows.push_back({cell, shared, std::move(squares), first});
            first = false;
        }
    }
    return rows;
}

QString strokeOutline(const strokes::Stroke& stroke)
{
    QString text;
    const auto add = [&text](strokes::OutlinePoint p) {
        text += u' ';
        text += QString::number(p.x);
        text += u' ';
        // The stroke table's y grows upward, so subtracting from kBoxTop turns it into the y-down
        // box of the outline text.
        text += QString::number(strokes::kBoxTop - p.y);
    };
    text += u'M';
    add(stroke.start);
    for (const strokes::Segment& segment : stroke.segments) {
        text += u' ';
        // One point makes a line, two a quadratic curve, and any other count a cubic one.
        text += segment.pointCount == 1 ? u'L' : segment.pointCount == 2 ? u'Q' : u'C';
        for (int i = 0; i < segment.pointCount; ++i)
            add(segment.points[std::size_t(i)]);
    }
    text += QStringLiteral(" Z");
    return text;
}

void drawStrokeSquare(meta::EnhMeta& m, const std::vector<strokes::Stroke>& strokes, StrokeSquare square,
                      std::int32_t left, std::int32_t top, std::int32_t side, std::int32_t grey)
{
    if (square.isEmpty())
        return;
    // For a side of 107 units the inset is 5 and the strokes fill a box of 97.
    const auto inset = std::int32_t(side * kInset);
    const std::int32_t size = side - 2 * inset;
    const std::size_t shown =
        square.strokes == 0 ? strokes.size() : std::min(std::size_t(square.strokes), strokes.size());
    for (std::size_t i = 0; i < shown; ++i) {
        // With square.strokes 3, strokes 0 and 1 are grey and stroke 2 is black; a whole square
        // draws every stroke in black.
        const bool black = square.strokes == 0 || i + 1 == shown;
        m.F_Outline(left + inset, top + inset, size, strokeOutline(strokes[i]), black ? kBlack : grey);
    }
}

} // namespace sheet
