/*
 * Turns text converted as pinyin above characters into worksheet rows, and holds the choice tables
 * and defaults of the worksheet options. worksheetText converts the pane's text into line pairs.
 * worksheetRows reads each pair, splitting its lines into cells with cellsOf and joining the
 * matching syllable and character with appendCell. It then groups the cells into rows for the
 * style.
 */
#include "client/sheet/Worksheet.hpp"

#include "client/convert/Converter.hpp"
#include "platform/Fonts.hpp"

#include <algorithm>

namespace sheet {

namespace {

// choiceNamed, choiceName and choiceLabel search these tables in order, and the window lists them
// in that order.
constexpr Choice<WorksheetStyle> kStyles[] = {
    {WorksheetStyle::Seed, "seed", u"原样"},
    {WorksheetStyle::Dictation, "dictation", u"看拼音写汉字"},
    {WorksheetStyle::Trace, "trace", u"描红"},
    {WorksheetStyle::Copybook, "copybook", u"字帖"},
    {WorksheetStyle::Strokes, "strokes", u"笔顺"},
};

constexpr Choice<SquareKind> kSquares[] = {
    {SquareKind::Tian, "tian", u"田字格"},
    {SquareKind::Mi, "mi", u"米字格"},
    {SquareKind::Fang, "fang", u"方格"},
};

constexpr Choice<PaperSize> kPapers[] = {
    {PaperSize::A4, "a4", u"A4"},
    {PaperSize::Letter, "letter", u"Letter"},
};

// The tab-ended cells of a line, without the empty field after the last tab.
QStringList cellsOf(const QString& line)
{
    // "a\tb\t" splits into "a", "b" and an empty field, and the empty field is dropped. An empty
    // line yields no cells.
    QStringList cells = line.split(QLatin1Char('\t'));
    if (cells.last().isEmpty())
        cells.removeLast();
    return cells;
}

// One character, a surrogate pair counting as one, that is a letter.
bool isOneLetter(const QString& text)
{
    // The length is 2 only for a high surrogate followed by a low one, so any other text of two or
    // more units fails the size test.
    const qsizetype length = text.size() == 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate() ? 2 : 1;
    return text.size() == length && QChar::isLetter(text.toUcs4().constFirst());
}

// Text the conversion left as it was (" ABC，" before 银 with the filter off)
// comes in the cell of the next character; each of its characters gets a
// square of its own, on the staff too, and its blanks none.
void appendCell(WorksheetRow& row, const QString& syllable, const QString& character)
{
    // An empty or single character cannot carry text left unconverted, so it becomes one cell as
    // it is.
    if (character.toUcs4().size() <= 1) {
        row.append({syllable, character});
        return;
    }
    // The untouched text stands the same at the start of both the syllable and the character. With
    // " ABC，" before "银" in both, same is 5: the blank is skipped, then A, B, C and ， each get a
    // cell, then "银" gets one with its syllable.
    qsizetype same = 0;
    while (same < syllable.size() && same < character.size() && syllable[same] == character[same])
        ++same;
    // The prefix is shortened so that it never ends between the two halves of a surrogate pair.
    if (same > 0 && character[same - 1].isHighSurrogate())
        --same;
    for (const uint code : character.left(same).toUcs4()) {
        const char32_t c = code;
        if (!QChar::isSpace(c))
            row.append({QString::fromUcs4(&c, 1), QString::fromUcs4(&c, 1)});
    }
    // Nothing more is added when the whole of both texts was the shared prefix.
    if (same < character.size() || same < syllable.size())
        row.append({syllable.mid(same), character.mid(same)});
}

} // namespace

template <>
std::span<const Choice<WorksheetStyle>> choices<WorksheetStyle>()
{
    return kStyles;
}

template <>
std::span<const Choice<SquareKind>> choices<SquareKind>()
{
    return kSquares;
}

template <>
std::span<const Choice<PaperSize>> choices<PaperSize>()
{
    return kPapers;
}

bool headerByDefault(WorksheetStyle style)
{
    return style != WorksheetStyle::Seed;
}

bool showsHeader(const WorksheetOptions& options)
{
    return options.header.value_or(headerByDefault(options.style));
}

QString worksheetFace(const WorksheetOptions& options, const QString& paneFont)
{
    if (!options.face.isEmpty())
        return options.face;
    return options.style == WorksheetStyle::Seed ? paneFont : QString::fromUtf16(platform::kKaiFace);
}

int copybookCopies(const WorksheetOptions& options, int cols)
{
    // A row of one square leaves no room, so it gets no copies. A copies value of 0 or below means
    // half the row.
    const int room = std::max(cols - 1, 0);
    return std::clamp(options.copies > 0 ? options.copies : cols / 2, 0, room);
}

QList<WorksheetRow> worksheetRows(WorksheetStyle style, const QStringList& lines, int cols)
{
    QList<WorksheetRow> rows;
    if (style == WorksheetStyle::Seed || cols < 1)
        return rows;
    // Even lines hold the syllables and the odd lines hold the characters. With an odd line count,
    // the last syllable line pairs with no characters.
    for (qsizetype n = 0; n < lines.size(); n += 2) {
        const QStringList syllables = cellsOf(lines[n]);
        const QStringList characters = n + 1 < lines.size() ? cellsOf(lines[n + 1]) : QStringList();
        WorksheetRow cells;
        // value returns an empty string past the end, so the shorter line's missing cells are
        // empty.
        for (qsizetype k = 0; k < std::max(syllables.size(), characters.size()); ++k)
            appendCell(cells, syllables.value(k), characters.value(k));

        // Each letter cell becomes its own row of one cell. An empty pair adds no row here.
        if (style == WorksheetStyle::Copybook || style == WorksheetStyle::Strokes) {
            for (const WorksheetCell& cell : cells) {
                if (isOneLetter(cell.character))
                    rows.append(WorksheetRow{cell});
            }
            continue;
        }
        // An empty pair keeps its place as one empty row.
        if (cells.isEmpty())
            rows.append(WorksheetRow());
        // 40 cells with cols 18 give rows of 18, 18 and 4 cells.
        for (qsizetype k = 0; k < cells.size(); k += cols)
            rows.append(cells.mid(k, cols));
    }
    return rows;
}

QString worksheetText(const convert::Converter& converter, const QString& text, const convert::ConvertOptions& options)
{
    convert::ConvertOptions above = options;
    above.layout = convert::Layout::PinyinAbove;
    // A new state for each call keeps one conversion from carrying anything into the next.
    convert::ConversionState state;
    return QString::fromStdU16String(convert::convertInput(converter, state, text.toStdU16String(), above));
}

} // namespace sheet
