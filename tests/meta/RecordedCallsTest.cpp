// The page object's report lines: each call writes its line with the field
// count of its keyword, with a page open and without; calls it refuses write
// none.

#include "tests/meta/PageFixture.hpp"

#include "client/meta/calls/ReportLine.hpp"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <functional>

namespace meta::test {
namespace {

using calls::reportFieldCount;

// Each call's line as the page object writes it, with and without a page.
struct CallCase {
    // Also names the generated test through the suite's name generator, so it must be unique and
    // use only letters, digits and underscores.
    const char* name;
    std::function<void(EnhMeta&)> call;
    // The expected report line: fields joined by '_', a number without a sign written with a
    // leading blank (" 25") and a negative one without it ("-5"), and an empty text as an empty
    // field.
    const char16_t* line;
};

// Runs on the PageTest fixture, so the page opened in lineOf goes to a FakePages device and no
// page file is written.
class RecordedCall : public PageTest, public ::testing::WithParamInterface<CallCase> {
protected:
    // Removed with the fixture, together with both report files written into it.
    QTemporaryDir dir;

    QString lineOf(bool withPage)
    {
        const QString path = dir.filePath(QStringLiteral("r.epr"));
        meta.WithReport(path);
        if (withPage)
            meta.OpenMeta(QStringLiteral("p.emf"), 0, 0, 100, 100);
        GetParam().call(meta);
        // r.epr is read only after it is closed, so the read below sees every line written for the
        // call.
        meta.WithReport(dir.filePath(QStringLiteral("other.epr"))); // closes r.epr
        QFile file(path);
        // The marker can match no expected line, so a missing report fails the comparison with a
        // readable value.
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("<no file>");
        const QByteArray bytes = file.readAll();
        // Every line, the last one included, ends in CR LF.
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        // The report is GBK text, which is why the Chinese fields compare equal only after
        // decoding; the final CR LF leaves an empty last element.
        QStringList lines = QStringDecoder("GBK").decode(bytes).operator QString().split(QStringLiteral("\r\n"));
        // value() gives an empty string when the line is missing instead of reading out of range.
        return lines.value(withPage ? 1 : 0);
    }
};

TEST_P(RecordedCall, WritesItsLineWithTheTablesFieldCount)
{
    // The same call is expected to write the same line whether or not a page is open.
    for (bool withPage : {false, true}) {
        const QString line = lineOf(withPage);
        EXPECT_EQ(line, QString::fromUtf16(GetParam().line)) << "page open: " << withPage;
        // split keeps empty parts, so an empty text still counts: "SetText__ 0_ 0_ 0_ 0__ 0" gives
        // eight fields, the keyword first.
        const QStringList fields = line.split(u'_');
        // The keyword table's count must equal the line's own count, keyword included: "LCircle_
        // 1_ 2_ 3_ 0_ 0_ 0" has seven.
        EXPECT_EQ(fields.size(), reportFieldCount(fields[0])) << line.toStdString();
    }
}

// Each case's name becomes the test's suffix. The arguments a call leaves out appear in its line
// as 0, as the expected lines show.
INSTANTIATE_TEST_SUITE_P(
    Calls, RecordedCall,
    ::testing::Values(
        CallCase{"SetText", [](EnhMeta& m) { m.SetText(QStringLiteral(u"拼音"), 25, -5, 1, 0, {}, 0); },
                 u"SetText_拼音_ 25_-5_ 1_ 0__ 0"},
        CallCase{"SetTextEmpty", [](EnhMeta& m) { m.SetText({}, 0, 0); }, u"SetText__ 0_ 0_ 0_ 0__ 0"},
        CallCase{
            "TextBox",
            [](EnhMeta& m) { m.TextBox(QStringLiteral(u"a"), 1, 2, 3, 4, 0, 12, QStringLiteral(u"宋体"), 1, 1, 2); },
            u"TextBox_a_ 1_ 2_ 3_ 4_ 0_ 12_宋体_ 1_ 1_ 2"},
        CallCase{"LCircle", [](EnhMeta& m) { m.L_Circle(1, 2, 3); }, u"LCircle_ 1_ 2_ 3_ 0_ 0_ 0"},
        CallCase{"FCircle", [](EnhMeta& m) { m.F_Circle(1, 2, 3, 255); }, u"FCircle_ 1_ 2_ 3_ 255"},
        CallCase{"LFCircle", [](EnhMeta& m) { m.LF_Circle(1, 2, 3, 4, 5, 6, 7); }, u"LFCircle_ 1_ 2_ 3_ 4_ 5_ 6_ 7"},
        CallCase{"LEllipse", [](EnhMeta& m) { m.L_Ellipse(1, 2, 3, 4, -5); }, u"LEllipse_ 1_ 2_ 3_ 4_-5_ 0_ 0_ 0"},
        CallCase{"FEllipse", [](EnhMeta& m) { m.F_Ellipse(1, 2, 3, 4, 5); }, u"FEllipse_ 1_ 2_ 3_ 4_ 5_ 0"},
        CallCase{"LFEllipse", [](EnhMeta& m) { m.LF_Ellipse(1, 2, 3, 4, 5, 6); },
                 u"LFEllipse_ 1_ 2_ 3_ 4_ 5_ 6_ 0_ 0_ 0"},
        CallCase{"LArc", [](EnhMeta& m) { m.L_Arc(1, 2, 3, 45.5f, -90.0f); }, u"LArc_ 1_ 2_ 3_ 45.5_-90_ 0_ 0_ 0"},
        CallCase{"LChord", [](EnhMeta& m) { m.L_Chord(1, 2, 3, 0.0f, 90.0f, 1); }, u"LChord_ 1_ 2_ 3_ 0_ 90_ 1_ 0_ 0"},
        CallCase{"FChord", [](EnhMeta& m) { m.F_Chord(1, 2, 3, 0.0f, 90.0f); }, u"FChord_ 1_ 2_ 3_ 0_ 90_ 0"},
        CallCase{"LFChord", [](EnhMeta& m) { m.LF_Chord(1, 2, 3, 0.0f, 90.0f); },
                 u"LFChord_ 1_ 2_ 3_ 0_ 90_ 0_ 0_ 0_ 0"},
        CallCase{"LPie", [](EnhMeta& m) { m.L_Pie(1, 2, 3, 0.0f, 90.0f); }, u"LPie_ 1_ 2_ 3_ 0_ 90_ 0_ 0_ 0"},
        CallCase{"FPie", [](EnhMeta& m) { m.F_Pie(1, 2, 3, 0.0f, 90.0f, 9); }, u"FPie_ 1_ 2_ 3_ 0_ 90_ 9"},
        CallCase{"LFPie", [](EnhMeta& m) { m.LF_Pie(1, 2, 3, 0.0f, 90.0f); }, u"LFPie_ 1_ 2_ 3_ 0_ 90_ 0_ 0_ 0_ 0"},
        CallCase{"LBox", [](EnhMeta& m) { m.L_Box(25, -5, 100, 60); }, u"LBox_ 25_-5_ 100_ 60_ 0_ 0_ 0"},
        CallCase{"FBox", [](EnhMeta& m) { m.F_Box(1, 2, 3, 4); }, u"FBox_ 1_ 2_ 3_ 4_ 0"},
        CallCase{"LFBox", [](EnhMeta& m) { m.LF_Box(1, 2, 3, 4, 1, 2, 3, 4); }, u"LFBox_ 1_ 2_ 3_ 4_ 1_ 2_ 3_ 4"},
        CallCase{"LRoundBox", [](EnhMeta& m) { m.L_RoundBox(1, 2, 3, 4, 5, 6); },
                 u"LRoundBox_ 1_ 2_ 3_ 4_ 5_ 6_ 0_ 0_ 0"},
        CallCase{"FRoundBox", [](EnhMeta& m) { m.F_RoundBox(1, 2, 3, 4, 5, 6, 7); }, u"FRoundBox_ 1_ 2_ 3_ 4_ 5_ 6_ 7"},
        CallCase{"LFRoundBox", [](EnhMeta& m) { m.LF_RoundBox(1, 2, 3, 4, 5, 6); },
                 u"LFRoundBox_ 1_ 2_ 3_ 4_ 5_ 6_ 0_ 0_ 0_ 0"},
        CallCase{"LRectangle", [](EnhMeta& m) { m.L_Rectangle(1, 2, 3, 4, 12.5f); },
                 u"LRectangle_ 1_ 2_ 3_ 4_ 12.5_ 0_ 0_ 0"},
        CallCase{"FRectangle", [](EnhMeta& m) { m.F_Rectangle(1, 2, 3, 4); }, u"FRectangle_ 1_ 2_ 3_ 4_ 0_ 0"},
        CallCase{"LFRectangle", [](EnhMeta& m) { m.LF_Rectangle(1, 2, 3, 4, -1.0f); },
                 u"LFRectangle_ 1_ 2_ 3_ 4_-1_ 0_ 0_ 0_ 0"},
        CallCase{"LPolygon", [](EnhMeta& m) { m.L_Polygon(1, 2, 3, 4); }, u"LPolygon_ 1_ 2_ 3_ 4_ 0_ 0_ 0_ 0"},
        CallCase{"FPolygon", [](EnhMeta& m) { m.F_Polygon(1, 2, 30, 4, 0.0f, 5); }, u"FPolygon_ 1_ 2_ 30_ 4_ 0_ 5"},
        CallCase{"LFPolygon", [](EnhMeta& m) { m.LF_Polygon(1, 2, 3, 4); }, u"LFPolygon_ 1_ 2_ 3_ 4_ 0_ 0_ 0_ 0_ 0"},
        CallCase{"LStar", [](EnhMeta& m) { m.L_Star(1, 2, 3, 4, 5); }, u"LStar_ 1_ 2_ 3_ 4_ 5_ 0_ 0_ 0_ 0"},
        CallCase{"FStar", [](EnhMeta& m) { m.F_Star(1, 2, 20, 4, 5); }, u"FStar_ 1_ 2_ 20_ 4_ 5_ 0_ 0"},
        CallCase{"LFStar", [](EnhMeta& m) { m.LF_Star(1, 2, 3, 4, 5); }, u"LFStar_ 1_ 2_ 3_ 4_ 5_ 0_ 0_ 0_ 0_ 0"},
        CallCase{"FOutline", [](EnhMeta& m) { m.F_Outline(-1, 2, 3, QStringLiteral("M 0 0 L 9 -9 Z"), 8421504); },
                 u"FOutline_-1_ 2_ 3_M 0 0 L 9 -9 Z_ 8421504"},
        CallCase{"LLine", [](EnhMeta& m) { m.L_Line(1, 2, 3, 4, 0, 0, 2); }, u"LLine_ 1_ 2_ 3_ 4_ 0_ 0_ 2"},
        CallCase{"Vector", [](EnhMeta& m) { m.Vector(1, 2, 3, 45.5f); }, u"Vector_ 1_ 2_ 3_ 45.5_ 0_ 0_ 0"},
        CallCase{"LineWidth", [](EnhMeta& m) { m.setLineWidth(3); }, u"LineWidth_ 3"},
        CallCase{"LineStyle", [](EnhMeta& m) { m.setLineStyle(2); }, u"LineStyle_ 2"},
        CallCase{"LineColor", [](EnhMeta& m) { m.setLineColor(-1); }, u"LineColor_-1"},
        CallCase{"FillStyle", [](EnhMeta& m) { m.setFillStyle(5); }, u"FillStyle_ 5"},
        CallCase{"FillColor", [](EnhMeta& m) { m.setFillColor(0); }, u"FillColor_ 0"},
        CallCase{"GradientType", [](EnhMeta& m) { m.setGradientType(4); }, u"GradientType_ 4"},
        CallCase{"GradientFill", [](EnhMeta& m) { m.setGradientFill(true); }, u"GradientFill_True"},
        CallCase{"GradientAngle", [](EnhMeta& m) { m.setGradientAngle(-45); }, u"GradientAngle_-45"},
        CallCase{"BeginColor", [](EnhMeta& m) { m.setBeginColor(16777215); }, u"BeginColor_ 16777215"},
        CallCase{"EndColor", [](EnhMeta& m) { m.setEndColor(1); }, u"EndColor_ 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// The refused counts lie just outside the accepted ones in the cases above: polygons take 3 and 30
// sides but not 2 or 31, and stars take 3 and 20 points but not 2 or 21. No page is open.
TEST_F(PageTest, FiguresOutOfRangeWriteNoLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.epr"));
    meta.WithReport(path);
    meta.L_Polygon(1, 2, 31, 4);
    meta.F_Polygon(1, 2, 2, 4);
    meta.LF_Star(1, 2, 21, 4, 5);
    meta.F_Star(1, 2, 2, 4, 5);
    // Switching the report closes r.epr, so the size read below is final.
    meta.WithReport(dir.filePath(QStringLiteral("other.epr")));
    // A size of 0 also holds for a file that was never created, so this only shows that nothing
    // was written.
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

} // namespace
} // namespace meta::test
