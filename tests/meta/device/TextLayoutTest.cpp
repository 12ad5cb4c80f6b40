/*
 * Checks the text layout and anchoring helpers against the line breaking, alignment and placement
 * rules of the DrawText and TextOut flags, using a Song font of height -100. Parameterised cases
 * give layoutText a text, a box width measured in full-width characters and format flags, and
 * compare the lines it produces. Direct tests check line origins, vertical placement, tab
 * expansion and surrogate advances. Align cases give alignText alignment flags and an escapement,
 * and predict the corner offset from the measured width, ascent and height.
 */
#include "tests/meta/device/DrawingFixture.hpp"

#include "client/meta/device/TextLayout.hpp"

#include <gtest/gtest.h>

using namespace meta;
using namespace meta::test;

namespace {

// Sums the per-unit advances the font reports, so every expectation follows the real font metrics
// instead of fixed pixel counts.
std::int32_t widthOf(const GdiFont& font, std::u16string_view text)
{
    std::vector<std::int32_t> advances;
    font.advances(text, advances);
    return std::int32_t(totalAdvance(advances));
}

struct LayoutCase {
    const char* name;
    std::u16string text;
    // Box width in characters of "字" (the font's full width), plus pixels.
    double boxChars;
    std::uint32_t format;
    std::vector<std::u16string> lines;
};

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, BreaksLinesLikeDrawText)
{
    const LayoutCase& c = GetParam();
    const auto font = GdiFont::get(songFont(-100));
    ASSERT_TRUE(font->valid());
    const std::int32_t full = widthOf(*font, u"字");
    // Width is boxChars full-width characters, truncated to an integer; e.g. 3.5 fits three CJK
    // characters but not four. The height of 5000 leaves enough room that no case is cut off
    // vertically.
    const Rect box{0, 0, std::int32_t(c.boxChars * full), 5000};
    const TextLayout layout = layoutText(*font, c.text, box, c.format);
    std::vector<std::u16string> lines;
    for (const TextLine& line : layout.lines) {
        lines.push_back(line.text);
        // Each line carries one advance per UTF-16 unit of its own text, even after breaking or
        // prefix removal.
        EXPECT_EQ(line.advances.size(), line.text.size());
    }
    EXPECT_EQ(lines, c.lines);
}

