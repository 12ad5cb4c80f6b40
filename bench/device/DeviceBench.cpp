// The devices on a page like the practice sheet's: about 1,000 grid lines,
// each drawn with its own pen, and 540 texts, each with its own font, as
// the page object issues them. Targets: recording under 5 ms, the file under
// 200 KB, rendering for the screen under 100 ms. And the recorder under
// deeply nested saved states, which a picture placed on a page can bring.

#include "bench/RunBenchmarks.hpp"
#include "client/meta/device/EmfPlayer.hpp"
#include "client/meta/device/EmfRecorder.hpp"
#include "client/meta/device/PainterDevice.hpp"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace meta;

const ReferenceDevice kPrinter{600, 600, 4960, 7014, 210, 297};
const Rect kFrame{0, 0, 20000, 25000};

LogFont song(std::int32_t height, std::int32_t escapement)
{
    LogFont f;
    f.height = height;
    f.escapement = escapement;
    f.orientation = escapement;
    f.outPrecision = 7;
    f.faceName = u"宋体";
    return f;
}

void line(DeviceContext& dc, Point a, Point b, std::int32_t style)
{
    const Handle pen = dc.createPen(style, 1, rgb(255, 223, 223));
    const Handle old = dc.selectObject(pen);
    const Point pts[2] = {a, b};
    dc.polyline(pts);
    dc.selectObject(old);
    dc.deleteObject(pen);
}

void text(DeviceContext& dc, Point at, std::u16string_view s, const LogFont& font)
{
    const Handle f = dc.createFont(font);
    const Handle old = dc.selectObject(f);
    dc.textOut(at, s);
    dc.selectObject(old);
    dc.deleteObject(f);
}

// 15 rows of 18 cells: a pinyin staff of four lines above a square per row.
void practiceSheet(DeviceContext& dc)
{
    static const std::u16string syllables[] = {u"zhōng", u"wén", u"pīn", u"yīn", u"xiě", u"zì"};
    static const std::u16string characters[] = {u"中", u"文", u"拼", u"音", u"写", u"字"};
    const LogFont pinyin = song(-83, 1);
    const LogFont character = song(-200, 0);
    dc.setMapMode(MM_TEXT);
    dc.setBkMode(TRANSPARENT);
    for (int row = 0; row < 15; ++row) {
        const int top = 200 + row * 440;
        for (int k = 0; k < 4; ++k)
            line(dc, {200, top + k * 40}, {4450, top + k * 40}, k == 0 || k == 3 ? PS_SOLID : PS_DOT);
        for (int k = 0; k < 2; ++k)
            line(dc, {200, top + 160 + k * 236}, {4450, top + 160 + k * 236}, PS_SOLID);
        for (int col = 0; col <= 18; ++col) {
            const int x = 200 + col * 236;
            line(dc, {x, top}, {x, top + 120}, PS_SOLID);
            line(dc, {x, top + 160}, {x, top + 396}, PS_SOLID);
            if (col < 18) {
                line(dc, {x + 118, top + 160}, {x + 118, top + 396}, PS_DOT);
                line(dc, {x, top + 278}, {x + 236, top + 278}, PS_DOT);
            }
        }
        for (int col = 0; col < 18; ++col) {
            text(dc, {200 + col * 236 + 20, top}, syllables[(row + col) % 6], pinyin);
            text(dc, {200 + col * 236 + 18, top + 178}, characters[(row + col) % 6], character);
        }
    }
}

std::vector<std::uint8_t> recordPage()
{
    EmfRecorder rec(kPrinter, kFrame);
    practiceSheet(rec);
    return rec.finish();
}

void RecordPracticeSheet(benchmark::State& state)
{
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto page = recordPage();
        bytes = page.size();
        benchmark::DoNotOptimize(page.data());
    }
    state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(RecordPracticeSheet)->Unit(benchmark::kMillisecond);

// The preview shows a 200 x 250 mm page at screen resolution (96 dpi).
void RenderPracticeSheetForScreen(benchmark::State& state)
{
    const auto page = recordPage();
    QImage image(756, 945, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        const PlayResult result = renderEmf(page, painter, QRectF(0, 0, 756, 945));
        if (!result.ok)
            state.SkipWithError(result.error.c_str());
    }
}
BENCHMARK(RenderPracticeSheetForScreen)->Unit(benchmark::kMillisecond);

// Printing: the same page at the printer's full 600 dpi.
void RenderPracticeSheetAt600Dpi(benchmark::State& state)
{
    const auto page = recordPage();
    QImage image(4724, 5906, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        renderEmf(page, painter, QRectF(0, 0, 4724, 5906));
    }
}
BENCHMARK(RenderPracticeSheetAt600Dpi)->Unit(benchmark::kMillisecond)->Iterations(3);

// A file can nest saved states as deep as it likes: each save, a clip and a
// pen at every level, then every level restored. The cost must grow with the
// depth, not with its square.
void RecordNestedSaves(benchmark::State& state)
{
    const auto depth = std::int32_t(state.range(0));
    for (auto _ : state) {
        EmfRecorder rec(kPrinter, kFrame);
        const Handle region = rec.createRectRgn({0, 0, 4000, 4000});
        for (std::int32_t i = 0; i < depth; ++i) {
            rec.saveDC();
            if (i % 1000 == 0) {
                rec.selectClipRgn(region);
                line(rec, {0, i % 4000}, {4000, i % 4000}, PS_SOLID);
            }
        }
        for (std::int32_t i = 0; i < depth; ++i)
            rec.restoreDC(-1);
        rec.deleteObject(region);
        benchmark::DoNotOptimize(rec.finish().size());
    }
    state.SetComplexityN(depth);
}
BENCHMARK(RecordNestedSaves)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
