// Stroke-order rows: which squares a character takes, and what each square
// draws, read from the report file of a page.

#include "tests/sheet/SheetFixture.hpp"

#include "client/sheet/StrokeRows.hpp"

#include <algorithm>
#include <cmath>
#include <map>

namespace sheet::test {
namespace {

using strokes::StrokeTable;

// A row written as text: W the whole character, a digit the strokes up to
// it, "." an empty square.
std::vector<std::string> pictureOf(const std::vector<std::vector<StrokeSquare>>& rows)
{
    std::vector<std::string> out;
    for (const auto& row : rows) {
        std::string text;
        for (const StrokeSquare& square : row)
            text += square.isEmpty() ? '.' : square.strokes == 0 ? 'W' : char('0' + square.strokes);
        out.push_back(text);
    }
    return out;
}

TEST(StrokeRows, WholeCharacterThenAStrokeASquareRunningOnIntoTheNextRow)
{
    const struct {
        int strokes, cols;
        std::vector<std::string> rows;
    } cases[] = {
        {1, 6, {"W1...."}},      {5, 6, {"W12345"}},      {5, 4, {"W123", "45.."}}, {8, 3, {"W12", "345", "678"}},
        {2, 1, {"W", "1", "2"}}, {2, 0, {"W", "1", "2"}}, // no room counts as one square
    };
    for (const auto& c : cases)
        EXPECT_EQ(pictureOf(strokeRows(c.strokes, c.cols)), c.rows)
            << c.strokes << " strokes, " << c.cols << " squares";
}

TEST(StrokeRows, OutlineTextTurnsTheDataUpsideDownIntoTheSquare)
{
    strokes::Stroke stroke{{10, 900}, {}};
    stroke.segments.push_back({1, {{{20, 0}}}});
    stroke.segments.push_back({2, {{{30, -124}, {40, 450}}}});
    stroke.segments.push_back({3, {{{1, 2}, {3, 4}, {10, 900}}}});
    EXPECT_EQ(strokeOutline(stroke), QStringLiteral("M 10 0 L 20 900 Q 30 1024 40 450 C 1 898 3 896 10 0 Z"));
}

// The FOutline lines of a report: x, y, size, outline, colour.
struct OutlineCall {
    int x, y, size;
    QString outline;
    int colour;
};

std::vector<OutlineCall> outlineCalls(const QList<QStringList>& lines)
{
    std::vector<OutlineCall> calls;
    for (const QStringList& f : lines) {
        if (f.value(0) == QStringLiteral("FOutline") && f.size() == 6)
            calls.push_back(
                {f[1].trimmed().toInt(), f[2].trimmed().toInt(), f[3].trimmed().toInt(), f[4], f[5].trimmed().toInt()});
    }
    return calls;
}

int countOf(const QList<QStringList>& lines, const QString& keyword, const QString& text)
{
    return int(std::count_if(lines.begin(), lines.end(),
                             [&](const QStringList& f) { return f.value(0) == keyword && f.value(1) == text; }));
}

// With the header and no title, 10.5 points: rows from 140, 160.65 high,
// squares of 107.1 from x = 25 whose tops lie 53.55 below a row's top. The
// strokes keep a twentieth of the square's 107 free: 5 on each side.
// Halves round to the even neighbour, as the layout rounds.
constexpr double kSquare = 107.1;
constexpr double kRow = 160.65;
int squareX(int k)
{
    return int(std::nearbyint(25 + kSquare * k)) + 5;
}
int rowY(int row)
{
    return int(std::nearbyint(140 + kRow * row + 53.55)) + 5;
}

class StrokeSheet : public SheetTest {
protected:
    QList<QStringList> write(const QString& text)
    {
        SheetSource source;
        source.text = text;
        source.worksheet.style = WorksheetStyle::Strokes;
        EXPECT_EQ(SheetTest::write(source), 1);
        return reportLines();
    }
};

TEST_F(StrokeSheet, SquareKHoldsKStrokesTheLastInBlack)
{
    const auto yong = StrokeTable::linked().strokesOf(U'永');
    ASSERT_TRUE(yong);
    ASSERT_EQ(yong->size(), 5u);
    const QList<QStringList> lines = write(QStringLiteral("Yǒng\t\r\n永\t"));
    EXPECT_EQ(countOf(lines, QStringLiteral("SetText"), QStringLiteral("Yǒng")), 1);

    std::map<int, std::vector<OutlineCall>> bySquare;
    for (const OutlineCall& call : outlineCalls(lines)) {
        EXPECT_EQ(call.y, rowY(0));
        EXPECT_EQ(call.size, 97);
        bySquare[call.x].push_back(call);
    }
    ASSERT_EQ(bySquare.size(), 6u); // the whole character and five strokes; the rest of the row empty
    for (int k = 0; k <= 5; ++k) {
        const std::vector<OutlineCall>& calls = bySquare[squareX(k)];
        const std::size_t strokes = k == 0 ? 5 : std::size_t(k);
        ASSERT_EQ(calls.size(), strokes) << "square " << k;
        for (std::size_t i = 0; i < strokes; ++i) {
            EXPECT_EQ(calls[i].outline, strokeOutline((*yong)[i])) << "square " << k << ", stroke " << i + 1;
            const bool black = k == 0 || i + 1 == strokes;
            EXPECT_EQ(calls[i].colour, black ? 0 : kDefaultTraceGrey) << "square " << k << ", stroke " << i + 1;
        }
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(StrokeSheet, LongCharactersGoOnInTheNextRowAndMissingOnesGetTheirCopybookRow)
{
    // 鹰 has 18 strokes: its whole character and 17 strokes fill the first
    // row of 18 squares, the last stroke begins the next. The data lacks 龘.
    const QList<QStringList> lines = write(QStringLiteral("Yīng\tDá\t\r\n鹰\t龘\t"));
    std::map<int, int> perRow; // y -> calls
    for (const OutlineCall& call : outlineCalls(lines))
        ++perRow[call.y];
    EXPECT_EQ(perRow, (std::map<int, int>{{rowY(0), 18 + 17 * 18 / 2}, {rowY(1), 18}}));
    EXPECT_EQ(countOf(lines, QStringLiteral("SetText"), QStringLiteral("Yīng")), 1);

    // 龘 in the third row: its pinyin, itself in black, nine grey copies.
    EXPECT_EQ(countOf(lines, QStringLiteral("SetText"), QStringLiteral("Dá")), 1);
    EXPECT_EQ(countOf(lines, QStringLiteral("SetText"), QStringLiteral("龘")), 10);
    const auto first = std::find_if(lines.begin(), lines.end(), [](const QStringList& f) {
        return f.value(0) == QStringLiteral("SetText") && f.value(1) == QStringLiteral("龘");
    });
    ASSERT_NE(first, lines.end());
    EXPECT_EQ(first->value(3).trimmed().toInt(), int(std::nearbyint(140 + 2 * kRow + 4 * 17.85)));
    EXPECT_EQ(countOf(lines, QStringLiteral("TextColor"), QStringLiteral(" %1").arg(kDefaultTraceGrey)), 1);
}

} // namespace
} // namespace sheet::test
