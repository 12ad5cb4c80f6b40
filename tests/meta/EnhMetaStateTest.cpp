// Creation, properties, the page life cycle, recording and the messages.

#include "tests/meta/PageFixture.hpp"

#include <QFile>
#include <QTemporaryDir>

namespace meta::test {
namespace {

// A fresh object has no page and no recording. Its line is black, solid and 1 wide, its fill is
// white, and its black-to-white gradient is off.
TEST_F(PageTest, NewObjectHasItsDefaults)
{
    EXPECT_FALSE(meta.pageOpen());
    EXPECT_FALSE(meta.recording());
    EXPECT_TRUE(meta.MetaFile.isEmpty());
    EXPECT_EQ(meta.LineWidth(), 1);
    EXPECT_EQ(meta.LineStyle(), 0);
    EXPECT_EQ(meta.LineColor(), 0);
    EXPECT_EQ(meta.FillColor(), 0xFFFFFF);
    EXPECT_EQ(meta.FillStyle(), 8);
    EXPECT_FALSE(meta.GradientFill());
    EXPECT_EQ(meta.BeginColor(), 0);
    EXPECT_EQ(meta.EndColor(), 0xFFFFFF);
    EXPECT_EQ(meta.GradientType(), 0);
    EXPECT_EQ(meta.GradientAngle(), 0);

    // The defaults reach the device. createPen gets style, width and colour, and the fake appends
    // the new handle, which is 1 for the first object made.
    Recorded& page = openPage();
    meta.LF_Box(0, 0, 100, 100);
    EXPECT_EQ(page.named("createPen")[0].args, (std::vector<std::int64_t>{PS_SOLID, 1, 0, 1}));
    EXPECT_EQ(page.named("createSolidBrush")[0].args[0], 0xFFFFFF);
}

// Red is the low byte and blue the third. With 0x7F000000 the top byte does not leak into blue.
TEST_F(PageTest, ColourComponents)
{
    EXPECT_EQ(EnhMeta::RedOf(0x123456), 0x56);
    EXPECT_EQ(EnhMeta::GreenOf(0x123456), 0x34);
    EXPECT_EQ(EnhMeta::BlueOf(0x123456), 0x12);
    EXPECT_EQ(EnhMeta::BlueOf(0x7F000000), 0);
}

TEST_F(PageTest, OpenedPageIsTextMappedAndTransparent)
{
    Recorded& page = openPage();
    EXPECT_TRUE(meta.pageOpen());
    // OpenMeta appends .emf to the name it is given.
    EXPECT_EQ(meta.MetaFile, QStringLiteral("page.emf"));
    // Opening logs exactly two device calls, map mode and then background mode, before any
    // drawing.
    EXPECT_EQ(page.names(), (std::vector<std::string>{"setMapMode", "setBkMode"}));
    EXPECT_EQ(page.calls[0].args[0], MM_TEXT);
    EXPECT_EQ(page.calls[1].args[0], TRANSPARENT);
    const FakePages::Page& made = pages->pages.back();
    EXPECT_EQ(made.frame, (Rect{0, 0, 20000, 25000}));
    EXPECT_EQ(made.reference.dpiX, 600);
    EXPECT_EQ(made.reference.widthMillimetres, 202);
    EXPECT_EQ(meta.metawidth, 20000);
    EXPECT_EQ(meta.metaheight, 25000);
}

// One frame, with the printer orientation before opening it and the orientation expected after.
struct FrameCase {
    const char* name;
    platform::Printer::Orientation startOrientation;
    Rect frame;
    platform::Printer::Orientation orientation;
};

class FrameOrientation : public PageTest, public ::testing::WithParamInterface<FrameCase> {};

// A taller frame makes the printer portrait and a wider one makes it landscape. A square frame
// leaves the orientation as it was. The frame itself, even one with a non-zero origin, reaches the
// factory unchanged.
TEST_P(FrameOrientation, FollowsTheFramesShape)
{
    printer.setOrientation(GetParam().startOrientation);
    const Rect f = GetParam().frame;
    meta.OpenMeta(QStringLiteral("p.emf"), f.left, f.top, f.right, f.bottom);
    EXPECT_EQ(printer.orientation(), GetParam().orientation);
    EXPECT_EQ(pages->pages.back().frame, f);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, FrameOrientation,
    ::testing::Values(
        FrameCase{"tall", platform::Printer::Landscape, {0, 0, 20000, 25000}, platform::Printer::Portrait},
        FrameCase{"wide", platform::Printer::Portrait, {0, 0, 25000, 20000}, platform::Printer::Landscape},
        FrameCase{
            "squareKeepsLandscape", platform::Printer::Landscape, {0, 0, 9000, 9000}, platform::Printer::Landscape},
        FrameCase{
            "squareKeepsPortrait", platform::Printer::Portrait, {100, 100, 9100, 9100}, platform::Printer::Portrait}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageTest, MissingFrameSizeTakesThePrintableArea)
{
    printer.setOrientation(platform::Printer::Landscape);
    // A right edge of 0 makes OpenMeta drop the whole frame, including the 500 offsets and the
    // bottom of 9000, and take the printable area instead.
    meta.OpenMeta(QStringLiteral("p.emf"), 500, 500, 0, 9000);
    // Landscape A4 less the 100-pixel border: 297 mm - 2 x 4.233 mm across.
    EXPECT_EQ(pages->pages.back().frame, (Rect{0, 0, 28853, 20153}));
    // The frame is in hundredths of a millimetre: 288.53 mm across gives 28853.
    EXPECT_EQ(meta.metawidth, 28853);
    EXPECT_EQ(printer.orientation(), platform::Printer::Landscape);
    // Opening also switches the printer to twips.
    EXPECT_EQ(printer.scaleMode(), platform::Printer::Twips);
}

TEST_F(PageTest, FailedCreationShowsItsMessageAndKeepsThePreviousFile)
{
    openPage();
    meta.CloseMeta();
    // From here on, createPage returns no device, though it still records the request.
    pages->failCreate = true;
    meta.OpenMeta(QStringLiteral("other.emf"), 0, 0, 1000, 2000);
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral("Metafile creation failed")});
    EXPECT_EQ(meta.MetaFile, QStringLiteral("page.emf"));
    // The new frame size is stored even though creation failed, while MetaFile keeps the last name
    // that worked.
    EXPECT_EQ(meta.metawidth, 1000);
    EXPECT_FALSE(meta.pageOpen());
    meta.L_Line(0, 0, 10, 10); // ignored, no device
}

TEST_F(PageTest, ClosingTwiceShowsTheReleaseMessage)
{
    openPage();
    meta.CloseMeta();
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_NE(meta.hemf, 0u);
    EXPECT_FALSE(meta.pageOpen());
    // With no page left, the second close fails, shows the message and clears hemf.
    meta.CloseMeta();
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral("Delete metafile error in function clMeta !")});
    EXPECT_EQ(meta.hemf, 0u);
}

