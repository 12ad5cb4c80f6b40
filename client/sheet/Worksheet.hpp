#pragma once
// What kind of practice sheet to make, beyond the pane's text and font: the
// worksheet style, the squares, the face, the copybook's copies, the header,
// the paper and the grey of traced characters. The command line and the
// window both name the choices through the tables below, the command line by
// their names (seed, mi, letter), the window by their labels (原样, 米字格).
//
// The defaults make the sheet the window has always made: style seed, 田字格
// squares, the pane's font, no header, A4.

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace convert {
class Converter;
struct ConvertOptions;
} // namespace convert

namespace sheet {

enum class WorksheetStyle {
    Seed,      ///< the pane's text as it stands: syllables on the staffs, characters in the squares
    Dictation, ///< the text's pinyin on the staffs above empty squares
    Trace,     ///< the pinyin on the staffs, the characters in grey in the squares to write over
    Copybook,  ///< a character a row: pinyin and the character in black, grey copies, empty squares
    Strokes,   ///< a character a row: pinyin, the character in black, then one square a stroke in writing order
};

enum class SquareKind {
    Tian, ///< dotted centre lines across and down
    Mi,   ///< the centre lines and the two dotted diagonals
    Fang, ///< the outline only
};

enum class PaperSize { A4, Letter };

/// The grey of traced characters and copies (COLORREF, red in the low byte):
/// light on a laser printer, yet plainly there to write over.
inline constexpr std::int32_t kDefaultTraceGrey = 0xB0B0B0;

struct WorksheetOptions {
    WorksheetStyle style = WorksheetStyle::Seed;
    SquareKind squares = SquareKind::Tian;
    /// The face of the texts; empty: the style's own (worksheetFace).
    QString face;
    /// Copybook: the grey copies after the black character; 0: half the row.
    int copies = 0;
    /// The header (title, 姓名 班级 日期) and the page footer; unset: the
    /// style's own (headerByDefault).
    std::optional<bool> header;
    /// A title line above the header's lines; empty: none.
    QString title;
    PaperSize paper = PaperSize::A4;
    /// The colour of traced characters and copies (COLORREF).
    std::int32_t grey = kDefaultTraceGrey;
};

/// True for every style but seed, which keeps its page as it always was.
bool headerByDefault(WorksheetStyle style);

/// Whether options' sheet has a header and a footer: options.header, or
/// else the style's default.
bool showsHeader(const WorksheetOptions& options);

/// The face the texts are set in: options.face when given; else paneFont
/// for seed and 楷体, the hand children learn to write, for the other styles.
QString worksheetFace(const WorksheetOptions& options, const QString& paneFont);

/// The grey copies in a copybook row of cols squares: options.copies, or
/// half the row when 0, and never more than the squares after the black
/// one. copybookCopies({.copies = 0}, 18) == 9; ({.copies = 30}, 18) == 17.
int copybookCopies(const WorksheetOptions& options, int cols);

/// The texts of one square of a worksheet row: the syllable on the staff
/// above it and the character in it.
struct WorksheetCell {
    QString syllable;
    QString character;
    bool operator==(const WorksheetCell&) const = default;
};
using WorksheetRow = QList<WorksheetCell>;

/// The rows of a worksheet of style from lines of pinyin above the
/// characters (pairs of lines of tab-ended cells, as worksheetText makes
/// them). Dictation and trace: a row for every pair, cols cells a row, a
/// longer pair going on in the next rows; an empty pair is an empty row.
/// A cell that holds text the conversion left as it was before its
/// character (with the filter off) becomes a cell for each of that text's
/// characters but blanks, then the character's own.
/// Copybook and strokes: a row of one cell for every cell whose character is
/// a letter (so not a punctuation mark or a blank); a stroke row may take
/// more rows on the page (StrokeRows.hpp). Seed has no worksheet rows.
/// worksheetRows(Copybook, {"Wǒ\t，\t", "我\t，\t"}, 18) == {{{"Wǒ", "我"}}}.
QList<WorksheetRow> worksheetRows(WorksheetStyle style, const QStringList& lines, int cols);

/// text as worksheets take it: converted by converter with options' tone,
/// letter case, filter and characters a line, laid out as pinyin above the
/// characters whatever options' layout.
QString worksheetText(const convert::Converter& converter, const QString& text, const convert::ConvertOptions& options);

/// A choice as the command line names it and the window shows it.
template <typename T>
struct Choice {
    T value;
    std::string_view name;     ///< for the command line: "dictation"
    std::u16string_view label; ///< for the window: u"看拼音写汉字"
};

/// Every choice of T, in the order the window lists them: choices<WorksheetStyle>().
template <typename T>
std::span<const Choice<T>> choices();
template <>
std::span<const Choice<WorksheetStyle>> choices<WorksheetStyle>();
template <>
std::span<const Choice<SquareKind>> choices<SquareKind>();
template <>
std::span<const Choice<PaperSize>> choices<PaperSize>();

/// The choice of T called name on the command line: choiceNamed<SquareKind>("mi")
/// == SquareKind::Mi; nothing for a name no choice has.
template <typename T>
std::optional<T> choiceNamed(std::string_view name)
{
    for (const Choice<T>& choice : choices<T>()) {
        if (choice.name == name)
            return choice.value;
    }
    return std::nullopt;
}

/// The command-line name of value: choiceName(PaperSize::Letter) == "letter".
template <typename T>
std::string_view choiceName(T value)
{
    for (const Choice<T>& choice : choices<T>()) {
        if (choice.value == value)
            return choice.name;
    }
    return {};
}

/// The window's label of value: choiceLabel(SquareKind::Mi) == u"米字格".
template <typename T>
QString choiceLabel(T value)
{
    for (const Choice<T>& choice : choices<T>()) {
        if (choice.value == value)
            return QString::fromUtf16(choice.label.data(), qsizetype(choice.label.size()));
    }
    return {};
}

} // namespace sheet
