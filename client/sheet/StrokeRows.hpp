#pragma once
// Stroke-order rows: a character built up stroke by stroke. The first
// square shows the whole character in black; then one square for each
// stroke, the strokes before it in grey and the new one in black. A
// character with more strokes than a row has squares goes on in the next
// row; the rest of the last row stays empty for writing. A character the
// stroke table lacks gets its copybook row instead.

#include "client/sheet/Worksheet.hpp"
#include "client/strokes/StrokeTable.hpp"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace meta {
class EnhMeta;
}

namespace sheet {

/// What one square of a stroke-order row shows: the whole character
/// (strokes 0), strokes 1 to `strokes` with the last one new, or nothing
/// (strokes -1).
struct StrokeSquare {
    int strokes = -1;

    static StrokeSquare whole() { return {0}; }
    static StrokeSquare upTo(int stroke) { return {stroke}; }
    static StrokeSquare empty() { return {-1}; }
    bool isEmpty() const { return strokes < 0; }
    friend bool operator==(const StrokeSquare&, const StrokeSquare&) = default;
};

/// The rows of cols squares (at least one) a character of strokeCount
/// strokes takes: the whole character, then stroke 1, 2, ... strokeCount,
/// running on into further rows, then empty squares to the end of the last.
std::vector<std::vector<StrokeSquare>> strokeRows(int strokeCount, int cols);

/// One row of a stroke-order sheet on the page.
struct StrokeSheetRow {
    WorksheetCell cell;
    /// The character's strokes; null for a character the table lacks, whose
    /// row is its copybook row.
    std::shared_ptr<const std::vector<strokes::Stroke>> strokes;
    /// What each square shows; empty for a copybook row.
    std::vector<StrokeSquare> squares;
    /// The character's first row, which has its pinyin.
    bool first = true;
};

/// The rows of a stroke-order sheet of cols squares a row for the
/// characters of a copybook's rows (worksheetRows), their strokes from table.
std::vector<StrokeSheetRow> strokeSheetRows(const QList<WorksheetRow>& characters, int cols,
                                            const strokes::StrokeTable& table);

/// A stroke as the page object's outline text, in the square's box with y
/// down: "M x y Q cx cy x y ... Z".
QString strokeOutline(const strokes::Stroke& stroke);

/// Draws what square shows of a character's strokes into the square of side
/// `side` whose top-left corner is (left, top), page units: the new stroke
/// and a whole character in black, the strokes before the new one in grey.
void drawStrokeSquare(meta::EnhMeta& m, const std::vector<strokes::Stroke>& strokes, StrokeSquare square,
                      std::int32_t left, std::int32_t top, std::int32_t side, std::int32_t grey);

} // namespace sheet