TEST_F(PageTest, DrawingWithoutAPageIsIgnored)
{
    meta.L_Box(0, 0, 10, 10);
    meta.SetText(QStringLiteral("x"), 0, 0);
    // No page is created on demand and no message is shown. The calls just return.
    EXPECT_TRUE(pages->pages.empty());
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(PageTest, OpeningOverAnOpenPageFinishesTheEarlierOne)
{
    openPage();
    // The second OpenMeta closes the first page, so its device entry becomes null, before it
    // creates the new one.
    meta.OpenMeta(QStringLiteral("second.emf"), 0, 0, 20000, 25000);
    ASSERT_EQ(pages->pages.size(), 2u);
    EXPECT_EQ(pages->pages[0].device, nullptr);
    EXPECT_NE(pages->pages[1].device, nullptr);
    EXPECT_TRUE(meta.pageOpen());
}

// The factory, messages and report live outside the inner scope, so what the destructor did can
// still be checked once meta is gone.
TEST(PageObject, DestructionFinishesAnOpenPageSilently)
{
    platform::FixedPrinter printer;
    RecordingMessages messages;
    FakePages pages;
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("r.epr"));
    {
        EnhMeta meta(printer, &messages, std::make_unique<PagesProxy>(pages));
        meta.WithReport(report);
        meta.OpenMeta(QStringLiteral("p.emf"), 0, 0, 100, 100);
        ASSERT_NE(pages.pages.back().device, nullptr);
    }
    EXPECT_EQ(pages.pages.back().device, nullptr);
    EXPECT_TRUE(messages.shown.isEmpty());
    // No CloseMeta line: destruction records nothing.
    EXPECT_EQ(readLines(report), QStringList{QStringLiteral("OpenMeta_p.emf_ 0_ 0_ 100_ 100")});
}

