/*
 * Checks the EMF recorder by running scripted page drawings through it and reading the finished
 * bytes back. Each scenario draws through EmfRecorder and appends the pen, brush and font it
 * expects each drawing record to carry. The parameterized test runs inspectEmf on the bytes,
 * requires that it reports no problems, and compares the draws it finds to that list after
 * relevant() strips the objects a record kind does not use. The plain tests parse the header and
 * single records with parseEmf and check that bad arguments are refused. They also check the
 * finish and close rules, and that a file-backed recorder writes its target path only on a
 * successful close.
 */
#include "tests/meta/device/DrawingFixture.hpp"
#include "tests/meta/device/EmfAudit.hpp"

#include "client/meta/device/EmfDump.hpp"
#include "client/meta/device/EmfReader.hpp"
#include "client/meta/device/EmfRecorder.hpp"
#include "client/meta/device/GdiFont.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <uemf.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

using namespace meta;
using namespace meta::test;
using meta::test::DrawState;
using meta::test::inspectEmf;

namespace {

// Reference device given to every recorder. The header test shows its third to sixth values reach
// the header as the device's pixel width and height and its width and height in millimetres.
const ReferenceDevice kPrinter{600, 600, 4960, 7014, 210, 297};
// Frame given to most recorders. The header test expects it back unchanged as the file's frame,
// while MissingFrameIsTakenFromTheDrawing passes an empty Rect instead.
const Rect kPageFrame{0, 0, 20000, 25000};

// Formats a pen as style/width/#rrggbb, so PS_SOLID, width 3 and rgb(0,0,0) give 0/3/#000000. The
// string must equal what inspectEmf reports for a record's pen, because the scenario test compares
// whole DrawState values with EXPECT_EQ.
std::string penText(std::int32_t style, std::int32_t width, Color color)
{
    // #rrggbb and its terminator take eight of the sixteen bytes.
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", redOf(color), greenOf(color), blueOf(color));
    return std::to_string(style) + "/" + std::to_string(width) + "/" + buf;
}

// Brushes use the same three-part form, with the hatch index in the width's place. The solid
// brushes in the scenarios pass 0 for both style and hatch.
std::string brushText(std::int32_t style, std::int32_t hatch, Color color)
{
    return penText(style, hatch, color);
}

std::string fontText(const LogFont& f)
{
    return std::to_string(f.height) + "/" + std::to_string(f.escapement) + "/" +
           QString::fromStdU16String(f.faceName).toStdString();
}

// Stock handles carry the STOCK_OBJECT flag. Masking it off leaves the stock index, so defaults
// such as BLACK_PEN are expected as stock:<index>.
std::string stock(Handle h)
{
    return "stock:" + std::to_string(h & ~STOCK_OBJECT);
}

// 宋体 as the page object asks for it: TrueType only.
LogFont trueTypeSong(std::int32_t height, std::int32_t escapement = 0)
{
    LogFont f = songFont(height, escapement);
    f.outPrecision = 7; // OUT_TT_ONLY_PRECIS
    return f;
}

// Keeps only what a drawing record uses: lines the pen, fills the brush,
// closed shapes both, text the font.
DrawState relevant(DrawState s)
{
    // A record's state is compared only in the objects that kind of record uses, so the scenario
    // test applies this to both what inspectEmf found and the expectation. Lines and path strokes
    // drop brush and font, path fills drop pen and font, and text drops pen and brush.
    switch (s.type) {
    case U_EMR_POLYLINE:
    case U_EMR_POLYLINE16:
    case U_EMR_POLYBEZIER:
    case U_EMR_POLYBEZIER16:
    case U_EMR_ARC:
    case U_EMR_LINETO:
    case U_EMR_STROKEPATH:
        s.brush.clear();
        s.font.clear();
        break;
    case U_EMR_FILLPATH:
        s.pen.clear();
        s.font.clear();
        break;
    case U_EMR_EXTTEXTOUTW:
        s.pen.clear();
        s.brush.clear();
        break;
    // Every other kind, such as rectangles, ellipses and stroke-and-fill paths, keeps pen and
    // brush and loses only the font.
    default:
        s.font.clear();
        break;
    }
    return s;
}

// The page object's pattern: make a pen, select it, draw, reselect the old
// one, delete the new one.
void lineWithOwnPen(EmfRecorder& rec, std::vector<DrawState>& expected, Point a, Point b, std::int32_t style,
                    std::int32_t width, Color color)
{
    // A fresh pen is created, selected, restored away and deleted around every single line. This
    // puts many short-lived objects into the file, and each line must still report this pen.
    const Handle pen = rec.createPen(style, width, color);
    const Handle old = rec.selectObject(pen);
    const Point pts[2] = {a, b};
    rec.polyline(pts);
    // Only the pen matters here, since relevant() clears brush and font for polyline records.
    expected.push_back({U_EMR_POLYLINE16, penText(style, width, color), "", ""});
    rec.selectObject(old);
    rec.deleteObject(pen);
}

void textWithOwnFont(EmfRecorder& rec, std::vector<DrawState>& expected, Point at, std::u16string_view text,
                     const LogFont& font)
{
    // Same create, select, draw, restore and delete order as lineWithOwnPen, but for a font. Text
    // records are compared on their font alone.
    const Handle f = rec.createFont(font);
    const Handle old = rec.selectObject(f);
    rec.textOut(at, text);
    expected.push_back({U_EMR_EXTTEXTOUTW, "", "", fontText(font)});
    rec.selectObject(old);
    rec.deleteObject(f);
}

// A named page script. draw makes recorder calls and appends one DrawState for each drawing record
// it expects, in recording order.
struct Scenario {
    const char* name;
    std::function<void(EmfRecorder&, std::vector<DrawState>&)> draw;
};

// Lets gtest print a scenario by its name in failure messages.
std::ostream& operator<<(std::ostream& os, const Scenario& s)
{
    return os << s.name;
}

// Each entry becomes one RecorderScenario instance. The names double as test names, so each must
// be a valid identifier and unique.
const std::vector<Scenario> kScenarios = {
    {"empty_page", [](EmfRecorder&, std::vector<DrawState>&) {}},
    {"practice_sheet_lines",
     [](EmfRecorder& rec, std::vector<DrawState>& expected) {
         // Mode changes write no drawing records, so only the 40 lines are expected.
         rec.setMapMode(MM_TEXT);
         rec.setBkMode(TRANSPARENT);
         for (int i = 0; i < 40; ++i) {
             const std::int32_t style = i % 3 == 0 ? PS_DOT : PS_SOLID;
             lineWithOwnPen(rec, expected, {100, 100 + 20 * i}, {3000, 100 + 20 * i}, style, 1, rgb(0, 0, i));
         }
     }},
    {"texts_in_two_fonts",
     [](EmfRecorder& rec, std::vector<DrawState>& expected) {
         // Alternating two fonts over 20 cells creates and deletes 40 fonts. The small Latin one
         // has an escapement of 1.
         for (int i = 0; i < 20; ++i) {
             textWithOwnFont(rec, expected, {100 + 120 * i, 300}, u"pīn", trueTypeSong(-50, 1));
             textWithOwnFont(rec, expected, {100 + 120 * i, 400}, u"拼", trueTypeSong(-100));
         }
     }},
    {"gradient_with_many_pens",
     [](EmfRecorder& rec, std::vector<DrawState>& expected) {
         // More distinct pens than the recorder keeps at once.
         const Handle outline = rec.createPen(PS_SOLID, 3, rgb(0, 0, 0));
         const Handle old = rec.selectObject(outline);
         // 256 lines, i from 0 to 255, each with its own colour, while the outline pen stays
         // selected underneath the per-line selections.
         for (int i = 0; i <= 255; ++i)
             lineWithOwnPen(rec, expected, {100 + i, 100}, {100 + i, 600}, PS_SOLID, 1, rgb(i, i, 255 - i));
         const Point box[5] = {{100, 100}, {356, 100}, {356, 600}, {100, 600}, {100, 100}};
         // The closed five-point box comes after all 256 pens were made and deleted, and must
         // still carry the outline pen, black and 3 wide.
         rec.polyline(box);
         expected.push_back({U_EMR_POLYLINE16, penText(PS_SOLID, 3, 0), "", ""});
         rec.selectObject(old);
         rec.deleteObject(outline);
     }},
    {"clip_set_and_removed",
     [](EmfRecorder& rec, std::vector<DrawState>& expected) {
         const Handle pen = rec.createPen(PS_SOLID, 2, rgb(255, 0, 0));
         const Handle brush = rec.createHatchBrush(HS_DIAGCROSS, rgb(0, 0, 255));
         const Handle oldPen = rec.selectObject(pen);
         const Handle oldBrush = rec.selectObject(brush);
         for (int i = 0; i < 3; ++i) {
             // Each round a fresh elliptic region is selected as the clip and deleted at once, so
             // the clip must not depend on the region object staying alive.
             const Handle region = rec.createEllipticRgn({100, 100, 500, 400});
             rec.selectClipRgn(region);
             rec.deleteObject(region);
             rec.rectangle({50, 50, 600, 500});
             expected.push_back({U_EMR_RECTANGLE, penText(PS_SOLID, 2, rgb(255, 0, 0)),
                                 brushText(2, HS_DIAGCROSS, rgb(0, 0, 255)), ""});
             // Removing the clip must not disturb pen or brush: the ellipse after it expects the
             // same objects as the rectangle before it.
             rec.selectClipRgn(0);
             rec.ellipse({50, 50, 600, 500});
             expected.push_back(
                 {U_EMR_ELLIPSE, penText(PS_SOLID, 2, rgb(255, 0, 0)), brushText(2, HS_DIAGCROSS, rgb(0, 0, 255)), ""});
         }
         rec.selectObject(oldPen);
         rec.selectObject(oldBrush);
         rec.deleteObject(pen);
         rec.deleteObject(brush);
         // Once the scenario's own objects are reselected away and deleted, the defaults are the
         // stock black pen and the stock white brush.
         rec.rectangle({0, 0, 10, 10});
         expected.push_back({U_EMR_RECTANGLE, stock(BLACK_PEN), stock(WHITE_BRUSH), ""});
     }},
    {"pen_changed_while_clipped",
     [](EmfRecorder& rec, std::vector<DrawState>& expected) {
         // Selections made after the clip must survive its removal.
         const Handle region = rec.createRectRgn({0, 0, 100, 100});
         // The clip is set and its region deleted before the pen is chosen, so the pen is selected
         // while clipped.
         rec.selectClipRgn(region);
         rec.deleteObject(region);
         const Handle pen = rec.createPen(PS_DASH, 1, rgb(0, 128, 0));
         const Handle old = rec.selectObject(pen);
         const Point a[2] = {{0, 10}, {200, 10}};
         rec.polyline(a);
         expected.push_back({U_EMR_POLYLINE16, penText(PS_DASH, 1, rgb(0, 128, 0)), "", ""});
         // The mix mode change between the two lines writes no drawing record and must not change
         // the reported pen.
         rec.setROP2(R2_MASKPEN);
         rec.selectClipRgn(0);
         rec.polyline(a);
         expected.push_back({U_EMR_POLYLINE16, penText(PS_DASH, 1, rgb(0, 128, 0)), "", ""});
         rec.setROP2(R2_COPYPEN);
         rec.selectObject(old);
         rec.deleteObject(pen);
     }},
    {"nested_saves_and_clips",
     [](EmfRecorder& rec, std::vector<DrawState>& expected) {
         const Handle outer = rec.createRectRgn({0, 0, 300, 300});
         const Handle inner = rec.createRectRgn({100, 100, 200, 200});
         rec.selectClipRgn(outer);
         // The save keeps the outer clip and the default pen; level is what restoreDC is later
         // given.
         const std::int32_t level = rec.saveDC();
         const Handle pen = rec.createPen(PS_SOLID, 1, rgb(1, 2, 3));
         rec.selectObject(pen);
         rec.selectClipRgn(inner);
         rec.selectClipRgn(0); // the clip came from the outer level
         rec.ellipse({0, 0, 400, 400});
         // Inside the saved level the new pen is current and the brush is still the stock white
         // one.
         expected.push_back({U_EMR_ELLIPSE, penText(PS_SOLID, 1, rgb(1, 2, 3)), stock(WHITE_BRUSH), ""});
         // Restoring drops the pen chosen after the save, so the next ellipse is expected with the
         // stock black pen.
         rec.restoreDC(level);
         rec.ellipse({0, 0, 400, 400});
         expected.push_back({U_EMR_ELLIPSE, stock(BLACK_PEN), stock(WHITE_BRUSH), ""});
         // The outer clip, back after the restore, is removed before the regions and the pen, no
         // longer selected, are deleted.
         rec.selectClipRgn(0);
         rec.deleteObject(pen);
         rec.deleteObject(outer);
         rec.deleteObject(inner);
     }},
    {"decorated_box_paths",
     [](EmfRecorder& rec, std::vector<DrawState>& expected) {
         // Seven points: a start point and two cubic segments of three points each.
         const Point bezier[7] = {{100, 100}, {100, 100}, {400, 100}, {400, 100}, {450, 100}, {450, 150}, {450, 150}};
         const Handle pen = rec.createPen(PS_SOLID, 1, rgb(0, 0, 0));
         const Handle oldPen = rec.selectObject(pen);
         // Drawing between beginPath and endPath builds a path and yields no drawing record, so
         // only later calls appear in expected.
         rec.beginPath();
         rec.polyBezier(bezier);
         rec.closeFigure();
         rec.endPath();
         // The path becomes the clip, so the red line helper draws clipped; its pen is still
         // compared as usual.
         rec.selectClipPath(RGN_COPY);
         lineWithOwnPen(rec, expected, {100, 120}, {450, 120}, PS_SOLID, 1, rgb(200, 0, 0));
         rec.selectClipRgn(0);
         // abortPath comes after the clip has consumed the path. The bezier after it lies outside
         // any path, so it is a real POLYBEZIER16 record with the black pen.
         rec.abortPath();
         rec.polyBezier(bezier);
         expected.push_back({U_EMR_POLYBEZIER16, penText(PS_SOLID, 1, 0), "", ""});
         const Handle brush = rec.createSolidBrush(rgb(9, 9, 9));
         const Handle oldBrush = rec.selectObject(brush);
         rec.beginPath();
         rec.polyBezier(bezier);
         rec.endPath();
         // Stroke-and-fill uses both objects, so relevant() keeps the black pen and the dark solid
         // brush.
         rec.strokeAndFillPath();
         expected.push_back({U_EMR_STROKEANDFILLPATH, penText(PS_SOLID, 1, 0), brushText(0, 0, rgb(9, 9, 9)), ""});
         rec.selectObject(oldBrush);
         rec.selectObject(oldPen);
         rec.deleteObject(brush);
         rec.deleteObject(pen);
     }},
    {"object_deleted_while_selected",
     [](EmfRecorder& rec, std::vector<DrawState>& expected) {
         // GDI keeps drawing with a selected object that was deleted.
         const Handle brush = rec.createSolidBrush(rgb(7, 7, 7));
         rec.selectObject(brush);
         // The brush is deleted while still selected and never reselected. The rectangle must
         // still report it, not a stock brush.
         rec.deleteObject(brush);
         rec.rectangle({0, 0, 50, 50});
         // Only the brush came from the caller; the pen is the untouched default.
         expected.push_back({U_EMR_RECTANGLE, stock(BLACK_PEN), brushText(0, 0, rgb(7, 7, 7)), ""});
     }},
    {"mask_mix_with_the_white_brush",
     [](EmfRecorder& rec, std::vector<DrawState>& expected) {
         // Page AND white is the page: the file says "no fill" so that
         // readers without mix modes keep what lies inside.
         const Handle pen = rec.createPen(PS_SOLID, 1, rgb(255, 0, 0));
         rec.selectObject(pen);
         // Under R2_MASKPEN the white brush is recorded as the stock null brush. Any other brush,
         // like the grey one next, is recorded as selected.
         rec.setROP2(R2_MASKPEN);
         rec.ellipse({0, 0, 100, 100});
         expected.push_back({U_EMR_ELLIPSE, penText(PS_SOLID, 1, rgb(255, 0, 0)), stock(NULL_BRUSH), ""});
         const Handle grey = rec.createSolidBrush(rgb(128, 128, 128));
         rec.selectObject(grey);
         rec.ellipse({0, 0, 100, 100});
         expected.push_back(
             {U_EMR_ELLIPSE, penText(PS_SOLID, 1, rgb(255, 0, 0)), brushText(0, 0, rgb(128, 128, 128)), ""});
         rec.setROP2(R2_COPYPEN);
         // Back under R2_COPYPEN the same white brush is recorded as itself.
         rec.selectObject(WHITE_BRUSH);
         rec.ellipse({0, 0, 100, 100});
         expected.push_back({U_EMR_ELLIPSE, penText(PS_SOLID, 1, rgb(255, 0, 0)), stock(WHITE_BRUSH), ""});
         rec.selectObject(BLACK_PEN);
         rec.deleteObject(pen);
         rec.deleteObject(grey);
     }},
    {"save_left_open",
     [](EmfRecorder& rec, std::vector<DrawState>& expected) {
         // saveDC is never matched by restoreDC and the clip is still set at finish, yet the file
         // must pass inspectEmf.
         rec.saveDC();
         const Handle region = rec.createRectRgn({0, 0, 10, 10});
         rec.selectClipRgn(region);
         rec.deleteObject(region);
         lineWithOwnPen(rec, expected, {0, 0}, {5, 5}, PS_SOLID, 1, rgb(0, 0, 1));
     }},
};

class RecorderScenario : public ::testing::TestWithParam<Scenario> {};

TEST_P(RecorderScenario, WritesWellFormedEmfWithTheCallersObjects)
{
    EmfRecorder rec(kPrinter, kPageFrame);
    std::vector<DrawState> expected;
    // The scenario fills expected while it draws; finish() then returns the whole file.
    GetParam().draw(rec, expected);
    const std::vector<std::uint8_t> bytes = rec.finish();
    ASSERT_FALSE(bytes.empty());

    const auto inspection = inspectEmf(bytes);
    // Any problem inspectEmf reports fails the test, and the message includes a dump of the
    // records.
    EXPECT_TRUE(inspection.problems.empty()) << ::testing::PrintToString(inspection.problems) << "\n" << dumpEmf(bytes);
    std::vector<DrawState> drawn;
    // Both sides go through relevant(), so each record is compared only in the objects its kind
    // uses.
    for (const DrawState& s : inspection.draws)
        drawn.push_back(relevant(s));
    // A count mismatch stops the test here, before the loop could index past the shorter vector.
    ASSERT_EQ(drawn.size(), expected.size()) << dumpEmf(bytes);
    for (std::size_t i = 0; i < drawn.size(); ++i)
        EXPECT_EQ(drawn[i], relevant(expected[i])) << "drawing record " << i << "\n" << dumpEmf(bytes);
}

// Test names come from Scenario::name, e.g.
// Pages/RecorderScenario.WritesWellFormedEmfWithTheCallersObjects/empty_page.
INSTANTIATE_TEST_SUITE_P(Pages, RecorderScenario, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

// A parse failure is reported through EXPECT rather than ASSERT, so the caller still gets whatever
// parseEmf left in file and the test carries on.
EmfFile parsed(const std::vector<std::uint8_t>& bytes)
{
    EmfFile file;
    std::string error;
    EXPECT_TRUE(parseEmf(bytes, file, error)) << error;
    return file;
}

TEST(EmfRecorder, HeaderDescribesFrameReferenceDeviceAndBounds)
{
    EmfRecorder rec(kPrinter, kPageFrame);
    rec.rectangle({100, 200, 300, 400});
    const Handle pen = rec.createPen(PS_SOLID, 10, 0);
    rec.selectObject(pen);
    const Point line[2] = {{50, 1000}, {2000, 1000}};
    rec.polyline(line);
    rec.selectObject(BLACK_PEN);
    rec.deleteObject(pen);
    // Bounds worked through: the rectangle from 100,200 to 300,400 covers pixels up to 299,399.
    // The line at y 1000 from x 50 to 2000, with a pen 10 wide, adds 5 on each side, giving 45 to
    // 2005 and 995 to 1005. The union is 45,200 to 2005,1005.
    const auto bytes = rec.finish();
    const EmfFile file = parsed(bytes);

    EXPECT_EQ(file.header.frame, kPageFrame);
    EXPECT_EQ(file.header.deviceWidthPx, kPrinter.widthPixels);
    EXPECT_EQ(file.header.deviceHeightPx, kPrinter.heightPixels);
    EXPECT_EQ(file.header.deviceWidthMm, kPrinter.widthMillimetres);
    EXPECT_EQ(file.header.deviceHeightMm, kPrinter.heightMillimetres);
    EXPECT_EQ(file.header.deviceWidthUm, 209973);  // 4960 / 600 inch
    EXPECT_EQ(file.header.deviceHeightUm, 296926); // 7014 / 600 inch
    // Inclusive bounds of everything drawn, the wide pen's half width included.
    EXPECT_EQ(file.header.bounds, (Rect{45, 200, 2005, 1005}));
}

TEST(EmfRecorder, BoundsFollowTheWorldTransform)
{
    // A picture played onto a page lands where its transform puts it.
    EmfRecorder rec(kPrinter, kPageFrame);
    // x maps to 0.5x + 1000 and y to 2y + 500. The rectangle's pixels 100..300 by 200..400 land at
    // 1050..1150 by 900..1300. The image at 0..10 lands at 1000..1005 by 500..520. Together they
    // give 1000,500 to 1150,1300.
    rec.setWorldTransform(XForm{0.5f, 0, 0, 2, 1000, 500});
    rec.rectangle({100, 200, 301, 401});
    const std::uint32_t pixels[1] = {0xff00ff00};
    rec.stretchImage({0, 0, 10, 10}, ImagePixels{1, 1, pixels});
    rec.setWorldTransform(XForm{});
    const auto bytes = rec.finish();
    EXPECT_EQ(parsed(bytes).header.bounds, (Rect{1000, 500, 1150, 1300}));
}

TEST(EmfRecorder, MissingFrameIsTakenFromTheDrawing)
{
    // An empty frame makes the recorder take the frame from the drawing. The rectangle to
    // 4961,7015 covers pixels 0..4960 by 0..7014.
    EmfRecorder rec(kPrinter, Rect{});
    rec.rectangle({0, 0, 4961, 7015});
    const auto bytes = rec.finish();
    const EmfFile file = parsed(bytes);
    // 4960 pixels over 210 mm: pixel 4960 lies at 21000 hundredths of a mm.
    EXPECT_EQ(file.header.frame, (Rect{0, 0, 21000, 29700}));
}

TEST(EmfRecorder, TextRecordsCarryMeasuredAdvancesAndARectangle)
{
    EmfRecorder rec(kPrinter, kPageFrame);
    const LogFont font = trueTypeSong(-100);
    const Handle f = rec.createFont(font);
    rec.selectObject(f);
    rec.textOut({300, 400}, u"拼音 pīn");
    rec.selectObject(SYSTEM_FONT);
    rec.deleteObject(f);
    const auto bytes = rec.finish();
    const EmfFile file = parsed(bytes);

    std::vector<std::int32_t> measured;
    // Advances are measured with the same font the recorder records with, so the record's dx array
    // can be compared exactly.
    GdiFont::get(font)->advances(u"拼音 pīn", measured);
    // A positive first advance shows the font was found, so the comparisons below are not vacuous.
    ASSERT_GT(measured[0], 0);
    const auto text = std::find_if(file.records.begin(), file.records.end(),
                                   [](const RecordView& r) { return r.type() == U_EMR_EXTTEXTOUTW; });
    ASSERT_NE(text, file.records.end());
    Point reference;
    Rect rect;
    std::uint32_t chars = 0, options = 0, offDx = 0;
    std::vector<std::uint32_t> dx;
    // Reads the text record at fixed byte offsets: the reference point, the character count, the
    // options, the text rectangle and the offset of the dx array. It then reads chars 32-bit
    // values from that offset.
    ASSERT_TRUE(text->point(36, reference) && text->u32(44, chars) && text->u32(52, options) && text->rect(56, rect) &&
                text->u32(72, offDx) && text->u32s(offDx, chars, dx));
    EXPECT_EQ(reference, (Point{300, 400}));
    // U_ETO_NO_RECT clear means the record's rectangle is in use. That rectangle must span the
    // summed advances, by the font height, from the reference point.
    EXPECT_EQ(options & U_ETO_NO_RECT, 0u);
    EXPECT_EQ(std::vector<std::int32_t>(dx.begin(), dx.end()), measured);
    const std::int32_t width = std::int32_t(totalAdvance(measured));
    EXPECT_EQ(rect, (Rect{300, 400, 300 + width, 400 + GdiFont::get(font)->height()}));
}

TEST(EmfRecorder, TextLaidIntoABoxIsClippedLineByLine)
{
    EmfRecorder rec(kPrinter, kPageFrame);
    const LogFont font = trueTypeSong(-100);
    const Handle f = rec.createFont(font);
    rec.selectObject(f);
    const auto gdiFont = GdiFont::get(font);
    std::vector<std::int32_t> one;
    gdiFont->advances(u"字", one);
    // Room for three characters a line and two and a half lines.
    const Rect box{100, 100, 100 + 3 * one[0] + one[0] / 2, 100 + gdiFont->height() * 5 / 2};
    // The box is 3.5 advances wide and 2.5 font heights tall. Ten characters at three a line make
    // four lines of 3, 3, 3 and 1.
    const std::int32_t height = rec.drawText(u"一二三四五六七八九十", box, DT_WORDBREAK | DT_EXTERNALLEADING);
    rec.selectObject(SYSTEM_FONT);
    rec.deleteObject(f);
    const auto bytes = rec.finish();
    const EmfFile file = parsed(bytes);

    // drawText's result counts every laid-out line, including the one left out: four times the
    // font height plus external leading.
    const std::int32_t lineHeight = gdiFont->height() + gdiFont->externalLeading();
    EXPECT_EQ(height, 4 * lineHeight); // four lines laid out ...
    std::vector<std::u16string> lines;
    for (const RecordView& r : file.records) {
        if (r.type() != U_EMR_EXTTEXTOUTW)
            continue;
        std::uint32_t chars = 0, offString = 0, options = 0;
        Rect rect;
        std::u16string s;
        ASSERT_TRUE(r.u32(44, chars) && r.u32(48, offString) && r.u32(52, options) && r.rect(56, rect) &&
                    r.utf16(offString, chars, s));
        // Each line is its own record, clipped to the whole box. The fourth line would start three
        // line heights down, past the box's two and a half font heights, so it has no record.
        EXPECT_EQ(options & ETO_CLIPPED, ETO_CLIPPED);
        EXPECT_EQ(rect, box);
        lines.push_back(s);
    }
    // ... of which the fourth starts below the box and is left out.
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"一二三", u"四五六", u"七八九"}));
}

