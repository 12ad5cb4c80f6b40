#include "client/sheet/SheetLayout.hpp"

#include "client/sheet/PageFiles.hpp"
#include "client/sheet/StrokeRows.hpp"

#include "client/meta/EnhMeta.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sheet {

namespace {

// The usable area and the page frame (hundredths of a millimetre) of a
// paper. A4 has the sheet's own: 200 mm by 250 mm, the grid from (25, 50)
// over 1975 by 2410. Letter keeps A4's margins to the paper's right and
// bottom edges: 5.9 mm wider, 17.6 mm shorter.
struct PaperArea {
    double width;
    double height;
    std::int32_t frameWidth;
    std::int32_t frameHeight;
};

PaperArea paperArea(PaperSize paper)
{
    switch (paper) {
    case PaperSize::Letter:
        return {2034, 2234, 20590, 23240};
    case PaperSize::A4:
        break;
    }
    return {1975, 2410, 20000, 25000};
}

constexpr double kLeft = 25;
constexpr double kTop = 50;

// The header and the footer: a title line, the line of 姓名, 班级 and 日期
// with a blank to write on after each, and the page line at the foot.
constexpr double kTitleHeight = 100;
constexpr double kNameLineHeight = 90;
constexpr double kFooterHeight = 60;
constexpr std::int32_t kTitlePoints = 18;
constexpr std::int32_t kNameLinePoints = 12;
constexpr std::int32_t kFooterPoints = 10;
constexpr std::int32_t kBlack = 0;

constexpr std::int32_t kSolid = 0;
constexpr std::int32_t kDotted = 2;
// Pinyin is tilted by a tenth of a degree.
constexpr std::int32_t kSyllableAngle = 1;

/// Nearest whole number, halves to the even neighbour, within 32 bits.
std::int32_t rounded(double value)
{
    const double limit = std::numeric_limits<std::int32_t>::max();
    return std::int32_t(std::clamp(std::nearbyint(value), -limit, limit));
}

/// Integer part of a non-negative quotient, at most limit.
std::int64_t wholePart(double value, std::int64_t limit)
{
    if (!(value > 0))
        return 0;
    return std::int64_t(std::min(std::floor(value), double(limit)));
}

/// Length of the UTF-16 unit at i of text: 2 for a surrogate pair, else 1.
qsizetype unitLength(QStringView text, qsizetype i)
{
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
}

/// The number of characters in text, a surrogate pair counting as one.
qsizetype characterCount(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); i += unitLength(text, i))
        ++count;
    return count;
}

/// The first `limit` characters of text, each on its own.
QStringList characters(QStringView text, qsizetype limit)
{
    QStringList result;
    for (qsizetype i = 0; i < text.size() && result.size() < limit; i += unitLength(text, i))
        result.append(text.mid(i, unitLength(text, i)).toString());
    return result;
}

/// Page units a text of size points is wide: a square em for every
/// character that is not ASCII, half of one for the others. Close enough to
/// centre a heading in either face.
double textWidth(QStringView text, std::int32_t points)
{
    double ems = 0;
    for (qsizetype i = 0; i < text.size(); i += unitLength(text, i))
        ems += text[i].unicode() < 0x80 ? 0.5 : 1;
    return ems * points * 254 / 72;
}

class PageWriter {
public:
    PageWriter(meta::EnhMeta& m, const SheetSource& source, const SheetGeometry& g)
        : m_(m)
        , source_(source)
        , g_(g)
        , face_(worksheetFace(source.worksheet, source.fontName))
    {
    }

