// Stroke-order rows: which squares a character takes, and what each square
// draws, read from the report file of a page.

#include "tests/sheet/SheetFixture.hpp"

#include "client/sheet/StrokeRows.hpp"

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
        {1, 6, {"W1...."}},
        {5, 6, {"W12345"}},
        {5, 4, {"W123", "45.."}},
        {8, 3, {"W12", "345", "678"}},
        {2, 1, {"W", "1", "2"}},
        {2, 0, {"W", "1", "2"}}, // no room counts as one square
    };
    for (const auto& c : cases)
        EXPECT_EQ(pictureOf(strokeRows(c.strokes, c.cols)), c.rows) << c.strokes << " strokes, " << c.cols << " squares";
}

TEST(StrokeRows, OutlineTextTurnsTheDataUpsideDownIntoTheSquare)
{
    strokes::Stroke stroke{{10, 900}, {}};
    stroke.segments.push_back({1, {{{20, 0}}}});
    stroke.segments.push_back({2, {{{30, -124}, {40, 450}}}});
    stroke.segments.push_back({3, {{{1, 2}, {3, 4}, {10, 900}}}});
    EXPECT_EQ(strokeOutline(stroke), QStringLiteral("M 10 0 L 20 900 Q 30 1024 40 450 C 1 898 3 896 10 0 Z"));
}

class StrokeSquareReport : public SheetTest {};

TEST_F(StrokeSquareReport, SquareKDrawsKStrokesTheLastInBlackTheOthersInGrey)
{
    const auto yong = StrokeTable::linked().strokesOf(U'永');
    ASSERT_TRUE(yong);
    ASSERT_EQ(yong->size(), 5u);
    const QString report = folder.filePath(QStringLiteral("squares.epr"));
    {
        meta::EnhMeta m(printer, &messages);
        m.WithReport(report);
        m.OpenMeta(pageFile(0), 0, 0, 20000, 25000);
        for (int k = 0; k <= 5; ++k)
            drawStrokeSquare(m, *yong, StrokeSquare{k}, 100 + 200 * k, 300, 200, 0xB0B0B0);
        drawStrokeSquare(m, *yong, StrokeSquare::empty(), 1300, 300, 200, 0xB0B0B0);
        m.CloseMeta();
    }
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::map<int, std::vector<std::pair<QString, int>>> bySquare; // left -> (outline, colour)
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QStringList fields = QString::fromLatin1(line.trimmed()).split(u'_');
        if (fields[0] != QStringLiteral("FOutline"))
            continue;
        ASSERT_EQ(fields.size(), 6);
        EXPECT_EQ(fields[2].trimmed().toInt(), 310); // a twentieth of the side inside
        EXPECT_EQ(fields[3].trimmed().toInt(), 180);
        bySquare[fields[1].trimmed().toInt()].emplace_back(fields[4], fields[5].trimmed().toInt());
    }
    ASSERT_EQ(bySquare.size(), 6u);
    for (int k = 0; k <= 5; ++k) {
        const auto& calls = bySquare[110 + 200 * k];
        const std::size_t strokes = k == 0 ? 5 : std::size_t(k);
        ASSERT_EQ(calls.size(), strokes) << "square " << k;
        for (std::size_t i = 0; i < strokes; ++i) {
            EXPECT_EQ(calls[i].first, strokeOutline((*yong)[i])) << "square " << k << ", stroke " << i + 1;
            const bool black = k == 0 || i + 1 == strokes;
            EXPECT_EQ(calls[i].second, black ? 0 : 0xB0B0B0) << "square " << k << ", stroke " << i + 1;
        }
    }
}

} // namespace
} // namespace sheet::test
