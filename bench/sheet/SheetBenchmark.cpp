// The practice sheet and its preview, measured where the user waits:
//
// - BM_WriteSheet: a whole sheet written as the print command writes it (page
//   files, the first page's report file) for a 10.5-point output pane in
//   pinyin above characters, every square filled; 100 pages goal under 2 s.
// - BM_PreviewPageSwitch: "下一页" / "上一页" in the preview at full and at
//   half size, up to the page painted in the window (the page file read,
//   rendered at the image's size and drawn); goal under 100 ms.
// - BM_WriteWorksheet: a trace worksheet with its header and footer, every
//   square of its 14 rows a page holding a grey character below its
//   syllable, as page files (argument 0; 100 pages goal under 1 s) and then
//   printed into one PDF as marvisten-cli sheet --pdf does (argument 1; goal
//   under 3 s).
// - BM_WriteStrokeSheet: 100 pages of stroke rows, a character of 3 to 9
//   strokes a row, with the header and footer, as page files; goal under
//   1.5 s. The stroke table is unpacked before, once per process as a run
//   of the program unpacks it (BM_UnpackStrokeTable measures that).
//
// Run: build/bin/sheet_bench (build with -DCMAKE_BUILD_TYPE=Release).

#include "bench/RunBenchmarks.hpp"
#include "client/meta/EnhMeta.hpp"
#include "client/preview/PageImage.hpp"
#include "client/preview/PreviewWindow.hpp"
#include "client/sheet/PageFiles.hpp"
#include "client/sheet/Printing.hpp"
#include "client/sheet/SheetLayout.hpp"
#include "client/strokes/StrokeTable.hpp"
#include "platform/FixedPrinter.hpp"
#include "platform/Fonts.hpp"
#include "platform/PagedPrinter.hpp"
#include "platform/QtMessageHost.hpp"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <array>

extern "C" const char marvisten_stroke_table_begin[];
extern "C" const char marvisten_stroke_table_end[];

