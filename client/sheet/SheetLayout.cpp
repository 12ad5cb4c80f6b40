#include "client/sheet/SheetLayout.hpp"

#include "client/sheet/PageFiles.hpp"

#include "client/meta/EnhMeta.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sheet {

namespace {

// The usable width and height of a page and the grid's top-left corner.
constexpr double kUsableWidth = 1975;
constexpr double kUsableHeight = 2410;
constexpr double kLeft = 25;
constexpr double kTop = 50;
// The page frame, hundredths of a millimetre: 200 mm by 250 mm, portrait.
constexpr std::int32_t kFrameWidth = 20000;
constexpr std::int32_t kFrameHeight = 25000;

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

class PageWriter {
public:
    PageWriter(meta::EnhMeta& m, const SheetSource& source, const SheetGeometry& g)
        : m_(m)
        , source_(source)
        , g_(g)
    {
    }

    void drawGrid()
    {
        const double a = g_.a, b = g_.b;
        const double right = kLeft + g_.cols * 6 * b;
        m_.setLineColor(source_.gridLineColor);
        for (std::int32_t j = 0; j < g_.rows; ++j) {
            const double y0 = rowTop(j);
            m_.setLineStyle(kSolid);
            line(kLeft, y0, right, y0);
            line(kLeft, y0 + 3 * a, right, y0 + 3 * a);
            for (std::int32_t k = 0; k <= g_.cols; ++k)
                line(kLeft + k * 6 * b, kTop, kLeft + k * 6 * b, kTop + g_.rows * g_.rowHeight);
            line(kLeft, y0 + 3 * a + 6 * b, right, y0 + 3 * a + 6 * b);
            m_.setLineStyle(kDotted);
            line(kLeft, y0 + a, right, y0 + a);
            line(kLeft, y0 + 2 * a, right, y0 + 2 * a);
            for (std::int32_t k = 0; k < g_.cols; ++k)
                line(kLeft + k * 6 * b + 3 * b, y0 + 3 * a, kLeft + k * 6 * b + 3 * b, y0 + 3 * a + 6 * b);
            line(kLeft, y0 + 3 * a + 3 * b, right, y0 + 3 * a + 3 * b);
        }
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

private:
    double rowTop(std::int64_t row) const { return kTop + row * g_.rowHeight; }

    void line(double x1, double y1, double x2, double y2)
    {
        m_.L_Line(rounded(x1), rounded(y1), rounded(x2), rounded(y2), 0, 0, 0);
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
        const double x = kLeft + column * 6 * g_.b + g_.b * (6 - double(characterCount(syllable))) / 2;
        const double y = rowTop(row) + g_.a / 4;
        m_.SetText(syllable, rounded(x), rounded(y), kSyllableAngle, rounded(g_.p), source_.fontName, 0);
    }

    // A character stands one font size in from its square's left edge and one
    // staff spacing below its top.
    void placeCharacter(qsizetype column, std::int64_t row, const QString& character)
    {
        const double x = kLeft + column * 6 * g_.b + g_.p;
        const double y = rowTop(row) + 4 * g_.a;
        m_.SetText(character, rounded(x), rounded(y), 0, rounded(2.2 * g_.p), source_.fontName, 0);
    }

    meta::EnhMeta& m_;
    const SheetSource& source_;
    const SheetGeometry& g_;
};

} // namespace

SheetGeometry::SheetGeometry(double fontPoints)
    : p(fontPoints)
    , a(1.7 * fontPoints)
    , b(a)
    , rowHeight(3 * a + 6 * b)
{
    if (!(fontPoints > 0))
        return; // no font size, no squares
    cols = std::int16_t(wholePart(kUsableWidth / b / 6, std::numeric_limits<std::int16_t>::max()));
    rows = std::int32_t(wholePart(kUsableHeight / rowHeight, std::numeric_limits<std::int32_t>::max()));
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

std::int32_t sheetPageCount(const SheetGeometry& geometry, SheetContent content, std::int64_t lineCount)
{
    if (geometry.rows <= 0)
        return 1;
    const std::int64_t rows = sheetRowCount(content, lineCount);
    const std::int64_t pages = (rows + geometry.rows - 1) / geometry.rows;
    return std::int32_t(std::clamp<std::int64_t>(pages, 1, std::numeric_limits<std::int32_t>::max()));
}

void drawSheetPage(meta::EnhMeta& m, const SheetSource& source, const SheetGeometry& geometry, const QStringList& lines,
                   std::int32_t page)
{
    PageWriter writer(m, source, geometry);
    if (source.printGrid)
        writer.drawGrid();
    writer.drawText(lines, page);
}

std::int32_t writeSheet(meta::EnhMeta& m, const SheetSource& source, const QString& folder,
                        const SheetProgress& progress)
{
    const SheetGeometry geometry(source.fontPoints);
    const QStringList lines = sheetLines(source.text);
    m.WithReport(reportFilePath(folder));
    const std::int32_t pages = sheetPageCount(geometry, source.content, lines.size());

    if (progress.showBusy)
        progress.showBusy(true);
    for (std::int32_t i = 0; i < pages; ++i) {
        if (progress.yield)
            progress.yield();
        m.OpenMeta(pageFilePath(folder, i), 0, 0, kFrameWidth, kFrameHeight);
        drawSheetPage(m, source, geometry, lines, i);
        if (progress.yield)
            progress.yield();
        m.CloseMeta();
    }
    if (progress.showBusy)
        progress.showBusy(false);
    return pages;
}

} // namespace sheet