    void drawGrid()
    {
        const double a = g_.a, b = g_.b;
        const double left = g_.left, right = left + g_.cols * 6 * b;
        const double gridBottom = g_.gridTop + g_.rows * g_.rowHeight;
        const SquareKind squares = source_.worksheet.squares;
        m_.setLineColor(source_.gridLineColor);
        for (std::int32_t j = 0; j < g_.rows; ++j) {
            const double y0 = rowTop(j);
            const double squareTop = y0 + 3 * a, squareBottom = squareTop + 6 * b;
            m_.setLineStyle(kSolid);
            line(left, y0, right, y0);
            line(left, squareTop, right, squareTop);
            for (std::int32_t k = 0; k <= g_.cols; ++k)
                line(squareLeft(k), g_.gridTop, squareLeft(k), gridBottom);
            line(left, squareBottom, right, squareBottom);
            m_.setLineStyle(kDotted);
            line(left, y0 + a, right, y0 + a);
            line(left, y0 + 2 * a, right, y0 + 2 * a);
            if (squares == SquareKind::Fang)
                continue;
            for (std::int32_t k = 0; k < g_.cols; ++k)
                line(squareLeft(k) + 3 * b, squareTop, squareLeft(k) + 3 * b, squareBottom);
            line(left, squareTop + 3 * b, right, squareTop + 3 * b);
            if (squares != SquareKind::Mi)
                continue;
            for (std::int32_t k = 0; k < g_.cols; ++k) {
                line(squareLeft(k), squareTop, squareLeft(k + 1), squareBottom);
                line(squareLeft(k + 1), squareTop, squareLeft(k), squareBottom);
            }
        }
    }

    // The title centred at the top, then 姓名, 班级 and 日期 in three equal
    // parts of the width, each followed by a solid line to write on.
    void drawHeader()
    {
        const QString& title = source_.worksheet.title;
        if (g_.titleHeight > 0)
            centred(title, g_.top + (g_.titleHeight - points(kTitlePoints)) / 2, kTitlePoints);

        const double top = g_.top + g_.titleHeight;
        const double textTop = top + (kNameLineHeight - points(kNameLinePoints)) / 2;
        const double lineY = textTop + points(kNameLinePoints) * 1.15;
        const double part = g_.width / 3;
        m_.setLineColor(kBlack);
        m_.setLineStyle(kSolid);
        int i = 0;
        for (const QString& label : {QStringLiteral("姓名"), QStringLiteral("班级"), QStringLiteral("日期")}) {
            const double x = g_.left + i++ * part;
            m_.SetText(label, rounded(x), rounded(textTop), 0, kNameLinePoints, face_, 0);
            const double blank = x + textWidth(label, kNameLinePoints) + points(kNameLinePoints) / 4;
            line(blank, lineY, x + part - points(kNameLinePoints), lineY);
        }
    }

    // 第 n 页 / 共 m 页, centred below the rows.
    void drawFooter(std::int32_t page, std::int32_t pages)
    {
        const QString text = QStringLiteral("第 %1 页 / 共 %2 页").arg(page + 1).arg(pages);
        centred(text, g_.top + g_.height - g_.footerHeight + (g_.footerHeight - points(kFooterPoints)) / 2,
                kFooterPoints);
    }

    void drawText(const QStringList& lines, std::int32_t page)
    {
        const std::int64_t f = g_.rows;
        const std::int64_t last = lines.size() - 1;
        switch (source_.content) {
        case SheetContent::InputPane:
            for (std::int64_t n = page * f; n <= std::min(last, (page + 1) * f - 1); ++n) {
                const QStringList line = characters(lines[n], g_.cols);
                for (qsizetype k = 0; k < line.size(); ++k)
                    placeCharacter(k, n - page * f, line[k]);
            }
            break;
        case SheetContent::PinyinOnly:
            for (std::int64_t n = page * f; n <= std::min(last, (page + 1) * f - 1); ++n)
                placeFields(lines[n], n - page * f, &PageWriter::placeSyllable);
            break;
        case SheetContent::PinyinAboveCharacters:
            for (std::int64_t n = 2 * f * page; n <= std::min(last, 2 * f * (page + 1) - 1); ++n) {
                const std::int64_t row = (n - 2 * f * page) / 2;
                placeFields(lines[n], row, n % 2 == 0 ? &PageWriter::placeSyllable : &PageWriter::placeCharacter);
            }
            break;
        }
    }

