#pragma once
// The practice-sheet layout: every row of a page is a four-line pinyin staff
// above a row of character squares split by dotted centre lines, and a pane's
// text is set into them, a line a row.
//
// All positions are page units (tenths of a millimetre). For a font of p
// points the staff lines lie a = 1.7 p apart and a square is 6b wide and high
// with b = a; a row is R = 3a + 6b high. On A4 the grid starts at (25, 50)
// and has Int(1975 / 6b) squares a row and Int(2410 / R) rows a page: 18
// squares of 10.71 mm and 15 rows for 10.5 points.
//
// The worksheet styles (Worksheet.hpp) use the same rows: dictation, trace
// and copybook sheets of a text converted into pinyin above its characters,
// 田字格, 米字格 or 方格 squares, a header of a title and 姓名, 班级, 日期
// above the rows and 第 n 页 / 共 m 页 below them, on A4 or Letter paper.

#include "client/sheet/Worksheet.hpp"
#include "platform/Fonts.hpp"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace meta {
class EnhMeta;
}

namespace sheet {

/// The grid colour the window starts with (COLORREF: red 223, green 255, blue 255).
inline constexpr std::int32_t kDefaultGridLineColor = 0xFFFFDF;

/// Which pane a sheet is made of, and how the lines of the output pane lie.
enum class SheetContent {
    InputPane,             ///< a line a row, its characters in the squares; the staffs stay empty
    PinyinOnly,            ///< output "只显示拼音": a line a row, its tab-ended syllables on the staff
    PinyinAboveCharacters, ///< output "上拼音下汉字": lines in pairs, syllables above their characters
};

struct SheetSource {
    SheetContent content = SheetContent::InputPane;
    QString text; ///< lines separated by CR LF
    double fontPoints = 10.5;
    QString fontName = QString::fromUtf16(platform::kSongFace);
    bool printGrid = true;
    std::int32_t gridLineColor = kDefaultGridLineColor;
    /// The kind of sheet; the default is the sheet of the pane as it stands.
    WorksheetOptions worksheet;
};

struct SheetGeometry {
    /// The rows and squares that fit the paper of worksheet, below its
    /// header and above its footer when it has them.
    explicit SheetGeometry(double fontPoints, const WorksheetOptions& worksheet = {});

    double p = 0;          ///< font size, points
    double a = 0;          ///< staff line spacing
    double b = 0;          ///< a sixth of a square's side
    double rowHeight = 0;  ///< R = 3a + 6b
    std::int16_t cols = 0; ///< squares in a row
    std::int32_t rows = 0; ///< rows on a page (0 when not one fits)

    double left = 0;             ///< the left edge of the usable area and the grid
    double top = 0;              ///< the top of the usable area, where a header starts
    double width = 0;            ///< the usable area's width
    double height = 0;           ///< the usable area's height
    double titleHeight = 0;      ///< the header's title line; 0 without one
    double headerHeight = 0;     ///< the whole header, title included; 0 without one
    double footerHeight = 0;     ///< 0 without a footer
    double gridTop = 0;          ///< the top of the first row: top + headerHeight
    std::int32_t frameWidth = 0; ///< the page frame, hundredths of a millimetre
    std::int32_t frameHeight = 0;
};

/// How many characters fit on a line of the practice sheet for a font of
/// pointSize points, the count the window offers for its lines: the integer
/// part of 2000 / size / 1.7 / 6, but at least 1. 10.5 gives 18, 12 gives 16,
/// 16 gives 12, 72 gives 2, 300 gives 1.
int charactersPerLine(double pointSize);

/// The text split at every CR LF; an empty text has no lines.
QStringList sheetLines(const QString& text);

/// The rows the lines need: one a line, or one a pair of lines (the last
/// single line a row of its own) for pinyin above characters.
std::int64_t sheetRowCount(SheetContent content, std::int64_t lineCount);

/// Pages made for rowCount rows: enough for all rows at geometry.rows a
/// page, and at least one (also when no row fits a page).
std::int32_t sheetPageCount(const SheetGeometry& geometry, std::int64_t rowCount);

/// Lets a run show that it is busy and keep its window painted.
struct SheetProgress {
    std::function<void(bool)> showBusy; ///< true before the first page, false after the last
    std::function<void()> yield;        ///< at the start and at the end of every page
};

/// Writes the sheet into folder: recording into test9.epr, then for every page
/// i the page file t<i>.emf, drawn and closed; the first page's CloseMeta ends
/// the recording. A page file that cannot be made is left out (m shows its
/// message) and the run goes on. Returns the page count.
///
/// For the styles other than seed, source.text is pinyin above the
/// characters (worksheetText) and source.content is not read.
std::int32_t writeSheet(meta::EnhMeta& m, const SheetSource& source, const QString& folder,
                        const SheetProgress& progress = {});

} // namespace sheet
