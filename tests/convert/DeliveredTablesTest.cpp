// The tables delivered inside the program: their format, their content rules,
// their order and the rows that the conversion's examples rely on.

#include "client/convert/Converter.hpp"
#include "client/convert/Resources.hpp"
#include "client/convert/Tables.hpp"
#include "tests/convert/Fixtures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace convert {
namespace {

// Resource names of the six delivered tables, checked in ResourceFormat.
const char* const kTableNames[] = {"DistinctWord", "OnlyWordPY", "OnlyWordPYSD",
                                   "MuchWord",     "MuchWordPY", "MuchWordPYSD"};

// Parallel with kPlainOfToned: the toned vowel at index i has the plain vowel at the same index,
// four tones per vowel.
constexpr std::u16string_view kToned = u"āáǎàēéěèīíǐìōóǒòūúǔùǖǘǚǜ";
constexpr std::u16string_view kPlainOfToned = u"aaaaeeeeiiiioooouuuuüüüü";

bool isLower(char16_t c)
{
    return (c >= u'a' && c <= u'z') || c == u'ü';
}

// A toneless syllable: first letter upper case, the rest lower case ("Nü").
bool isTonelessSyllable(std::u16string_view s)
{
    // Empty strings fail; only A–Z or Ü may start the syllable, and only a–z or ü may follow.
    return !s.empty() && ((s[0] >= u'A' && s[0] <= u'Z') || s[0] == u'Ü') &&
           std::all_of(s.begin() + 1, s.end(), isLower);
}

// The toneless syllable that a toned one spells, or empty when it is not one
// syllable with at most one tone mark, capitalised as the tables require.
WideString tonelessOf(std::u16string_view toned)
{
    // Swaps each toned vowel for its plain one and counts the marks; "Nǚ" gives "Nü" with one
    // mark.
    WideString plain;
    int marks = 0;
    for (const char16_t c : toned) {
        const std::size_t at = kToned.find(c);
        if (at == std::u16string_view::npos) {
            plain.push_back(c);
            continue;
        }
        ++marks;
        plain.push_back(kPlainOfToned[at]);
    }
    // Two marks, or an empty input, cannot be one syllable.
    if (marks > 1 || plain.empty())
        return {};
    const bool startsWithTone = kToned.find(toned[0]) != std::u16string_view::npos;
    if (startsWithTone) {
        // A syllable that begins with a toned vowel is lower case in the toned table, so its plain
        // letter is capitalised to match the toneless one: "ài" becomes "Ai". ü has no ASCII
        // offset and is mapped to Ü by hand.
        plain[0] = plain[0] == u'ü' ? u'Ü' : static_cast<char16_t>(plain[0] - (u'a' - u'A'));
    } else if (!isTonelessSyllable(toned.substr(0, 1))) {
        return {};
    }
    // "De", with no mark, comes back unchanged as "De".
    return isTonelessSyllable(plain) ? plain : WideString{};
}

std::vector<std::u16string_view> syllablesOf(std::u16string_view reading)
{
    std::vector<std::u16string_view> syllables;
    // Every syllable must end in "@$": "A@$Bà@$" gives {"A", "Bà"}. Text left after the last mark
    // gives an empty list, which fails the count checks of the callers.
    for (std::size_t pos = 0; pos < reading.size();) {
        const std::size_t mark = reading.find(u"@$", pos);
        if (mark == std::u16string_view::npos)
            return {}; // text after the last mark
        syllables.push_back(reading.substr(pos, mark - pos));
        pos = mark + 2;
    }
    return syllables;
}

// Sort key of a reading: letters joined, lower case, ü after u and before v.
std::string orderKey(const std::vector<std::u16string_view>& syllables)
{
    std::string key;
    for (const auto syllable : syllables) {
        for (const char16_t c : syllable) {
            // Writing ü as "u~" sorts it after every u-spelling, since '~' follows the ASCII
            // letters, and before v, since 'u' precedes 'v': "nuan" < "nu~" < "v".
            if (c == u'ü' || c == u'Ü')
                key += "u~";
            else
                key.push_back(static_cast<char>(c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c));
        }
    }
    return key;
}

TEST(DeliveredTables, ResourceFormat)
{
    for (const char* name : kTableNames) {
        SCOPED_TRACE(name);
        const auto bytes = findResource(name);
        ASSERT_TRUE(bytes);
        // Each resource is padded to a multiple of 4 bytes; withoutPadding may strip at most 3 of
        // them, and the text must not end in CRLF.
        EXPECT_EQ(bytes->size() % 4, 0u);
        const std::string_view text = withoutPadding(*bytes);
        EXPECT_LE(bytes->size() - text.size(), 3u);
        EXPECT_NE(text.substr(text.size() - 2), "\r\n");
        const Table table = LoadTable(name);
        for (std::size_t i = 0; i < table.size(); ++i) {
            // Every row is non-empty and holds no CR, LF or tab, so row splitting and the
            // tab-separated output stay unambiguous.
            ASSERT_FALSE(table[i].empty()) << "entry " << i;
            ASSERT_EQ(table[i].find_first_of(u"\r\n\t"), WideString::npos) << "entry " << i;
        }
    }
    EXPECT_EQ(findResource("DistinctWord")->size(), 83'608u);
}

TEST(DeliveredTables, CountsAndLastIndexes)
{
    const DictionaryTables& t = testing::deliveredTables();
    // Key and reading tables have equal lengths, and each last index is its table's size minus
    // one.
    EXPECT_EQ(t.DistinctWord.size(), 20'902u);
    EXPECT_EQ(t.OnlyWordPY.size(), 20'902u);
    EXPECT_EQ(t.OnlyWordPYSD.size(), 20'902u);
    EXPECT_EQ(t.MuchWord.size(), 28'657u);
    EXPECT_EQ(t.MuchWordPY.size(), 28'657u);
    EXPECT_EQ(t.MuchWordPYSD.size(), 28'657u);
    EXPECT_EQ(t.lastDistinctWord, 20'901);
    EXPECT_EQ(t.lastMuchWord, 28'656);
}

TEST(DeliveredTables, CharacterRules)
{
    const DictionaryTables& t = testing::deliveredTables();
    std::set<std::u16string_view> seen;
    std::string previousKey;
    for (std::size_t i = 0; i < t.DistinctWord.size(); ++i) {
        SCOPED_TRACE(i);
        // Each character is one UTF-16 unit and appears once; its toned reading must reduce by
        // tonelessOf to its toneless reading.
        ASSERT_EQ(t.DistinctWord[i].size(), 1u);
        ASSERT_TRUE(seen.insert(t.DistinctWord[i]).second);
        ASSERT_TRUE(isTonelessSyllable(t.OnlyWordPY[i]));
        ASSERT_EQ(tonelessOf(t.OnlyWordPYSD[i]), t.OnlyWordPY[i]);
        const std::string key = orderKey({t.OnlyWordPY[i]});
        // Rows are sorted by toneless reading; equal keys may follow each other.
        ASSERT_LE(previousKey, key);
        previousKey = key;
    }
}

TEST(DeliveredTables, PhraseRules)
{
    const DictionaryTables& t = testing::deliveredTables();
    const std::set<char16_t> characters = [&] {
        std::set<char16_t> set;
        for (const std::u16string_view c : t.DistinctWord)
            set.insert(c[0]);
        return set;
    }();
    std::string previousKey;
    for (std::size_t i = 0; i < t.MuchWord.size(); ++i) {
        SCOPED_TRACE(i);
        const std::u16string_view phrase = t.MuchWord[i];
        // A phrase has 2 to 32 characters, each listed in DistinctWord, and both readings hold
        // exactly one syllable per character.
        ASSERT_GE(phrase.size(), 2u);
        ASSERT_LE(phrase.size(), 32u);
        for (const char16_t c : phrase)
            ASSERT_TRUE(characters.count(c));
        const auto toneless = syllablesOf(t.MuchWordPY[i]);
        const auto toned = syllablesOf(t.MuchWordPYSD[i]);
        ASSERT_EQ(toneless.size(), phrase.size());
        ASSERT_EQ(toned.size(), phrase.size());
        for (std::size_t s = 0; s < toned.size(); ++s) {
            ASSERT_TRUE(isTonelessSyllable(toneless[s]));
            ASSERT_EQ(tonelessOf(toned[s]), toneless[s]);
        }
        const std::string key = orderKey(toneless);
        ASSERT_LE(previousKey, key);
        previousKey = key;
    }
}

TEST(DeliveredTables, TellingRows)
{
    const DictionaryTables& t = testing::deliveredTables();
    const auto character = [&](std::u16string_view c) {
        // A key missing from the table gives an index equal to the size, so at() throws and the
        // test fails.
        const auto at = std::find(t.DistinctWord.begin(), t.DistinctWord.end(), c) - t.DistinctWord.begin();
        return std::pair(WideString(t.OnlyWordPY.at(at)), WideString(t.OnlyWordPYSD.at(at)));
    };
    EXPECT_EQ(t.DistinctWord.front(), u"吖");
    EXPECT_EQ(character(u"吖"), std::pair(WideString(u"A"), WideString(u"ā")));
    EXPECT_EQ(character(u"爱"), std::pair(WideString(u"Ai"), WideString(u"ài")));
    EXPECT_EQ(character(u"的"), std::pair(WideString(u"De"), WideString(u"De")));
    EXPECT_EQ(character(u"女"), std::pair(WideString(u"Nü"), WideString(u"Nǚ")));
    EXPECT_EQ(character(u"行"), std::pair(WideString(u"Hang"), WideString(u"Háng")));
    EXPECT_EQ(t.DistinctWord.back(), u"咗");
    EXPECT_EQ(character(u"咗"), std::pair(WideString(u"Zuo"), WideString(u"Zuo")));

    const auto phrase = [&](std::u16string_view p) {
        const auto at = std::find(t.MuchWord.begin(), t.MuchWord.end(), p) - t.MuchWord.begin();
        return std::tuple(static_cast<std::size_t>(at), WideString(t.MuchWordPY.at(at)),
                          WideString(t.MuchWordPYSD.at(at)));
    };
    // The phrase 阿爸 is row 0, 爱国 is row 11 and 祖祖辈辈 is the last row, fixing where the sort puts
    // them.
    EXPECT_EQ(phrase(u"阿爸"), std::tuple(0u, WideString(u"A@$Ba@$"), WideString(u"A@$Bà@$")));
    EXPECT_EQ(phrase(u"爱国"), std::tuple(11u, WideString(u"Ai@$Guo@$"), WideString(u"ài@$Guó@$")));
    EXPECT_EQ(std::get<1>(phrase(u"行人")), u"Xing@$Ren@$");
    EXPECT_EQ(std::get<2>(phrase(u"行人")), u"Xíng@$Rén@$");
    EXPECT_EQ(std::get<2>(phrase(u"银行")), u"Yín@$Háng@$");
    EXPECT_EQ(phrase(u"祖祖辈辈"),
              std::tuple(t.MuchWord.size() - 1, WideString(u"Zu@$Zu@$Bei@$Bei@$"), WideString(u"Zǔ@$Zǔ@$Bèi@$Bèi@$")));
}

TEST(DeliveredTables, ConvertTheWorkedExamples)
{
    // Default options give toned Pinyin, each syllable closed by a tab.
    const Converter converter(testing::deliveredTables());
    ConversionState state;
    ConvertOptions options;
    EXPECT_EQ(convertInput(converter, state, u"爱国人", options), u"ài\tGuó\tRén\t");
    EXPECT_EQ(convertInput(converter, state, u"行", options), u"Háng\t");
    EXPECT_EQ(convertInput(converter, state, u"行人银行", options), u"Xíng\tRén\tYín\tHáng\t");
    // With hanziOnly off, the full-width punctuation passes through into the output.
    options.hanziOnly = false;
    EXPECT_EQ(convertInput(converter, state, u"我爱国，好！", options), u"Wǒ\tài\tGuó\t，Hǎo\t！");
}

// Texts stitched from phrase tails and heads overlap many phrases at once; the
// one-scan passes must give what the literal sequence over the whole tables gives.
TEST(DeliveredTables, PassesMatchTheLiteralSequenceOnStitchedTexts)
{
    const DictionaryTables& t = testing::deliveredTables();
    const Converter converter(t);
    std::mt19937 rng(2052);
    for (int round = 0; round < 12; ++round) {
        WideString text;
        // Each round joins 30 pieces, each a suffix from cut or a prefix of cut + 1 units of a
        // random phrase, so no piece is empty.
        for (int j = 0; j < 30; ++j) {
            const std::u16string_view phrase = t.MuchWord[rng() % t.MuchWord.size()];
            const std::size_t cut = rng() % phrase.size();
            text += rng() % 2 ? phrase.substr(cut) : phrase.substr(0, cut + 1);
            // One time in six, one of the seven single units of that string is added between
            // pieces.
            if (rng() % 6 == 0)
                text += std::u16string_view(u"，\r\n@$x龘").substr(rng() % 7, 1);
        }
        // Marks are stripped first, as ConvertText does, so both sides see the same source.
        const WideString source = removeSyllableMarks(text);
        const WideString expected =
            testing::literalPass(testing::literalPass(source, t.MuchWord, t.MuchWordPYSD, t.lastMuchWord, u""),
                                 t.DistinctWord, t.OnlyWordPYSD, t.lastDistinctWord, u"@$");
        ASSERT_EQ(converter.CharPassToned(converter.PhrasePassToned(source)), expected) << "round " << round;
    }
}

} // namespace
} // namespace convert
