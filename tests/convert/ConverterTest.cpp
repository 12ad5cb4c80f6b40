/*
 * Tests Converter's phrase and character passes, ConvertText and convertInput on a small fixture
 * table set. Worked cases pin exact outputs, and random texts are checked against
 * testing::literalPass, which applies the table rows one by one. A phrase pass always runs before
 * the character pass, so phrases claim their characters first. The last tests cover
 * applyLetterCase and normaliseLineBreaks on their own.
 */
#include "client/convert/Converter.hpp"
#include "tests/convert/Fixtures.hpp"

#include <gtest/gtest.h>

#include <random>

namespace convert {
namespace {

using testing::literalPass;
using testing::smallTables;

class ConverterTest : public ::testing::Test {
protected:
    DictionaryTables tables = smallTables();
    Converter converter{tables};

    // Runs the phrase pass and then the character pass, picking the toneless or toned pair by
    // tone.
    WideString marked(const WideString& text, Tone tone) const
    {
        return tone == Tone::None ? converter.CharPassToneless(converter.PhrasePassToneless(text))
                                  : converter.CharPassToned(converter.PhrasePassToned(text));
    }
};

TEST_F(ConverterTest, WorkedExamples)
{
    struct Case {
        WideString input, toned, toneless, chars;
    };
    // 行 alone takes the character reading Háng, but inside 行人 the phrase gives Xíng, so the phrase
    // pass must come first.
    const Case cases[] = {
        {u"爱国人", u"ài@$Guó@$Rén@$", u"Ai@$Guo@$Ren@$", u"爱@$国@$人@$"},
        {u"行", u"Háng@$", u"Hang@$", u"行@$"},
        {u"行人银行", u"Xíng@$Rén@$Yín@$Háng@$", u"Xing@$Ren@$Yin@$Hang@$", u"行@$人@$银@$行@$"},
        {u"我爱国，好！", u"Wǒ@$ài@$Guó@$，Hǎo@$！", u"Wo@$Ai@$Guo@$，Hao@$！", u"我@$爱@$国@$，好@$！"},
        {u"X爱Y", u"Xài@$Y", u"XAi@$Y", u"X爱@$Y"}, // unknown text stays, unmarked
        {u"", u"", u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(marked(c.input, Tone::Marks), c.toned);
        EXPECT_EQ(marked(c.input, Tone::None), c.toneless);
        EXPECT_EQ(converter.MarkCharsPass(c.input), c.chars);
    }
}

TEST_F(ConverterTest, TypedSyllableMarksAreRemovedBeforeConversion)
{
    // The typed "@$" is stripped from SourceText, and the output ends each syllable with a tab
    // instead of "@$".
    ConversionState state{u"ab@$c爱", u""};
    converter.ConvertText(state, Layout::PinyinOnly, Tone::Marks, 18, false);
    EXPECT_EQ(state.SourceText, u"abc爱");
    EXPECT_EQ(state.WorkText, u"abcài\t");
}

TEST_F(ConverterTest, FilteredInputThatEndsEmptyConvertsNothing)
{
    ConversionState state{u"stale", u"stale"};
    EXPECT_EQ(convertInput(converter, state, u"abc, 123!", ConvertOptions{}), u"");
    EXPECT_EQ(state.WorkText, u"");
    EXPECT_EQ(state.SourceText, u"stale"); // ConvertText never ran
    EXPECT_EQ(convertInput(converter, state, u"", ConvertOptions{}), u"");
}

TEST_F(ConverterTest, KeysWithoutAReadingConvertNothing)
{
    // With OnlyWordPYSD empty, no character has a toned reading and stays as typed. MuchWordPYSD
    // keeps one row, so only phrase row 0 (阿爸) converts. The toneless tables are untouched, so the
    // toneless passes still convert everything.
    DictionaryTables broken = tables;
    broken.OnlyWordPYSD.clear();
    broken.MuchWordPYSD = Table{u"A@$Bà@$"}; // shorter than its key table
    const Converter partial(broken);
    EXPECT_EQ(partial.CharPassToned(partial.PhrasePassToned(u"阿爸爱国人")), u"A@$Bà@$爱国人");
    EXPECT_EQ(partial.CharPassToneless(partial.PhrasePassToneless(u"爱国人")), u"Ai@$Guo@$Ren@$");
}

// Random tables over a small alphabet make many overlapping, nested and repeated
// phrases; the one-scan pass must give the text of the literal sequence.
TEST(ReplacementPass, MatchesTheLiteralSequenceOnRandomTablesAndTexts)
{
    std::mt19937 rng(20261213);
    const std::u16string alphabet = u"甲乙丙丁戊己";
    const std::u16string others = u"a，\r\n@$ 中";
    auto pick = [&](const std::u16string& from) { return from[rng() % from.size()]; };
    for (int round = 0; round < 400; ++round) {
        WideString keyText, readingText;
        // Between 1 and 12 rows, joined by CRLF like the table text.
        const int count = 1 + static_cast<int>(rng() % 12);
        for (int i = 0; i < count; ++i) {
            const int length = static_cast<int>(rng() % 4); // 0 makes an empty key
            for (int j = 0; j < length; ++j)
                keyText.push_back(pick(alphabet));
            // Row i reads "R", then the letter 'a' + i, then "@$": row 0 gives "Ra@$", row 2 gives
            // "Rc@$", so the output shows which row matched.
            WideString reading = u"R@$";
            reading.insert(1, 1, static_cast<char16_t>(u'a' + i));
            readingText += reading;
            if (i + 1 < count) {
                keyText += u"\r\n";
                readingText += u"\r\n";
            }
        }
        const Table keys(keyText), readings(readingText);
        // Ranges from -1 to count - 1; with count 3, rng() % 4 gives 0..3, minus 1.
        const std::int32_t last = static_cast<std::int32_t>(rng() % (count + 1)) - 1;
        const ReplacementPass pass(keys, readings, last, u"~");
        for (int t = 0; t < 20; ++t) {
            WideString text;
            const int length = static_cast<int>(rng() % 30);
            for (int j = 0; j < length; ++j)
                text.push_back(rng() % 5 == 0 ? pick(others) : pick(alphabet));
            ASSERT_EQ(pass.apply(text), literalPass(text, keys, readings, last, u"~"))
                << "round " << round << " text " << t;
        }
    }
}

TEST_F(ConverterTest, ConvertTextMatchesTheLiteralPassesOnRandomTexts)
{
    std::mt19937 rng(7);
    std::vector<std::u16string_view> pieces(tables.MuchWord.begin(), tables.MuchWord.end());
    pieces.insert(pieces.end(), tables.DistinctWord.begin(), tables.DistinctWord.end());
    for (const std::u16string_view extra : {u"，", u"\r\n", u"@$", u"@", u"$", u"x", u"龘", u" "})
        pieces.push_back(extra);
    for (int round = 0; round < 300; ++round) {
        WideString text;
        const int length = static_cast<int>(rng() % 25);
        for (int j = 0; j < length; ++j)
            text += pieces[rng() % pieces.size()];
        // ConvertText strips typed syllable marks itself, so the passes are compared on the
        // stripped text.
        const WideString source = removeSyllableMarks(text);
        for (const Tone tone : {Tone::Marks, Tone::None}) {
            const Table& phraseReadings = tone == Tone::None ? tables.MuchWordPY : tables.MuchWordPYSD;
            const Table& charReadings = tone == Tone::None ? tables.OnlyWordPY : tables.OnlyWordPYSD;
            const WideString expected =
                literalPass(literalPass(source, tables.MuchWord, phraseReadings, tables.lastMuchWord, u""),
                            tables.DistinctWord, charReadings, tables.lastDistinctWord, u"@$");
            ASSERT_EQ(marked(source, tone), expected);
            ConversionState state{text, u""};
            converter.ConvertText(state, Layout::PinyinOnly, tone, 18, false);
            // ConvertText's work text equals the literal result with each "@$" turned into a tab
            // and line breaks normalised.
            WideString tabbed = testing::replaceAll(expected, u"@$", u"\t");
            ASSERT_EQ(state.WorkText, normaliseLineBreaks(tabbed));
        }
        // MarkCharsPass must behave as a literal pass whose readings are the characters
        // themselves.
        ASSERT_EQ(converter.MarkCharsPass(source),
                  literalPass(source, tables.DistinctWord, tables.DistinctWord, tables.lastDistinctWord, u"@$"));
    }
}

TEST(LetterCase, ChangesEveryLetterIncludingToneMarks)
{
    EXPECT_EQ(applyLetterCase(u"Wǒ\tài\tGuó\tlǜ\tNǚ\t中", LetterCase::Upper), u"WǑ\tÀI\tGUÓ\tLǛ\tNǙ\t中");
    EXPECT_EQ(applyLetterCase(u"Nǚ\tÀI\tZhōng", LetterCase::Lower), u"nǚ\tài\tzhōng");
    EXPECT_EQ(applyLetterCase(u"ài\tGuó", LetterCase::FirstUpper), u"ài\tGuó");
    // A letter outside the BMP, held as a surrogate pair, must still be upper-cased.
    EXPECT_EQ(applyLetterCase(u"\U00010428", LetterCase::Upper), u"\U00010400"); // outside the BMP
}

TEST(LineBreaks, EveryBreakBecomesCrLfButALoneLf)
{
    // A lone CR and a CRLF become CRLF, and a lone LF stays: "d\r\r\n" gives "d\r\n\r\n".
    EXPECT_EQ(normaliseLineBreaks(u"a\rb\r\nc\nd\r\r\n"), u"a\r\nb\r\nc\nd\r\n\r\n");
    EXPECT_EQ(normaliseLineBreaks(u"a\r\nb"), u"a\r\nb");
}

} // namespace
} // namespace convert
