/*
 * Checks the table text helpers. splitTableText cuts only at CR LF pairs, withoutPadding drops
 * trailing NUL bytes, loading an unknown table throws TableError, and DictionaryTables::syllables
 * gathers the distinct syllables of the reading tables.
 */
#include "client/convert/Tables.hpp"

#include <gtest/gtest.h>

namespace convert {
namespace {

TEST(TableText, IsCutAtEveryCrLf)
{
    EXPECT_EQ(splitTableText(u"吖\r\n爱\r\n咗"), (Table{u"吖", u"爱", u"咗"}));
    EXPECT_EQ(splitTableText(u"a\r\n"), (Table{u"a", u""})); // a trailing break makes an empty entry
    EXPECT_EQ(splitTableText(u""), (Table{u""}));
    // A lone CR or LF is not a break, so the whole text stays one entry.
    EXPECT_EQ(splitTableText(u"a\rb\nc"), (Table{u"a\rb\nc"}));
}

TEST(TableText, PaddingZerosAreNotPartOfTheLastEntry)
{
    EXPECT_EQ(withoutPadding(std::string_view("ab\0\0", 4)), "ab");
    EXPECT_EQ(withoutPadding("ab"), "ab");
}

TEST(TableText, MissingResourceIsAnError)
{
    EXPECT_THROW(LoadTableText("NoSuchTable"), TableError);
}

TEST(DictionaryTablesSyllables, EverySyllableOfTheReadingTablesOnceInTheOrderMet)
{
    DictionaryTables tables;
    tables.OnlyWordPY = Table{u"ai", u"hang", u"ai"};
    tables.OnlyWordPYSD = Table{u"ài"};
    tables.MuchWordPY = Table{u"yin@$hang@$", u"", u"xing@$@$ren@$"};
    tables.MuchWordPYSD = Table{u"yín@$háng@$"};
    tables.DistinctWord = Table{u"not@$a@$reading@$"};
    tables.MuchWord = Table{u"银行"};
    // The plain-word readings come first, then the phrase readings split at "@$". The repeated
    // "ai" and "hang" are kept once, the empty entry adds nothing, and DistinctWord and MuchWord
    // are not read as readings.
    const std::vector<std::u16string_view> expected{u"ai", u"hang", u"ài", u"yin", u"xing", u"ren", u"yín", u"háng"};
    EXPECT_EQ(tables.syllables(), expected);
}

} // namespace
} // namespace convert
