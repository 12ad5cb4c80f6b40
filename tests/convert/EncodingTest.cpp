#include "Encoding.hpp"

#include <gtest/gtest.h>

namespace convert {
namespace {

TEST(Gbk, PinyinLettersOfRowA8DecodeToTheirVowels)
{
    const std::u16string vowels = u"āáǎàēéěèīíǐìōóǒòūúǔùǖǘǚǜü";
    std::string bytes;
    for (unsigned code = 0xA8A1; code <= 0xA8B9; ++code) {
        bytes.push_back(static_cast<char>(code >> 8));
        bytes.push_back(static_cast<char>(code & 0xFF));
    }
    EXPECT_EQ(decodeGbkStrict(bytes), vowels);
    EXPECT_EQ(encodeGbk(vowels), bytes);
}

TEST(Gbk, DecodesAsciiHanziAndTheEuroByte)
{
    EXPECT_EQ(decodeGbkStrict("a\xB0\xA1\x80"), u"a啊€");
    EXPECT_EQ(gbkCharOf(0x80), u'€');
    EXPECT_EQ(gbkCharOf(0x81), std::nullopt);  // a lead byte is no character alone
    EXPECT_EQ(gbkCharOf(0xA8BC), std::nullopt);
}

TEST(Gbk, StrictDecodingRejectsBrokenSequences)
{
    for (const std::string bytes : {"\xB0", "ab\xB0", "\xFF", "\x81\x20"})
        EXPECT_EQ(decodeGbkStrict(bytes), std::nullopt) << bytes;
    EXPECT_EQ(decodeGbk("a\xB0"), u"a\uFFFD");
    EXPECT_EQ(decodeGbk("\x81\x20z"), u"\uFFFD z");
}

TEST(Gbk, CharactersOutsideGbkEncodeAsQuestionMark)
{
    EXPECT_EQ(encodeGbk(u"ài✓\U0001F600"), "\xA8\xA4i???");
    EXPECT_EQ(encodeGbk(std::u16string(1, u'\0')), std::string(1, '\0'));
}

TEST(Utf8, ValidityFollowsTheStandard)
{
    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain", true},
        {"\xE7\x88\xB1\xE5\x9B\xBD", true},          // 爱国
        {"\xF0\x9F\x98\x80", true},                  // U+1F600
        {"\xC0\xAF", false},                         // overlong '/'
        {"\xE0\x80\xAF", false},                     // overlong
        {"\xED\xA0\x80", false},                     // surrogate
        {"\xF4\x90\x80\x80", false},                 // above U+10FFFF
        {"\xE7\x88", false},                         // truncated
        {"\xB0\xAE\xB9\xFA", false},                 // 爱国 in GBK
        {"\xE7\x88\x41", false},                     // bad continuation
    };
    for (const Case& c : cases)
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(Utf8, RoundTripsThroughUtf16)
{
    const std::string text = "a爱ǚ€\xF0\x9F\x98\x80z";
    ASSERT_TRUE(isValidUtf8(text));
    const std::u16string wide = utf8ToUtf16(text);
    EXPECT_EQ(wide, u"a爱ǚ€\U0001F600z");
    EXPECT_EQ(utf16ToUtf8(wide), text);
    EXPECT_EQ(utf16ToUtf8(u"a\xD800z"), "a\xEF\xBF\xBDz");  // lone surrogate
}

TEST(InputText, IsUtf8WhenItCanBeElseGbk)
{
    EXPECT_EQ(decodeUtf8OrGbk("\xEF\xBB\xBF\xE7\x88\xB1"), u"爱");  // the byte-order mark goes
    EXPECT_EQ(decodeUtf8OrGbk("\xB0\xAE\xB9\xFA"), u"爱国");          // GBK
    EXPECT_EQ(decodeUtf8OrGbk(""), u"");
    EXPECT_EQ(decodeUtf8OrGbk("ab\xB0"), std::nullopt);  // neither: a lone lead byte
}

}  // namespace
}  // namespace convert
