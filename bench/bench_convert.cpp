// Throughput of the conversion engine: loading and indexing the tables,
// converting ordinary prose of 10k, 100k and 1M characters in both layouts
// whole, and streaming the 1M characters as marvisten-cli does.
// The prose comes from bench/make-corpus (or the file named by MARVISTEN_CORPUS).

#include "bench/RunBenchmarks.hpp"
#include "client/convert/Converter.hpp"
#include "client/convert/LargeHeap.hpp"
#include "client/convert/LinkedConverter.hpp"
#include "client/convert/StreamConverter.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

const convert::WideString& corpus()
{
    static const convert::WideString text = [] {
        const char* path = std::getenv("MARVISTEN_CORPUS");
        std::ifstream in(path ? path : MARVISTEN_SOURCE_DIR "/bench/corpus/prose-1M.txt", std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        return convert::decodeUtf8Strict(bytes).value_or(convert::WideString());
    }();
    return text;
}

void LoadTables(benchmark::State& state)
{
    for (auto _ : state) {
        const convert::Converter converter(convert::DictionaryTables::loadEmbedded());
        benchmark::DoNotOptimize(&converter);
    }
}
BENCHMARK(LoadTables)->Unit(benchmark::kMillisecond);

// What marvisten-cli does instead: the converter from the image linked into it.
void LinkedConverter(benchmark::State& state)
{
    for (auto _ : state) {
        const auto converter = convert::linkedConverter();
        benchmark::DoNotOptimize(converter.get());
    }
}
BENCHMARK(LinkedConverter)->Unit(benchmark::kMicrosecond);

void Convert(benchmark::State& state)
{
    const auto length = static_cast<std::size_t>(state.range(0));
    if (corpus().size() < length) {
        state.SkipWithError("no corpus: run bench/make-corpus first, or set MARVISTEN_CORPUS");
        return;
    }
    static const convert::Converter converter(convert::DictionaryTables::loadEmbedded());
    const std::u16string_view input = std::u16string_view(corpus()).substr(0, length);
    convert::ConvertOptions options;
    options.layout = state.range(1) ? convert::Layout::PinyinAbove : convert::Layout::PinyinOnly;
    convert::ConversionState conversion;
    for (auto _ : state) {
        const convert::WideString output = convert::convertInput(converter, conversion, input, options);
        benchmark::DoNotOptimize(output.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * length));
    state.SetLabel(state.range(1) ? "pinyin above characters" : "pinyin only");
}
BENCHMARK(Convert)->ArgsProduct({{10'000, 100'000, 1'000'000}, {0, 1}})->Unit(benchmark::kMillisecond);

// The output of 1M characters, pinyin above them, encoded as UTF-8: the last
// step of every piece.
void EncodeUtf8(benchmark::State& state)
{
    static const convert::Converter converter(convert::DictionaryTables::loadEmbedded());
    convert::ConvertOptions options;
    options.layout = convert::Layout::PinyinAbove;
    options.tone = state.range(0) ? convert::Tone::Marks : convert::Tone::None;
    convert::ConversionState conversion;
    const convert::WideString output = convert::convertInput(converter, conversion, corpus(), options);
    std::string bytes(output.size() * 3, '\0');
    for (auto _ : state)
        benchmark::DoNotOptimize(convert::encodeUtf8(output, bytes.data()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * output.size()));
    state.SetLabel(state.range(0) ? "tone marks" : "no tone marks");
}
BENCHMARK(EncodeUtf8)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// What marvisten-cli does with the text: decoded from UTF-8 a piece at a
// time, converted on every core, encoded and handed on in order (here
// discarded). Wall-clock time, since the work is spread over threads.
void Stream(benchmark::State& state)
{
    if (corpus().empty()) {
        state.SkipWithError("no corpus: run bench/make-corpus first, or set MARVISTEN_CORPUS");
        return;
    }
    static const convert::Converter converter(convert::DictionaryTables::loadEmbedded());
    static const std::string bytes = convert::utf16ToUtf8(corpus());
    convert::ConvertOptions options;
    options.layout = state.range(0) ? convert::Layout::PinyinAbove : convert::Layout::PinyinOnly;
    std::size_t written = 0;
    for (auto _ : state) {
        std::size_t at = 0;
        convert::convertStream(
            converter, options, convert::StreamSettings{},
            [&](char* buffer, std::size_t size) {
                const std::size_t n = std::min(size, bytes.size() - at);
                std::memcpy(buffer, bytes.data() + at, n);
                at += n;
                return n;
            },
            [&](std::string_view piece) { written += piece.size(); });
    }
    benchmark::DoNotOptimize(written);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * corpus().size()));
    state.SetLabel(state.range(0) ? "pinyin above characters" : "pinyin only");
}
BENCHMARK(Stream)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The same heap as marvisten-cli uses for whole books.
    convert::prepareLargeHeap();
    return bench::runBenchmarks(argc, argv);
}