namespace {

constexpr std::array<const char16_t*, 6> kSyllables{u"zhōng", u"wén", u"pīn", u"yīn", u"liàn", u"xí"};
constexpr std::array<const char16_t*, 6> kCharacters{u"中", u"文", u"拼", u"音", u"练", u"习"};

// Pinyin above characters in `rows` pairs of lines, 18 items a line.
QString pinyinAboveCharacters(int rows)
{
    QStringList lines;
    for (int row = 0; row < rows; ++row) {
        QString pinyin, characters;
        for (int k = 0; k < 18; ++k) {
            pinyin += QString::fromUtf16(kSyllables[(row + k) % kSyllables.size()]) + QLatin1Char('\t');
            characters += QString::fromUtf16(kCharacters[(row + k) % kCharacters.size()]) + QLatin1Char('\t');
        }
        lines << pinyin << characters;
    }
    return lines.join(QStringLiteral("\r\n"));
}

// An output pane in pinyin above characters whose rows fill `pages` pages of
// 15 rows.
sheet::SheetSource fullSheet(int pages)
{
    sheet::SheetSource source;
    source.content = sheet::SheetContent::PinyinAboveCharacters;
    source.text = pinyinAboveCharacters(pages * 15);
    return source;
}

void BM_WriteSheet(benchmark::State& state)
{
    const int pages = int(state.range(0));
    const sheet::SheetSource source = fullSheet(pages);
    QTemporaryDir folder;
    platform::FixedPrinter printer;
    sheet::preparePrinter(printer);
    for (auto _ : state) {
        meta::EnhMeta page(printer);
        if (sheet::writeSheet(page, source, folder.path()) != pages)
            state.SkipWithError("wrong page count");
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_WriteSheet)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_WriteWorksheet(benchmark::State& state)
{
    const bool withPdf = state.range(0) != 0;
    constexpr int kPages = 100;
    sheet::SheetSource source;
    source.worksheet.style = sheet::WorksheetStyle::Trace;
    const sheet::SheetGeometry geometry(source.fontPoints, source.worksheet);
    source.text = pinyinAboveCharacters(kPages * geometry.rows);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("sheet.pdf"));
    const std::unique_ptr<platform::PagedPrinter> printer = platform::PagedPrinter::pdfFilePrinter(pdf);
    sheet::preparePrinter(*printer, source.worksheet.paper);
    for (auto _ : state) {
        meta::EnhMeta page(*printer);
        if (sheet::writeSheet(page, source, folder.path()) != kPages)
            state.SkipWithError("wrong page count");
        if (withPdf && !sheet::printPageFiles(*printer, folder.path(), kPages))
            state.SkipWithError("the PDF was not written");
    }
    state.counters["pages"] = kPages;
    state.SetLabel(withPdf ? "page files and PDF" : "page files");
}
BENCHMARK(BM_WriteWorksheet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// count characters in pinyin above characters, one a line.
QString oneCharacterALine(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        lines << QString::fromUtf16(kSyllables[std::size_t(i) % kSyllables.size()]) + QLatin1Char('\t');
        lines << QString::fromUtf16(kCharacters[std::size_t(i) % kCharacters.size()]) + QLatin1Char('\t');
    }
    return lines.join(QStringLiteral("\r\n"));
}

void BM_WriteStrokeSheet(benchmark::State& state)
{
    constexpr int kPages = 100;
    sheet::SheetSource source;
    source.worksheet.style = sheet::WorksheetStyle::Strokes;
    const sheet::SheetGeometry geometry(source.fontPoints, source.worksheet);
    // 中文拼音练习 have 3 to 9 strokes: a row each.
    source.text = oneCharacterALine(kPages * geometry.rows);
    QTemporaryDir folder;
    platform::FixedPrinter printer;
    sheet::preparePrinter(printer);
    strokes::StrokeTable::linked();
    for (auto _ : state) {
        meta::EnhMeta page(printer);
        if (sheet::writeSheet(page, source, folder.path()) != kPages)
            state.SkipWithError("wrong page count");
    }
    state.counters["pages"] = kPages;
}
BENCHMARK(BM_WriteStrokeSheet)->Unit(benchmark::kMillisecond);

void BM_UnpackStrokeTable(benchmark::State& state)
{
    for (auto _ : state) {
        const strokes::StrokeTable table(
            QByteArrayView(marvisten_stroke_table_begin, marvisten_stroke_table_end - marvisten_stroke_table_begin));
        benchmark::DoNotOptimize(table.size());
    }
    state.counters["stored bytes"] = double(marvisten_stroke_table_end - marvisten_stroke_table_begin);
}
BENCHMARK(BM_UnpackStrokeTable)->Unit(benchmark::kMillisecond);

void BM_PreviewPageSwitch(benchmark::State& state)
{
    QTemporaryDir folder;
    platform::FixedPrinter printer;
    sheet::preparePrinter(printer);
    const int pages = 5;
    {
        meta::EnhMeta page(printer);
        sheet::writeSheet(page, fullSheet(pages), folder.path());
    }
    platform::QtMessageHost messages;
    preview::prForm1 preview(printer, folder.path(), messages, nullptr);
    preview.openPages(pages, sheet::pageFilePath(folder.path(), pages - 1));
    preview.runCommand(state.range(0) ? preview::prForm1::FullSize : preview::prForm1::HalfSize);
    preview.show();
    if (!QTest::qWaitForWindowExposed(&preview))
        state.SkipWithError("the preview was never shown");

    int page = 1;
    int step = 1;
    for (auto _ : state) {
        if (page + step < 1 || page + step > pages)
            step = -step;
        preview.runCommand(step > 0 ? preview::prForm1::Next : preview::prForm1::Previous);
        page += step;
        preview.Image1()->repaint();
    }
    state.SetLabel(state.range(0) ? "full size" : "half size");
}
BENCHMARK(BM_PreviewPageSwitch)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::installFontAliases();
    return bench::runBenchmarks(argc, argv);
}
