#include "client/convert/InputText.hpp"
#include "client/convert/Tables.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace convert {
namespace {

std::string utf8(std::u16string_view text)
{
    return utf16ToUtf8(text);
}

// The Hanzi of GB 2312 whose GBK codes are also valid two-byte UTF-8 (lead
// byte 0xC2 to 0xDF, second byte 0x80 to 0xBF): 为 is 0xCE 0xAA, "Ϊ" in UTF-8.
std::vector<char16_t> hanziWhoseGbkIsUtf8()
{
    std::vector<char16_t> hanzi;
    for (unsigned lead = 0xC2; lead <= 0xDF; ++lead) {
        for (unsigned trail = 0xA1; trail <= 0xBF; ++trail) {
            if (const auto c = gbkCharOf(static_cast<std::uint16_t>(lead << 8 | trail)))
                hanzi.push_back(*c);
        }
    }
    return hanzi;
}

TEST(InputText, GbkWordsThatAreValidUtf8AreReadAsGbk)
{
    const InputText why = decodeInputText("\xCE\xAA\xCA\xB2\xC3\xB4");
    EXPECT_EQ(why.text, u"为什么");
    EXPECT_EQ(why.encoding, TextEncoding::Gbk);
    EXPECT_EQ(why.replacedBytes, 0u);

    // Runs of two to five of them: a word, whose UTF-8 reading is a jumble.
    const std::vector<char16_t> hanzi = hanziWhoseGbkIsUtf8();
    ASSERT_GT(hanzi.size(), 800u);
    std::mt19937 rng(4);
    for (int round = 0; round < 3000; ++round) {
        std::u16string text;
        for (int i = 0, n = 2 + static_cast<int>(rng() % 4); i < n; ++i)
            text.push_back(hanzi[rng() % hanzi.size()]);
        const std::string bytes = encodeGbk(text);
        ASSERT_TRUE(isValidUtf8(bytes));
        const InputText decoded = decodeInputText(bytes);
        ASSERT_EQ(decoded.text, text) << utf8(text);
        ASSERT_EQ(decoded.encoding, TextEncoding::Gbk) << utf8(text);
    }
}

// Every phrase of the dictionary made of GB 2312 Hanzi whose GBK bytes are
// also valid UTF-8, alone in a file.
TEST(InputText, DeliveredPhrasesInGbkAreReadAsGbk)
{
    const DictionaryTables tables = DictionaryTables::loadEmbedded();
    const auto inGb2312 = [](char16_t c) {
        const auto code = gbkCodeOf(c);
        return code && *code >= 0xB0A1 && *code <= 0xF7FE && (*code & 0xFF) >= 0xA1;
    };
    int validUtf8 = 0;
    for (const std::u16string_view phrase : tables.MuchWord) {
        if (!std::all_of(phrase.begin(), phrase.end(), inGb2312))
            continue;
        const std::string bytes = encodeGbk(phrase);
        if (!isValidUtf8(bytes))
            continue;
        ++validUtf8;
        EXPECT_EQ(decodeInputText(bytes).encoding, TextEncoding::Gbk) << utf8(phrase);
    }
    EXPECT_GT(validUtf8, 500); // the phrases that could be mistaken
}

// Short texts, where the scores have little to go on.
TEST(InputText, ShortTextsAreReadAsWritten)
{
    struct Case {
        std::string bytes;
        std::u16string text;
        TextEncoding encoding;
    };
    const Case cases[] = {
        // UTF-8 symbols and letters, each also a Hanzi in GBK (α is 伪, © is 漏).
        {utf8(u"α"), u"α", TextEncoding::Utf8},
        {utf8(u"Ω"), u"Ω", TextEncoding::Utf8},
        {utf8(u"©2024"), u"©2024", TextEncoding::Utf8},
        {utf8(u"é"), u"é", TextEncoding::Utf8},
        {utf8(u"½ → ¼"), u"½ → ¼", TextEncoding::Utf8},
        {utf8(u"α β γ δ"), u"α β γ δ", TextEncoding::Utf8},
        {utf8(u"Ω = 5 kΩ, α = 0.5"), u"Ω = 5 kΩ, α = 0.5", TextEncoding::Utf8},
        {utf8(u"5 µm, 3 €"), u"5 µm, 3 €", TextEncoding::Utf8},
        {utf8(u"Größe"), u"Größe", TextEncoding::Utf8},
        // GBK words, valid UTF-8 or not.
        {encodeGbk(u"为什么"), u"为什么", TextEncoding::Gbk},
        {encodeGbk(u"什么"), u"什么", TextEncoding::Gbk},
        {encodeGbk(u"谢谢"), u"谢谢", TextEncoding::Gbk}, // "лл" in UTF-8
        {encodeGbk(u"某些"), u"某些", TextEncoding::Gbk},
        {encodeGbk(u"眉毛"), u"眉毛", TextEncoding::Gbk},
        {encodeGbk(u"瘠薄"), u"瘠薄", TextEncoding::Gbk}, // one Hanzi of beyond the BMP in UTF-8
        {encodeGbk(u"中文"), u"中文", TextEncoding::Gbk},
        {encodeGbk(u"你好"), u"你好", TextEncoding::Gbk},
        {encodeGbk(u"Qt 为什么 ok?"), u"Qt 为什么 ok?", TextEncoding::Gbk},
    };
    for (const Case& c : cases) {
        const InputText decoded = decodeInputText(c.bytes);
        EXPECT_EQ(decoded.text, c.text) << c.bytes;
        EXPECT_EQ(decoded.encoding, c.encoding) << c.bytes;
    }
}

TEST(InputText, Utf8ChineseIsReadAsUtf8)
{
    // Every unified ideograph alone, and random runs of them, in UTF-8 (most
    // of which are valid GBK as well).
    std::mt19937 rng(5);
    for (char32_t c = 0x4E00; c <= 0x9FFF; ++c) {
        std::u16string text(1, static_cast<char16_t>(c));
        for (int i = 0, n = c % 7 == 0 ? 1 + static_cast<int>(rng() % 5) : 0; i < n; ++i)
            text.push_back(static_cast<char16_t>(0x4E00 + rng() % 0x5200));
        const InputText decoded = decodeInputText(utf8(text));
        ASSERT_EQ(decoded.text, text) << utf8(text);
        ASSERT_EQ(decoded.encoding, TextEncoding::Utf8) << utf8(text);
    }
}

TEST(InputText, OtherUtf8TextIsReadAsUtf8)
{
    const std::u16string texts[] = {
        u"café",         u"naïve",     u"Größe",         u"déjà vu",       u"Ångström",       u"Łódź",
        u"¿Qué tal?",    u"nǐ hǎo",    u"Lǜ\tNǚ\tài",    u"ZHŌNG",         u"καλημέρα κόσμε", u"привет, мир",
        u"“quoted” — …", u"12 °C ± 1", u"见 Qt 文档 §3", u"\U0001F600 ok", u"繁體中文的句子"};
    for (const std::u16string& text : texts) {
        const InputText decoded = decodeInputText(utf8(text));
        EXPECT_EQ(decoded.encoding, TextEncoding::Utf8) << utf8(text);
        EXPECT_EQ(decoded.text, text) << utf8(text);
    }
}

TEST(InputText, DamagedBytesAreReplacedAndCounted)
{
    struct Case {
        std::string bytes;
        std::u16string text;
        TextEncoding encoding;
        std::uint64_t replaced;
    };
    const Case cases[] = {
        {encodeGbk(u"我爱") + "\xFF" + encodeGbk(u"北京"), u"我爱\uFFFD北京", TextEncoding::Gbk, 1},
        {encodeGbk(u"中") + "\xB0", u"中\uFFFD", TextEncoding::Gbk, 1}, // a lone lead byte at the end
        {utf8(u"我爱") + "\xE5\x8C" + utf8(u"北京"), u"我爱\uFFFD\uFFFD北京", TextEncoding::Utf8, 2},
        {utf8(u"中文") + "\xC0\xAF", u"中文\uFFFD\uFFFD", TextEncoding::Utf8, 2}, // overlong '/'
    };
    for (const Case& c : cases) {
        const InputText decoded = decodeInputText(c.bytes);
        EXPECT_EQ(decoded.text, c.text) << c.bytes;
        EXPECT_EQ(decoded.encoding, c.encoding) << c.bytes;
        EXPECT_EQ(decoded.replacedBytes, c.replaced) << c.bytes;
    }
}

TEST(InputText, IsTheTextAsThePaneHoldsIt)
{
    struct Case {
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {"", u""},
        {std::string("a\0b", 3), u"a b"},
        {"a\nb\rc\r\nd\r\r\ne\n\n", u"a\r\nb\r\nc\r\nd\r\n\r\ne\r\n\r\n"},
        {"\xEF\xBB\xBF" + utf8(u"爱"), u"爱"}, // the byte-order mark goes
        {utf8(u"爱\uFEFF"), u"爱\uFEFF"},      // but only at the start
        {"\xEF\xBB\xBF", u""},
        {encodeGbk(u"中文\r\n") + std::string("\0", 1), u"中文\r\n "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeInputText(c.bytes).text, c.text) << c.bytes;
}

// What an editor writes as "Unicode": UTF-16 after a byte-order mark.
TEST(InputText, Utf16WithByteOrderMarkIsRead)
{
    std::u16string text = u"为什么\r\nab\nc";
    text += u'\0';
    text += u"\U0001F600";
    std::string littleEndian = "\xFF\xFE", bigEndian = "\xFE\xFF";
    for (const char16_t unit : text) {
        littleEndian += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
        bigEndian += {static_cast<char>(unit >> 8), static_cast<char>(unit & 0xFF)};
    }
    struct Case {
        std::string bytes;
        std::u16string text;
        TextEncoding encoding;
        std::uint64_t replaced;
    };
    const std::u16string asPane = u"为什么\r\nab\r\nc \U0001F600";
    const Case cases[] = {
        {littleEndian, asPane, TextEncoding::Utf16Le, 0},
        {bigEndian, asPane, TextEncoding::Utf16Be, 0},
        {littleEndian + "x", asPane + u"\uFFFD", TextEncoding::Utf16Le, 1},        // an odd byte at the end
        {littleEndian + "\x3D\xD8", asPane + u"\uFFFD", TextEncoding::Utf16Le, 2}, // half a pair
        {bigEndian + std::string("\xDE\x00", 2) + bigEndian, asPane + u"\uFFFD\uFEFF" + asPane, TextEncoding::Utf16Be,
         2},
        {"\xFF\xFE", u"", TextEncoding::Utf16Le, 0},
    };
    for (const Case& c : cases) {
        const InputText decoded = decodeInputText(c.bytes);
        EXPECT_EQ(decoded.text, c.text) << testing::PrintToString(c.bytes);
        EXPECT_EQ(decoded.encoding, c.encoding) << testing::PrintToString(c.bytes);
        EXPECT_EQ(decoded.replacedBytes, c.replaced) << testing::PrintToString(c.bytes);
    }
    // Without the mark, or with an encoding asked for, the bytes are not UTF-16.
    EXPECT_NE(decodeInputText(littleEndian.substr(2)).encoding, TextEncoding::Utf16Le);
    EXPECT_EQ(decodeInputText(littleEndian, InputEncoding::Utf8).encoding, TextEncoding::Utf8);
}

TEST(InputText, TheEncodingAskedForIsUsed)
{
    const std::string why = "\xCE\xAA\xCA\xB2\xC3\xB4";
    EXPECT_EQ(decodeInputText(why, InputEncoding::Utf8).text, u"Ϊʲô");
    EXPECT_EQ(decodeInputText(why, InputEncoding::Gbk).text, u"为什么");
    const InputText forced = decodeInputText(encodeGbk(u"爱国"), InputEncoding::Utf8);
    EXPECT_EQ(forced.encoding, TextEncoding::Utf8);
    EXPECT_EQ(forced.replacedBytes, 4u);
}

// The choice is made on the first kEncodingSampleBytes after the leading
// ASCII, whatever follows.
TEST(InputText, TheFirstBytesAfterLeadingAsciiDecide)
{
    std::string utf8First = utf8(u"中文");
    while (utf8First.size() < kEncodingSampleBytes)
        utf8First += utf8(u"汉字，");
    const InputText decided = decodeInputText(utf8First + encodeGbk(u"后面是 GBK"));
    EXPECT_EQ(decided.encoding, TextEncoding::Utf8);
    EXPECT_GT(decided.replacedBytes, 0u);

    const std::string ascii(2 * kEncodingSampleBytes, 'a');
    EXPECT_EQ(decodeInputText(ascii + "\xCE\xAA\xCA\xB2\xC3\xB4").encoding, TextEncoding::Gbk);
}

// Fed in pieces of any size, the decoder gives what decodeInputText gives.
TEST(InputText, DecodedInPiecesEqualsWhole)
{
    std::mt19937 rng(6);
    const std::string parts[] = {encodeGbk(u"为什么"),
                                 encodeGbk(u"我爱北京，"),
                                 utf8(u"中文"),
                                 utf8(u"ǚ"),
                                 "\r",
                                 "\n",
                                 "\r\n",
                                 std::string("\0", 1),
                                 "ab ",
                                 "\xFF",
                                 "\xE4\xB8",
                                 "\xEF\xBB\xBF",
                                 "\xFF\xFE",
                                 "\xFE\xFF",
                                 "\x3D\xD8"};
    for (int round = 0; round < 400; ++round) {
        std::string bytes;
        const bool big = round % 40 == 0; // past the sample, so that it is cut by the pieces
        const int count = big ? 30000 : static_cast<int>(rng() % 30);
        const int family = static_cast<int>(rng() % 3); // mostly GBK, mostly UTF-8, or mixed
        for (int i = 0; i < count; ++i) {
            const std::size_t pick = rng() % std::size(parts);
            if ((family == 0 && (pick == 2 || pick == 3)) || (family == 1 && (pick == 0 || pick == 1)))
                continue;
            bytes += parts[pick];
        }
        const InputEncoding asked = static_cast<InputEncoding>(rng() % 3);
        const InputText whole = decodeInputText(bytes, asked);

        InputDecoder decoder(asked);
        std::u16string text;
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t take = std::min<std::size_t>(bytes.size() - at, big ? 1 + rng() % 5000 : 1 + rng() % 6);
            decoder.decode(std::string_view(bytes).substr(at, take), text);
            at += take;
        }
        decoder.finish(text);
        ASSERT_EQ(text, whole.text) << "round " << round;
        ASSERT_EQ(decoder.encoding(), whole.encoding) << "round " << round;
        ASSERT_EQ(decoder.replacedBytes(), whole.replacedBytes) << "round " << round;
    }
}

} // namespace
} // namespace convert
