#include "client/convert/HanziFilter.hpp"

#include <gtest/gtest.h>

namespace convert {
namespace {

TEST(HanziFilter, KeepsOnlyTheChineseCharacters)
{
    struct Case {
        std::u16string input;
        std::u16string expected;
    };
    const Case cases[] = {
        {u"我爱国，好！\r\nab 中文", u"我爱国好中文"},
        {u"abc 123\t!@$\r\n", u""},                         // ASCII only
        {u"。、“”《》【】ⅰ⑴①㈠ＡａあアΑαАаˊāüㄅ〇─€", u""}, // the symbol rows and 0x80
        {u"爱国Ⅰ", u"爱国Ⅰ"},                               // capital Roman numerals stay
        {u"愛😀ß", u"愛😀ß"},                                 // Hanzi of GBK, and what GBK lacks
    };
    for (const Case& c : cases)
        EXPECT_EQ(applyHanziFilter(c.input), c.expected);
}

TEST(HanziFilter, ClearsEveryAssignedCodeOfTheSymbolRowsAndNoHanzi)
{
    EXPECT_TRUE(removedByHanziFilter(u'\0'));
    EXPECT_TRUE(removedByHanziFilter(u'\u3000')); // ideographic space, A1A1
    EXPECT_TRUE(removedByHanziFilter(u'─'));      // A9A4, box drawing
    EXPECT_FALSE(removedByHanziFilter(u'啊'));    // B0A1, first Hanzi of GBK
    EXPECT_FALSE(removedByHanziFilter(u'丂'));    // 8140, GBK extension Hanzi
}

} // namespace
} // namespace convert