// A word wider than the box keeps a line to itself, and a comma is pulled onto the line with the
// character before it. CR LF, LF and an empty line each end a line. Without DT_NOPREFIX, "&&"
// becomes "&" and a lone "&" is dropped. Spaces at a break belong to neither line.
INSTANTIATE_TEST_SUITE_P(
    Cases, Layout,
    ::testing::Values(
        LayoutCase{
            "cjk_breaks_between_characters", u"一二三四五六七", 3.5, DT_WORDBREAK, {u"一二三", u"四五六", u"七"}},
        LayoutCase{"no_wrap_without_wordbreak", u"一二三四五六七", 3.5, 0, {u"一二三四五六七"}},
        LayoutCase{"latin_breaks_at_spaces", u"ab cd ef", 2.6, DT_WORDBREAK, {u"ab cd", u"ef"}},
        LayoutCase{"long_word_stays_whole", u"abcdefghij kl", 2, DT_WORDBREAK, {u"abcdefghij", u"kl"}},
        LayoutCase{"closing_punctuation_stays_with_its_line", u"一二三，四", 3, DT_WORDBREAK, {u"一二", u"三，四"}},
        LayoutCase{"line_breaks_in_the_text", u"一\r\n二\n\n三", 10, DT_WORDBREAK, {u"一", u"二", u"", u"三"}},
        LayoutCase{"single_line_ignores_breaks", u"一\n二", 10, DT_SINGLELINE | DT_NOPREFIX, {u"一\n二"}},
        LayoutCase{"prefixes_removed", u"a&&b&c", 10, 0, {u"a&bc"}},
        LayoutCase{"prefixes_kept_with_noprefix", u"a&&b", 10, DT_NOPREFIX, {u"a&&b"}},
        LayoutCase{"spaces_at_a_break_are_dropped", u"ab   cd", 1.2, DT_WORDBREAK, {u"ab", u"cd"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextLayout, AlignsEachLineAndSpacesLinesByHeightAndLeading)
{
    const auto font = GdiFont::get(songFont(-100));
    const std::int32_t full = widthOf(*font, u"字");
    // Five full-width characters wide, starting at x 1000: seven characters wrap as five and two,
    // leaving 3 * full of spare width on the second line.
    const Rect box{1000, 2000, 1000 + 5 * full, 9000};
    const std::u16string text = u"一二三四五六七";

    const TextLayout left = layoutText(*font, text, box, DT_WORDBREAK);
    const TextLayout centred = layoutText(*font, text, box, DT_WORDBREAK | DT_CENTER | DT_EXTERNALLEADING);
    const TextLayout right = layoutText(*font, text, box, DT_WORDBREAK | DT_RIGHT);
    ASSERT_EQ(left.lines.size(), 2u);
    ASSERT_EQ(centred.lines.size(), 2u);
    ASSERT_EQ(right.lines.size(), 2u);

    EXPECT_EQ(left.lines[0].origin, (Point{1000, 2000}));
    EXPECT_EQ(left.lines[1].origin, (Point{1000, 2000 + font->height()}));
    // Centring offsets the two-character line by half the spare width, (5 * full - 2 * full) / 2.
    // DT_EXTERNALLEADING adds the font's external leading between lines.
    EXPECT_EQ(centred.lines[1].origin,
              (Point{1000 + (5 * full - 2 * full) / 2, 2000 + font->height() + font->externalLeading()}));
    EXPECT_EQ(right.lines[1].origin.x, 1000 + 5 * full - 2 * full);
    // Without DT_EXTERNALLEADING the block height is just the sum of the line heights.
    EXPECT_EQ(left.height, 2 * font->height());
}

TEST(TextLayout, SingleLineCanBeCentredVertically)
{
    const auto font = GdiFont::get(songFont(-100));
    const Rect box{0, 0, 1000, 1000};
    const TextLayout middle = layoutText(*font, u"中", box, DT_SINGLELINE | DT_VCENTER);
    const TextLayout bottom = layoutText(*font, u"中", box, DT_SINGLELINE | DT_BOTTOM);
    // Vertical centring splits the leftover height with integer division. DT_BOTTOM puts the
    // line's bottom on the box's bottom edge.
    EXPECT_EQ(middle.lines.at(0).origin.y, (1000 - font->height()) / 2);
    EXPECT_EQ(bottom.lines.at(0).origin.y, 1000 - font->height());
}

TEST(TextLayout, ExpandedTabsReachTheNextStop)
{
    const auto font = GdiFont::get(songFont(-100));
    const std::int32_t x = widthOf(*font, u"x");
    const TextLayout layout = layoutText(*font, u"ab\tc", Rect{0, 0, 10000, 1000}, DT_EXPANDTABS);
    const auto& advances = layout.lines.at(0).advances;
    // The advances of "a", "b" and the tab together reach the first stop at eight widths of "x",
    // so the tab takes whatever width "ab" leaves.
    EXPECT_EQ(advances[0] + advances[1] + advances[2], 8 * x);
}

TEST(TextLayout, SurrogatePairsGetOneAdvance)
{
    const auto font = GdiFont::get(songFont(-100));
    std::vector<std::int32_t> advances;
    // U+20000 lies outside the BMP and takes two UTF-16 units, so there are four advances. The
    // whole width sits on the first unit of the pair and the trailing unit gets zero.
    font->advances(u"a\U00020000b", advances);
    ASSERT_EQ(advances.size(), 4u);
    EXPECT_EQ(advances[2], 0);
}

struct AlignCase {
    const char* name;
    std::uint32_t align;
    std::int32_t escapement;
    // Expected offset of the top-left corner from the anchor, in multiples
    // of the text's width and of the font's ascent and height.
    double widths, ascents, heights;
};

class Align : public ::testing::TestWithParam<AlignCase> {};

TEST_P(Align, PutsTheTopLeftCornerWhereTheAnchorSays)
{
    const AlignCase& c = GetParam();
    LogFont lf = songFont(-100);
    lf.escapement = c.escapement;
    const auto font = GdiFont::get(lf);
    const std::int32_t width = widthOf(*font, u"中文");
    // The anchor is (1000, 2000) and the current position (0, 0) plays no part here, since
    // TA_UPDATECP is not set.
    const AlignedText placed = alignText(c.align, {1000, 2000}, {0, 0}, lf, u"中文", {});
    const double along = c.widths * width;
    // E.g. baseline has ascents -1, so the corner sits one ascent above the anchor.
    // centre_baseline also moves half the width back along the text.
    const double down = c.ascents * font->ascent() + c.heights * font->height();
    if (c.escapement == 0) {
        EXPECT_EQ(placed.origin,
                  (Point{1000 + std::int32_t(std::lround(along)), 2000 + std::int32_t(std::lround(down))}));
    } else { // a quarter turn: along the text is up the page, down is to the right
        EXPECT_EQ(placed.origin,
                  (Point{1000 + std::int32_t(std::lround(down)), 2000 - std::int32_t(std::lround(along))}));
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, Align,
                         ::testing::Values(AlignCase{"top_left", 0, 0, 0, 0, 0},
                                           AlignCase{"baseline", TA_BASELINE, 0, 0, -1, 0},
                                           AlignCase{"bottom", TA_BOTTOM, 0, 0, 0, -1},
                                           AlignCase{"right", TA_RIGHT, 0, -1, 0, 0},
                                           AlignCase{"centre_baseline", TA_CENTER | TA_BASELINE, 0, -0.5, -1, 0},
                                           AlignCase{"right_turned", TA_RIGHT, 900, -1, 0, 0},
                                           AlignCase{"baseline_turned", TA_BASELINE, 900, 0, -1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextAlign, UpdateCpDrawsFromThePositionAndMovesIt)
{
    const LogFont lf = songFont(-100);
    const std::int32_t width = widthOf(*GdiFont::get(lf), u"中文");
    // With TA_UPDATECP the anchor is ignored: the text starts at the current position, and the
    // position then moves on by the text's width.
    const AlignedText left = alignText(TA_UPDATECP, {0, 0}, {500, 600}, lf, u"中文", {});
    EXPECT_EQ(left.origin, (Point{500, 600}));
    EXPECT_EQ(left.position, (Point{500 + width, 600}));
    const AlignedText right = alignText(TA_UPDATECP | TA_RIGHT, {0, 0}, {500, 600}, lf, u"中文", {});
    // With TA_RIGHT the text ends at the current position, and the position moves back to where
    // the text starts.
    EXPECT_EQ(right.origin, (Point{500 - width, 600}));
    EXPECT_EQ(right.position, (Point{500 - width, 600}));
}

} // namespace