TEST(EmfRecorder, EmptyTextWritesNoRecord)
{
    EmfRecorder rec(kPrinter, kPageFrame);
    // textOut with an empty string reports success but writes no text record.
    EXPECT_TRUE(rec.textOut({0, 0}, u""));
    const auto bytes = rec.finish();
    const EmfFile file = parsed(bytes);
    EXPECT_EQ(std::count_if(file.records.begin(), file.records.end(),
                            [](const RecordView& r) { return r.type() == U_EMR_EXTTEXTOUTW; }),
              0);
}

TEST(EmfRecorder, InvalidArgumentsAreRefused)
{
    EmfRecorder rec(kPrinter, kPageFrame);
    // Hatch indexes 6 and -1 lie outside HS_HORIZONTAL..HS_DIAGCROSS, and pen style 7 is refused;
    // refused creations return handle 0.
    EXPECT_EQ(rec.createHatchBrush(6, 0), 0u);
    EXPECT_EQ(rec.createHatchBrush(-1, 0), 0u);
    EXPECT_EQ(rec.createPen(7, 1, 0), 0u);
    EXPECT_EQ(rec.setROP2(0), MODE_ERROR);
    // The refused setROP2(0) changed nothing: the next call still returns the initial R2_COPYPEN.
    EXPECT_EQ(rec.setROP2(R2_MASKPEN), R2_COPYPEN);
    EXPECT_EQ(rec.setBkMode(3), MODE_ERROR);
    EXPECT_EQ(rec.selectObject(12345), 0u);
    // Stock objects cannot be deleted, and restoreDC(1) fails because nothing was saved.
    EXPECT_FALSE(rec.deleteObject(BLACK_PEN));
    EXPECT_FALSE(rec.restoreDC(1));
    const Point one[1] = {{0, 0}};
    // A single point is not a polyline, and fillPath has no path to fill; both are refused.
    EXPECT_FALSE(rec.polyline(one));
    EXPECT_FALSE(rec.fillPath()); // no path
    const Handle region = rec.createRectRgn({0, 0, 5, 5});
    // A region cannot be selected through selectObject, which returns 0 here. It is still a live
    // object that deleteObject accepts.
    EXPECT_EQ(rec.selectObject(region), 0u);
    EXPECT_TRUE(rec.deleteObject(region));
    // After all those refusals the file must still be well formed.
    EXPECT_TRUE(inspectEmf(rec.finish()).problems.empty());
}