    // Dictation leaves the squares empty; trace sets the characters in grey;
    // copybook sets its character in black in the first square, then its
    // grey copies.
    void drawWorksheetText(const QList<WorksheetRow>& rows, std::int32_t page)
    {
        const WorksheetStyle style = source_.worksheet.style;
        const std::int64_t f = g_.rows;
        const std::int64_t end = std::min<std::int64_t>(rows.size(), (page + 1) * f);
        const int copies = copybookCopies(source_.worksheet, g_.cols);
        for (std::int64_t n = page * f; n < end; ++n) {
            const WorksheetRow& cells = rows[n];
            const std::int64_t row = n - page * f;
            for (qsizetype k = 0; k < cells.size(); ++k)
                placeSyllable(k, row, cells[k].syllable);
            if (style == WorksheetStyle::Copybook && !cells.isEmpty()) {
                placeCopybookRow(row, cells[0].character, copies);
            } else if (style == WorksheetStyle::Trace && !cells.isEmpty()) {
                m_.setTextColor(source_.worksheet.grey);
                for (qsizetype k = 0; k < cells.size(); ++k)
                    placeCharacter(k, row, cells[k].character);
                m_.setTextColor(kBlack);
            }
        }
    }

    // A row a stroke row holds: the character's pinyin above its first
    // row, its whole character and its strokes one a square; a character
    // without strokes gets its copybook row.
    void drawStrokeRows(const std::vector<StrokeSheetRow>& rows, std::int32_t page)
    {
        const std::int64_t f = g_.rows;
        const std::int64_t end = std::min<std::int64_t>(std::int64_t(rows.size()), (page + 1) * f);
        const int copies = copybookCopies(source_.worksheet, g_.cols);
        for (std::int64_t n = page * f; n < end; ++n) {
            const StrokeSheetRow& r = rows[std::size_t(n)];
            const std::int64_t row = n - page * f;
            if (r.first)
                placeSyllable(0, row, r.cell.syllable);
            if (!r.strokes) {
                placeCopybookRow(row, r.cell.character, copies);
                continue;
            }
            for (std::size_t k = 0; k < r.squares.size(); ++k)
                drawStrokeSquare(m_, *r.strokes, r.squares[k], rounded(squareLeft(std::int64_t(k))),
                                 rounded(rowTop(row) + 3 * g_.a), rounded(6 * g_.b), source_.worksheet.grey);
        }
    }

private:
    // The character in black in the first square, then its grey copies.
    void placeCopybookRow(std::int64_t row, const QString& character, int copies)
    {
        placeCharacter(0, row, character);
        m_.setTextColor(source_.worksheet.grey);
        for (int k = 1; k <= copies; ++k)
            placeCharacter(k, row, character);
        m_.setTextColor(kBlack);
    }

    double rowTop(std::int64_t row) const { return g_.gridTop + row * g_.rowHeight; }
    double squareLeft(std::int64_t column) const { return g_.left + column * 6 * g_.b; }
    static double points(std::int32_t size) { return size * 254.0 / 72; }

    void line(double x1, double y1, double x2, double y2)
    {
        m_.L_Line(rounded(x1), rounded(y1), rounded(x2), rounded(y2), 0, 0, 0);
    }

    void centred(const QString& text, double y, std::int32_t size)
    {
        const double x = g_.left + (g_.width - textWidth(text, size)) / 2;
        m_.SetText(text, rounded(std::max(x, g_.left)), rounded(y), 0, size, face_, 0);
    }

    // Every tab-ended item of an output line, up to the one just right of the
    // last square; the empty field after the last tab is placed too.
    void placeFields(const QString& line, std::int64_t row,
                     void (PageWriter::*place)(qsizetype, std::int64_t, const QString&))
    {
        const QStringList fields = line.split(QLatin1Char('\t'));
        for (qsizetype k = 0; k <= std::min<qsizetype>(fields.size() - 1, g_.cols); ++k)
            (this->*place)(k, row, fields[k]);
    }

    // A syllable of six letters starts at its square's left edge; shorter ones
    // are centred, longer ones stand out to the left.
    void placeSyllable(qsizetype column, std::int64_t row, const QString& syllable)
    {
        const double x = squareLeft(column) + g_.b * (6 - double(characterCount(syllable))) / 2;
        const double y = rowTop(row) + g_.a / 4;
        m_.SetText(syllable, rounded(x), rounded(y), kSyllableAngle, rounded(g_.p), face_, 0);
    }

    // A character stands one font size in from its square's left edge and one
    // staff spacing below its top.
    void placeCharacter(qsizetype column, std::int64_t row, const QString& character)
    {
        const double x = squareLeft(column) + g_.p;
        const double y = rowTop(row) + 4 * g_.a;
        m_.SetText(character, rounded(x), rounded(y), 0, rounded(2.2 * g_.p), face_, 0);
    }

