// One practice-sheet page for a 10.5-point font: 15 rows of 18 squares, the
// grid drawn with L_Line and every square filled with a syllable and a
// character through SetText. Measures recording the page file (goal: under
// 5 ms), rendering it for the screen at full preview size (under 100 ms),
// and the page file's size (under 200 KB, counter "bytes").
//
// Writing the file ends with the recorder's fdatasync, which dominates the
// wall time of BM_RecordPracticePage on a slow disk; the in-memory variant
// shows the cost of the recording itself.
//
// Run: build/bin/page_bench (build with -DCMAKE_BUILD_TYPE=Release).

#include "bench/RunBenchmarks.hpp"
#include "client/meta/EnhMeta.hpp"
#include "client/meta/device/EmfPlayer.hpp"
#include "client/meta/device/EmfRecorder.hpp"
#include "platform/FixedPrinter.hpp"
#include "platform/Fonts.hpp"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

namespace {

using meta::EnhMeta;

int rounded(double value)
{
    return int(std::nearbyint(value));
}

constexpr double kFontPoints = 10.5;
constexpr std::array<const char16_t*, 6> kSyllables{u"zhōng", u"wén", u"pīn", u"yīn", u"liàn", u"xí"};
constexpr std::array<const char16_t*, 6> kCharacters{u"中", u"文", u"拼", u"音", u"练", u"习"};

struct SheetCounts {
    int lines = 0;
    int texts = 0;
};

// Draws one full page the way the practice sheet lays it out.
SheetCounts drawPracticePage(EnhMeta& m, const QString& path)
{
    const double a = 1.7 * kFontPoints;
    const double b = a;
    const double rowHeight = 3 * a + 6 * b;
    const int cols = int(1975 / b / 6);
    const int rows = int(2410 / rowHeight);
    const double right = 25 + cols * 6 * b;
    SheetCounts counts;

    const auto line = [&](double x1, double y1, double x2, double y2) {
        m.L_Line(rounded(x1), rounded(y1), rounded(x2), rounded(y2));
        ++counts.lines;
    };

    m.OpenMeta(path, 0, 0, 20000, 25000);
    m.setLineColor(0xFFFFDF);
    for (int j = 0; j < rows; ++j) {
        const double y0 = 50 + j * rowHeight;
        m.setLineStyle(0);
        line(25, y0, right, y0);
        line(25, y0 + 3 * a, right, y0 + 3 * a);
        for (int k = 0; k <= cols; ++k)
            line(25 + k * 6 * b, 50, 25 + k * 6 * b, 50 + rows * rowHeight);
        line(25, y0 + 3 * a + 6 * b, right, y0 + 3 * a + 6 * b);
        m.setLineStyle(2);
        line(25, y0 + a, right, y0 + a);
        line(25, y0 + 2 * a, right, y0 + 2 * a);
        for (int k = 0; k < cols; ++k)
            line(25 + k * 6 * b + 3 * b, y0 + 3 * a, 25 + k * 6 * b + 3 * b, y0 + 3 * a + 6 * b);
        line(25, y0 + 3 * a + 3 * b, right, y0 + 3 * a + 3 * b);
    }
    for (int j = 0; j < rows; ++j) {
        const double y0 = 50 + j * rowHeight;
        for (int k = 0; k < cols; ++k) {
            const QString syllable = QString::fromUtf16(kSyllables[(j + k) % kSyllables.size()]);
            const double left = 25 + k * 6 * b;
            m.SetText(syllable, rounded(left + b * (6 - syllable.size()) / 2), rounded(y0 + a / 4), 1,
                      rounded(kFontPoints), QStringLiteral(u"宋体"));
            m.SetText(QString::fromUtf16(kCharacters[(j + k) % kCharacters.size()]), rounded(left + kFontPoints),
                      rounded(y0 + 4 * a), 0, rounded(2.2 * kFontPoints), QStringLiteral(u"宋体"));
            counts.texts += 2;
        }
    }
    m.CloseMeta();
    return counts;
}

QByteArray recordedPage(const QString& path)
{
    platform::FixedPrinter printer;
    EnhMeta meta(printer);
    drawPracticePage(meta, path);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void BM_RecordPracticePage(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t0.emf"));
    platform::FixedPrinter printer;
    EnhMeta meta(printer);
    SheetCounts counts;
    for (auto _ : state)
        counts = drawPracticePage(meta, path);
    state.counters["lines"] = counts.lines;
    state.counters["texts"] = counts.texts;
    state.counters["bytes"] = double(QFile(path).size());
}
BENCHMARK(BM_RecordPracticePage)->Unit(benchmark::kMillisecond);

// Pages recorded into memory: the recording without the file system.
class MemoryPages final : public meta::PageFactory {
public:
    std::size_t lastSize = 0;
    std::unique_ptr<meta::DeviceContext> createPage(const QString&, const meta::ReferenceDevice& reference,
                                                    const meta::Rect& frame) override
    {
        return std::make_unique<meta::EmfRecorder>(reference, frame);
    }
    bool closePage(meta::DeviceContext& page) override
    {
        lastSize = static_cast<meta::EmfRecorder&>(page).finish().size();
        return lastSize > 0;
    }
};

void BM_RecordPracticePageInMemory(benchmark::State& state)
{
    platform::FixedPrinter printer;
    auto pages = std::make_unique<MemoryPages>();
    MemoryPages& memory = *pages;
    EnhMeta meta(printer, nullptr, std::move(pages));
    for (auto _ : state)
        drawPracticePage(meta, QString());
    state.counters["bytes"] = double(memory.lastSize);
}
BENCHMARK(BM_RecordPracticePageInMemory)->Unit(benchmark::kMillisecond);

// The first page of a sheet is also recorded into the report file.
void BM_RecordPracticePageWithReport(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t0.emf"));
    const QString report = dir.filePath(QStringLiteral("test9.epr"));
    platform::FixedPrinter printer;
    EnhMeta meta(printer);
    for (auto _ : state) {
        meta.WithReport(report);
        drawPracticePage(meta, path);
    }
    state.counters["reportBytes"] = double(QFile(report).size());
}
BENCHMARK(BM_RecordPracticePageWithReport)->Unit(benchmark::kMillisecond);

// Full preview size: the page's 200 mm x 250 mm at 96 pixels an inch.
void BM_RenderPracticePageForScreen(benchmark::State& state)
{
    QTemporaryDir dir;
    const QByteArray page = recordedPage(dir.filePath(QStringLiteral("t0.emf")));
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(page.constData()),
                                              std::size_t(page.size()));
    const QSize size(rounded(200 / 25.4 * 96), rounded(250 / 25.4 * 96));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        const meta::PlayResult result = meta::renderEmf(bytes, painter, QRectF(QPointF(0, 0), QSizeF(size)));
        if (!result.ok)
            state.SkipWithError(result.error.c_str());
    }
    state.counters["bytes"] = double(page.size());
}
BENCHMARK(BM_RenderPracticePageForScreen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    platform::installFontAliases();
    return bench::runBenchmarks(argc, argv);
}