TEST(EmfRecorder, SelectObjectReturnsThePreviousObjectOfItsKind)
{
    EmfRecorder rec(kPrinter, kPageFrame);
    const Handle pen = rec.createPen(PS_SOLID, 1, 0);
    const Handle brush = rec.createSolidBrush(0);
    EXPECT_EQ(rec.selectObject(pen), BLACK_PEN);
    EXPECT_EQ(rec.selectObject(brush), WHITE_BRUSH);
    EXPECT_EQ(rec.selectObject(BLACK_PEN), pen);
    EXPECT_EQ(rec.selectObject(WHITE_BRUSH), brush);
}

TEST(EmfRecorder, FinishingTwiceGivesNothing)
{
    EmfRecorder rec(kPrinter, kPageFrame);
    // The first finish yields the file. Afterwards the recorder is spent: finish returns no bytes
    // and object creation returns 0.
    EXPECT_FALSE(rec.finish().empty());
    EXPECT_TRUE(rec.finish().empty());
    EXPECT_EQ(rec.createPen(PS_SOLID, 1, 0), 0u);
}

std::size_t openFiles()
{
    // Counts this process's open descriptors from the Linux /proc/self/fd listing.
    return std::size_t(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

TEST(EmfRecorder, AbandonedOrFailedRecordingsKeepNoFileOpen)
{
    // Twenty recorders dropped without finish and twenty dropped after it must leave the
    // descriptor count unchanged.
    const std::size_t before = openFiles();
    for (int i = 0; i < 20; ++i) {
        EmfRecorder abandoned(kPrinter, kPageFrame);
        abandoned.rectangle({0, 0, 10, 10});
    }
    for (int i = 0; i < 20; ++i) {
        EmfRecorder finished(kPrinter, kPageFrame);
        finished.finish();
    }
    EXPECT_EQ(openFiles(), before);
}

TEST(EmfRecorderFile, WritesTheFileWhenClosed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t0.emf");
    // create() ties a recorder to a target path and returns empty on failure.
    auto rec = EmfRecorder::create(path, kPrinter, kPageFrame);
    ASSERT_TRUE(rec);
    rec->rectangle({0, 0, 100, 100});
    EXPECT_FALSE(QFileInfo::exists(path)); // nothing replaces the target before close
    ASSERT_TRUE(rec->close());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    const auto inspection =
        inspectEmf(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), std::size_t(data.size())));
    EXPECT_TRUE(inspection.problems.empty());
    EXPECT_EQ(inspection.draws.size(), 1u);
    // A second close reports failure.
    EXPECT_FALSE(rec->close());
}