class Recording : public PageTest {
protected:
    QTemporaryDir dir;
    QString report() const { return dir.filePath(QStringLiteral("test9.epr")); }
};

TEST_F(Recording, EmptyNameLeavesRecordingOff)
{
    meta.WithReport(QString());
    EXPECT_FALSE(meta.recording());
    EXPECT_TRUE(meta.ReportFile.isEmpty());
}

TEST_F(Recording, RecordsFirstPageUpToItsCloseMeta)
{
    meta.WithReport(report());
    EXPECT_TRUE(meta.recording());
    EXPECT_EQ(meta.ReportFile, report());
    meta.setLineColor(0xDFFFFF); // no page open yet: still recorded
    meta.OpenMeta(QStringLiteral("t0.emf"), 0, 0, 20000, 25000);
    meta.L_Line(25, 50, 100, 50);
    meta.CloseMeta();
    // Recording stops at the first CloseMeta that succeeds, so the second page adds nothing to the
    // report.
    EXPECT_FALSE(meta.recording());
    meta.OpenMeta(QStringLiteral("t1.emf"), 0, 0, 20000, 25000);
    meta.L_Line(1, 2, 3, 4);
    meta.CloseMeta();
    // Each line is the call name followed by its arguments, joined by underscores. LLine carries
    // three trailing zeros for the arguments left out, and 0xDFFFFF is written in decimal.
    EXPECT_EQ(readLines(report()), (QStringList{
                                       QStringLiteral("LineColor_ 14680063"),
                                       QStringLiteral("OpenMeta_t0.emf_ 0_ 0_ 20000_ 25000"),
                                       QStringLiteral("LLine_ 25_ 50_ 100_ 50_ 0_ 0_ 0"),
                                       QStringLiteral("CloseMeta"),
                                   }));
}

TEST_F(Recording, FailedCloseKeepsRecording)
{
    meta.WithReport(report());
    meta.CloseMeta(); // no page: fails
    EXPECT_TRUE(meta.recording());
    meta.L_Box(1, 2, 3, 4);
    openPage();
    meta.CloseMeta();
    // A failed CloseMeta is still written, and recording goes on until the close that follows the
    // opened page.
    EXPECT_EQ(readLines(report()),
              (QStringList{QStringLiteral("CloseMeta"), QStringLiteral("LBox_ 1_ 2_ 3_ 4_ 0_ 0_ 0"),
                           QStringLiteral("OpenMeta_page.emf_ 0_ 0_ 20000_ 25000"), QStringLiteral("CloseMeta")}));
}

TEST_F(Recording, UnwritableReportLeavesRecordingOff)
{
    // The folder does not exist, so the file cannot be opened and the name is dropped.
    meta.WithReport(dir.filePath(QStringLiteral("missing/folder/test9.epr")));
    EXPECT_FALSE(meta.recording());
    EXPECT_TRUE(meta.ReportFile.isEmpty());
}

} // namespace
} // namespace meta::test