    meta::EnhMeta& m_;
    const SheetSource& source_;
    const SheetGeometry& g_;
    const QString face_;
};

} // namespace

SheetGeometry::SheetGeometry(double fontPoints, const WorksheetOptions& worksheet)
    : p(fontPoints)
    , a(1.7 * fontPoints)
    , b(a)
    , rowHeight(3 * a + 6 * b)
    , left(kLeft)
    , top(kTop)
{
    const PaperArea paper = paperArea(worksheet.paper);
    width = paper.width;
    height = paper.height;
    frameWidth = paper.frameWidth;
    frameHeight = paper.frameHeight;
    if (showsHeader(worksheet)) {
        titleHeight = worksheet.title.isEmpty() ? 0 : kTitleHeight;
        headerHeight = titleHeight + kNameLineHeight;
        footerHeight = kFooterHeight;
    }
    gridTop = top + headerHeight;
    if (!(fontPoints > 0))
        return; // no font size, no squares
    cols = std::int16_t(wholePart(width / b / 6, std::numeric_limits<std::int16_t>::max()));
    rows = std::int32_t(
        wholePart((height - headerHeight - footerHeight) / rowHeight, std::numeric_limits<std::int32_t>::max()));
}

int charactersPerLine(double pointSize)
{
    if (!(pointSize > 0))
        return 1;
    const double count = std::floor(2000 / pointSize / 1.7 / 6);
    return int(std::clamp(count, 1.0, 2000.0));
}

QStringList sheetLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    return text.split(QStringLiteral("\r\n"));
}

std::int64_t sheetRowCount(SheetContent content, std::int64_t lineCount)
{
    return content == SheetContent::PinyinAboveCharacters ? (lineCount + 1) / 2 : lineCount;
}

std::int32_t sheetPageCount(const SheetGeometry& geometry, std::int64_t rowCount)
{
    if (geometry.rows <= 0)
        return 1;
    const std::int64_t pages = (rowCount + geometry.rows - 1) / geometry.rows;
    return std::int32_t(std::clamp<std::int64_t>(pages, 1, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t writeSheet(meta::EnhMeta& m, const SheetSource& source, const QString& folder,
                        const SheetProgress& progress)
{
    const SheetGeometry geometry(source.fontPoints, source.worksheet);
    const QStringList lines = sheetLines(source.text);
    const bool seed = source.worksheet.style == WorksheetStyle::Seed;
    const QList<WorksheetRow> rows = worksheetRows(source.worksheet.style, lines, geometry.cols);
    // The stroke table is unpacked only here, for a sheet of stroke rows.
    const std::vector<StrokeSheetRow> strokeRows =
        source.worksheet.style == WorksheetStyle::Strokes
            ? strokeSheetRows(rows, geometry.cols, strokes::StrokeTable::linked())
            : std::vector<StrokeSheetRow>();
    m.WithReport(reportFilePath(folder));
    std::int64_t rowCount = rows.size();
    if (seed)
        rowCount = sheetRowCount(source.content, lines.size());
    else if (source.worksheet.style == WorksheetStyle::Strokes)
        rowCount = std::int64_t(strokeRows.size());
    const std::int32_t pages = sheetPageCount(geometry, rowCount);

    if (progress.showBusy)
        progress.showBusy(true);
    for (std::int32_t i = 0; i < pages; ++i) {
        if (progress.yield)
            progress.yield();
        m.OpenMeta(pageFilePath(folder, i), 0, 0, geometry.frameWidth, geometry.frameHeight);
        PageWriter writer(m, source, geometry);
        if (geometry.headerHeight > 0)
            writer.drawHeader();
        if (source.printGrid)
            writer.drawGrid();
        if (seed)
            writer.drawText(lines, i);
        else if (source.worksheet.style == WorksheetStyle::Strokes)
            writer.drawStrokeRows(strokeRows, i);
        else
            writer.drawWorksheetText(rows, i);
        if (geometry.footerHeight > 0)
            writer.drawFooter(i, pages);
        if (progress.yield)
            progress.yield();
        m.CloseMeta();
    }
    if (progress.showBusy)
        progress.showBusy(false);
    return pages;
}

} // namespace sheet