// No page may grow past what a page file is read back with: the record that
// would take it there is refused, and so is all that follows.
TEST(EmfRecorderFile, PageGrowingPastTheLargestPageFileFailsAndWritesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t0.emf");
    auto rec = EmfRecorder::create(path, kPrinter, kPageFrame);
    ASSERT_TRUE(rec);
    // 64 MB a record: coordinates beyond 16 bits take 8 bytes a point.
    const std::vector<Point> points(std::size_t(8) << 20, Point{40000, 40000});
    int recorded = 0;
    // 8 << 20 points of 8 bytes each make 64 MiB a record. Three records are accepted and the
    // fourth is refused, so the page limit lies between about 192 and 256 MiB.
    for (int i = 0; i < 8 && rec->polyline(points); ++i)
        ++recorded;
    EXPECT_EQ(recorded, 3);
    // Once over the limit the recorder stays refused: tooLarge() is set, even a tiny rectangle
    // fails, close fails and no file appears at the path.
    EXPECT_TRUE(rec->tooLarge());
    EXPECT_FALSE(rec->rectangle({0, 0, 10, 10}));
    EXPECT_FALSE(rec->close());
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(EmfRecorderFile, CreationFailsWhereNoFileCanBeMade)
{
    QTemporaryDir dir;
    // The parent directory does not exist, so create() returns empty.
    EXPECT_FALSE(EmfRecorder::create(dir.filePath("missing/t0.emf"), kPrinter, kPageFrame));
}

TEST(EmfRecorderFile, AbandonedRecordingLeavesAnEarlierFileAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t0.emf");
    {
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier page");
    }
    {
        // The recorder goes out of scope without close(), and the earlier file's bytes must remain
        // at the path.
        auto rec = EmfRecorder::create(path, kPrinter, kPageFrame);
        ASSERT_TRUE(rec);
        rec->rectangle({0, 0, 100, 100});
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("earlier page"));
}

// A page like the practice sheet's: a grid of solid and dotted lines, each
// with its own pen, and a syllable and a character in every cell.
TEST(EmfRecorder, PracticeSheetPageStaysSmall)
{
    EmfRecorder rec(kPrinter, kPageFrame);
    std::vector<DrawState> ignored;
    rec.setBkMode(TRANSPARENT);
    // 1000 lines in 20 columns by 50 rows, every fourth one solid, each with its own pen.
    for (int i = 0; i < 1000; ++i) {
        const int row = i / 20, col = i % 20;
        lineWithOwnPen(rec, ignored, {59 + col * 230, 59 + row * 110}, {59 + col * 230 + 230, 59 + row * 110},
                       i % 4 == 0 ? PS_SOLID : PS_DOT, 1, rgb(255, 223, 255));
    }
    // 270 cells, 18 across and 15 down, each with a small syllable and a large character, each
    // drawn in a freshly created font.
    for (int i = 0; i < 270; ++i) {
        const int row = i / 18, col = i % 18;
        textWithOwnFont(rec, ignored, {80 + col * 250, 80 + row * 380}, u"zhuàng", trueTypeSong(-60, 1));
        textWithOwnFont(rec, ignored, {80 + col * 250, 250 + row * 380}, u"撞", trueTypeSong(-150));
    }
    const auto bytes = rec.finish();
    EXPECT_TRUE(inspectEmf(bytes).problems.empty());
    // More than 1500 objects made and deleted must still give a page under 200 KiB.
    EXPECT_LT(bytes.size(), 200u * 1024u);
    // Adds the byte count to gtest's report output.
    RecordProperty("page_bytes", int(bytes.size()));
}

} // namespace
