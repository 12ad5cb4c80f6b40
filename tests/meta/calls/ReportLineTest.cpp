// Report lines: the text of each field, the field count per keyword, GBK
// and CR LF.

#include "client/meta/calls/ReportLine.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace calls {
namespace {

TEST(ReportLine, FieldTexts)
{
    // A field that is not negative takes a leading space, so 5 becomes " 5" beside "-5", and
    // fields follow the keyword joined by underscores.
    EXPECT_EQ(reportLine(u"K", 5, -5, 0).text(), QStringLiteral("K_ 5_-5_ 0"));
    // Negative zero prints as " 0", the same as positive zero, and whole floats carry no decimal
    // point.
    EXPECT_EQ(reportLine(u"K", 45.5f, -30.25f, 0.0f, -0.0f, 90.0f).text(), QStringLiteral("K_ 45.5_-30.25_ 0_ 0_ 90"));
    EXPECT_EQ(reportLine(u"K", true, false).text(), QStringLiteral("K_True_False"));
    // An empty string still keeps its separator, which leaves two underscores in a row.
    EXPECT_EQ(reportLine(u"K", QStringLiteral(""), QStringLiteral("a b")).text(), QStringLiteral("K__a b"));
    EXPECT_EQ(reportLine(u"CloseMeta").text(), QStringLiteral("CloseMeta"));
    EXPECT_EQ(reportLine(u"K", std::numeric_limits<std::int32_t>::min()).text(), QStringLiteral("K_-2147483648"));
}

TEST(ReportLine, FractionsReadBackExactly)
{
    for (float value : {0.1f, 1.0f / 3, -123.456f, 1e10f, 359.99f}) {
        // mid(2) drops the one-letter keyword and its underscore, and trimmed() drops the sign
        // space before the field is parsed.
        const QString field = reportLine(u"K", value).text().mid(2);
        EXPECT_EQ(field.trimmed().toFloat(), value) << field.toStdString();
    }
}

TEST(ReportLine, EncodedAsGbkWithCrLf)
{
    const QByteArray bytes = reportLine(u"SetText", QStringLiteral(u"宋ǚ"), 1).encoded();
    EXPECT_EQ(bytes, QByteArray("SetText_\xCB\xCE\xA8\xB7_ 1\r\n"));
    // A character with no GBK form comes out as a question mark.
    EXPECT_TRUE(reportLine(u"K", QStringLiteral(u"\U0001F600")).encoded().startsWith("K_?"));
}

TEST(ReportLine, KeywordTable)
{
    EXPECT_EQ(reportKeywords().size(), 54u);
    EXPECT_EQ(reportFieldCount(u"FRoundBox"), 8);
    EXPECT_EQ(reportFieldCount(u"FDecoBox"), 9);
    EXPECT_EQ(reportFieldCount(u"lbox"), 0);
}

} // namespace
} // namespace calls
