// The stroke table linked into the program: stroke counts as the data gives
// them, a character's outline point for point, and damaged tables that must
// give no strokes rather than wrong ones.

#include "client/strokes/StrokeTable.hpp"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cstring>

extern "C" const char marvisten_stroke_table_begin[];
extern "C" const char marvisten_stroke_table_end[];

namespace {

using strokes::OutlinePoint;
using strokes::StrokeTable;

TEST(StrokeTable, CountsTheStrokesOfEachCharacterAsTheDataDoes)
{
    const struct {
        char32_t ch;
        int strokes; // -1: the data lacks it
    } cases[] = {{U'一', 1}, {U'二', 2}, {U'永', 5}, {U'国', 8}, {U'鹰', 18}, {U'龘', -1}, {U'A', -1}};
    const StrokeTable& table = StrokeTable::linked();
    EXPECT_GT(table.size(), 9000u);
    for (const auto& c : cases) {
        const auto found = table.strokesOf(c.ch);
        if (c.strokes < 0)
            EXPECT_FALSE(found) << std::uint32_t(c.ch);
        else
            EXPECT_EQ(found ? int(found->size()) : -1, c.strokes) << std::uint32_t(c.ch);
    }
}

TEST(StrokeTable, GivesTheOutlineOfAStroke)
{
    // 一 in the package: "M 518 382 Q 572 385 623 389 Q 758 399 900 383 ...
    // Q 400 373 518 382 Z", fifteen quadratic curves.
    const auto yi = StrokeTable::linked().strokesOf(U'一');
    ASSERT_TRUE(yi);
    const strokes::Stroke& stroke = yi->front();
    EXPECT_EQ(stroke.start, (OutlinePoint{518, 382}));
    ASSERT_EQ(stroke.segments.size(), 15u);
    EXPECT_EQ(stroke.segments[0].pointCount, 2);
    EXPECT_EQ(stroke.segments[0].points[0], (OutlinePoint{572, 385}));
    EXPECT_EQ(stroke.segments[0].end(), (OutlinePoint{623, 389}));
    EXPECT_EQ(stroke.segments.back().end(), stroke.start);
}

QByteArray linkedInside()
{
    return qUncompress(reinterpret_cast<const uchar*>(marvisten_stroke_table_begin),
                       int(marvisten_stroke_table_end - marvisten_stroke_table_begin));
}

TEST(StrokeTable, ADamagedTableHoldsNoCharacter)
{
    QByteArray otherVersion = linkedInside().left(64);
    otherVersion[4] = 2;
    QByteArray shortIndex = linkedInside();
    shortIndex.truncate(12 + 8 * 100);
    for (const QByteArray& stored : {QByteArray(), QByteArray::fromHex("00000010deadbeefdeadbeef"),
                                     qCompress(otherVersion), qCompress(shortIndex)}) {
        const StrokeTable table(stored);
        EXPECT_EQ(table.size(), 0u);
        EXPECT_FALSE(table.strokesOf(U'一'));
    }
}

TEST(StrokeTable, ADamagedEntryGivesNoStrokesAndLeavesTheOthers)
{
    // The last character's data run to the table's end with numbers that
    // never end.
    QByteArray inside = linkedInside();
    std::uint32_t count = 0;
    std::memcpy(&count, inside.constData() + 8, 4);
    const std::size_t lastEntry = 12 + 8 * (count - 1);
    std::uint32_t lastCode = 0;
    std::uint32_t lastOffset = 0;
    std::memcpy(&lastCode, inside.constData() + lastEntry, 4);
    std::memcpy(&lastOffset, inside.constData() + lastEntry + 4, 4);
    const std::size_t from = 12 + 8 * count + lastOffset;
    std::memset(inside.data() + from, 0xff, inside.size() - from);

    const StrokeTable table(qCompress(inside, 1));
    EXPECT_EQ(table.size(), count);
    EXPECT_FALSE(table.strokesOf(char32_t(lastCode)));
    EXPECT_EQ(table.strokesOf(U'永'), StrokeTable::linked().strokesOf(U'永'));
}

} // namespace
