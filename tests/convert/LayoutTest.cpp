/*
 * Checks the text convertInput produces for the output pane. The options cover layout, tone marks,
 * letter case, a per-line syllable count and the Hanzi-only filter, and conversion uses the small
 * in-memory tables. Each LayoutCase carries its options and the expected pane text, and two
 * parameter sets, worked examples and edge cases, run through one TEST_P named by the case's name
 * field. A last test calls layoutPinyinAbove directly with reading and Hanzi lists of unequal
 * length.
 */
#include "client/convert/Converter.hpp"
#include "tests/convert/Fixtures.hpp"

#include <gtest/gtest.h>

namespace convert {
namespace {

struct LayoutCase {
    const char* name;
    WideString input;
    Layout layout;
    bool hanziOnly;
    Tone tone;
    int perLine;
    LetterCase letterCase;
    WideString expected; // ⇥ written as \t, ↵ as \r\n
};

// gtest calls this to print a parameter, so a failure shows the case name instead of the raw field
// bytes.
void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, GivesTheOutputPaneText)
{
    const LayoutCase& c = GetParam();
    // Built once and shared by every case, while the state is made fresh for each case so nothing
    // carries from one case to the next.
    static const Converter converter(testing::smallTables());
    ConversionState state;
    // ConvertOptions takes its fields in a different order from LayoutCase, so they must be given
    // here as tone, layout, perLine, letterCase, hanziOnly.
    const ConvertOptions options{c.tone, c.layout, c.perLine, c.letterCase, c.hanziOnly};
    EXPECT_EQ(convertInput(converter, state, c.input, options), c.expected);
}

constexpr auto Only = Layout::PinyinOnly;
constexpr auto Above = Layout::PinyinAbove;
constexpr auto Marks = Tone::Marks;
constexpr auto None = Tone::None;
constexpr auto First = LetterCase::FirstUpper;

// As the expected texts show, each syllable is followed by a tab, and with perLine k every k-th
// syllable's tab becomes CR LF. For example, only_on_k2 gives Ai⇥Guo↵Ren⇥.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, LayoutTest,
    ::testing::Values(
        LayoutCase{"only_on", u"爱国人", Only, true, Marks, 18, First, u"ài\tGuó\tRén\t"},
        LayoutCase{"only_on_k2", u"爱国人", Only, true, None, 2, First, u"Ai\tGuo\r\nRen\t"},
        LayoutCase{"only_on_k1", u"爱国人", Only, true, None, 1, First, u"Ai\r\nGuo\r\nRen\r\n"},
        LayoutCase{"above_on_k2", u"爱国人", Above, true, Marks, 2, First, u"ài\tGuó\t\r\n爱\t国\t\r\nRén\t\r\n人\t"},
        LayoutCase{"above_on", u"爱国人", Above, true, Marks, 18, First, u"ài\tGuó\tRén\t\r\n爱\t国\t人\t"},
        LayoutCase{"only_on_trailing", u"爱国Ⅰ", Only, true, Marks, 18, First, u"ài\tGuó\tⅠ"},
        LayoutCase{"above_on_trailing", u"爱国Ⅰ", Above, true, Marks, 18, First, u"ài\tGuó\t\r\n爱\t国\t"},
        LayoutCase{"only_off", u"ab\r\n爱国\r\n\r\nxy 人。", Only, false, Marks, 18, First,
                   u"ab\r\nài\tGuó\t\r\n\r\nxy Rén\t。"},
        LayoutCase{"above_off", u"ab\r\n爱国\r\n\r\nxy 人。", Above, false, Marks, 18, First,
                   u"ab\r\nab\r\nài\tGuó\t\r\n爱\t国\t\r\nxy Rén\t。\r\nxy 人\t。"},
        LayoutCase{
            "above_off_lines", u"我爱国，好！\r\nab 中文\r\n\r\n人", Above, false, Marks, 18, First,
            u"Wǒ\tài\tGuó\t，Hǎo\t！\r\n我\t爱\t国\t，好\t！\r\nab Zhōng\tWén\t\r\nab 中\t文\t\r\nRén\t\r\n人\t"},
        LayoutCase{"above_off_first_line", u"abc\r\n你好", Above, false, None, 18, First,
                   u"abc\r\nabc\r\nNi\tHao\t\r\n你\t好\t"},
        LayoutCase{"above_off_last_line", u"你好\r\nabc", Above, false, None, 18, First, u"Ni\tHao\t\r\n你\t好\t"},
        LayoutCase{"only_upper", u"我爱国", Only, true, Marks, 18, LetterCase::Upper, u"WǑ\tÀI\tGUÓ\t"}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// Here perLine 0 acts as 1 and Hanzi-only filtering drops line breaks. A blank line is kept in the
// pinyin-only layout but dropped when pinyin sits above the Hanzi.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, LayoutTest,
    ::testing::Values(
        // exactly k syllables end with CR LF in pinyin only
        LayoutCase{"only_exactly_k", u"爱国人", Only, true, Marks, 3, First, u"ài\tGuó\tRén\r\n"},
        LayoutCase{"above_k1", u"爱国", Above, true, Marks, 1, First, u"ài\t\r\n爱\t\r\nGuó\t\r\n国\t"},
        LayoutCase{"filter_removes_breaks", u"我爱国，好！\r\nab 中文", Only, true, Marks, 18, First,
                   u"Wǒ\tài\tGuó\tHǎo\tZhōng\tWén\t"},
        LayoutCase{"above_off_no_hanzi", u"abc\r\ndef", Above, false, Marks, 18, First, u"abc\r\nabc"},
        LayoutCase{"above_on_no_hanzi", u"abc", Above, true, Marks, 18, First, u""},
        LayoutCase{"only_off_blank_lines_kept", u"爱\r\n\r\n国", Only, false, Marks, 18, First, u"ài\t\r\n\r\nGuó\t"},
        LayoutCase{"above_off_blank_lines_dropped", u"爱\r\n\r\n国", Above, false, Marks, 18, First,
                   u"ài\t\r\n爱\t\r\nGuó\t\r\n国\t"},
        LayoutCase{"lower", u"女", Only, true, Marks, 18, LetterCase::Lower, u"nǚ\t"},
        LayoutCase{"per_line_zero_counts_as_one", u"爱国", Only, true, None, 0, First, u"Ai\r\nGuo\r\n"}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

TEST(LayoutPairing, NeverReadsPastTheShorterList)
{
    // Three readings against one Hanzi: the Hanzi row still gets one cell per reading, with the
    // two missing ones left as bare tabs.
    EXPECT_EQ(layoutPinyinAbove(u"a@$b@$c@$", u"甲@$", true, 18), u"a\tb\tc\t\r\n甲\t\t\t");
    // With an empty Hanzi list the readings are still laid out, the stray CR included, and no
    // Hanzi is read.
    EXPECT_EQ(layoutPinyinAbove(u"a@$\rb@$", u"", false, 18), u"a\t\r\t\rb\t\r\t");
}

} // namespace
} // namespace convert
