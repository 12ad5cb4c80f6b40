#include "ConvertCommand.hpp"

#include "Converter.hpp"
#include "LargeHeap.hpp"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <future>
#include <iostream>
#include <memory>
#include <optional>

namespace cli {
namespace {

constexpr int kUsageError = 2;
constexpr int kInputError = 1;
constexpr int kMaxPerLine = 1000000;

constexpr const char* kHelp =
    "Usage: marvisten-cli convert [OPTION]... [FILE]\n"
    "Converts Chinese text to pinyin exactly as the Marvisten window does, and\n"
    "writes the text the output pane would hold (CR LF line breaks).\n"
    "Reads FILE, or standard input when FILE is missing or \"-\". The input is\n"
    "read as UTF-8, or as GBK when it is not valid UTF-8.\n"
    "\n"
    "  --tone marks|none       pinyin with tone marks (拼音带声调, default) or\n"
    "                          without (拼音无声调)\n"
    "  --layout pinyin|above   pinyin only (只显示拼音, default) or pinyin above\n"
    "                          the characters (上拼音下汉字)\n"
    "  --per-line N            characters per line while the filter is on\n"
    "                          (横列), 1 to 1000000, default 18\n"
    "  --case first|upper|lower\n"
    "                          first letter upper case (首字母大写, default), all\n"
    "                          upper case (全部大写) or all lower case (全部小写)\n"
    "  --filter on|off         convert Chinese characters only (是否只转汉字):\n"
    "                          on (default) drops everything else, line breaks\n"
    "                          included; off keeps the text and its lines\n"
    "  --encoding utf8|gbk     encoding of the output, default utf8\n"
    "  --help                  show this help and exit\n"
    "\n"
    "Exit status: 0 on success, 1 when the input cannot be read or decoded,\n"
    "2 for a wrong option.\n";

struct Options {
    convert::ConvertOptions convert;
    bool gbkOutput = false;
    std::optional<std::string> file;
};

int usageError(const std::string& message)
{
    std::cerr << "marvisten-cli convert: " << message << "\n"
              << "Try 'marvisten-cli convert --help'.\n";
    return kUsageError;
}

template <typename T>
bool pick(const std::string& value, std::initializer_list<std::pair<const char*, T>> choices, T& out)
{
    for (const auto& [name, choice] : choices) {
        if (value == name) {
            out = choice;
            return true;
        }
    }
    return false;
}

// Parses the arguments; returns an exit code when the command should stop.
std::optional<int> parse(const std::vector<std::string>& args, Options& options)
{
    using convert::LetterCase;
    using convert::Layout;
    using convert::Tone;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help") {
            std::cout << kHelp;
            return 0;
        }
        if (arg.rfind("--", 0) != 0 || arg == "-") {
            if (options.file)
                return usageError("more than one input file: '" + arg + "'");
            options.file = arg;
            continue;
        }
        std::string name = arg;
        std::string value;
        if (const auto eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        } else if (name == "--tone" || name == "--layout" || name == "--per-line" || name == "--case" ||
                   name == "--filter" || name == "--encoding") {
            if (i + 1 == args.size())
                return usageError("option '" + name + "' needs a value");
            value = args[++i];
        } else {
            return usageError("unknown option '" + arg + "'");
        }
        bool ok = false;
        if (name == "--tone") {
            ok = pick(value, {{"marks", Tone::Marks}, {"none", Tone::None}}, options.convert.tone);
        } else if (name == "--layout") {
            ok = pick(value, {{"pinyin", Layout::PinyinOnly}, {"above", Layout::PinyinAbove}},
                      options.convert.layout);
        } else if (name == "--case") {
            ok = pick(value,
                      {{"first", LetterCase::FirstUpper}, {"upper", LetterCase::Upper}, {"lower", LetterCase::Lower}},
                      options.convert.letterCase);
        } else if (name == "--filter") {
            ok = pick(value, {{"on", true}, {"off", false}}, options.convert.hanziOnly);
        } else if (name == "--encoding") {
            ok = pick(value, {{"utf8", false}, {"gbk", true}}, options.gbkOutput);
        } else if (name == "--per-line") {
            int n = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
            ok = error == std::errc{} && end == value.data() + value.size() && n >= 1 && n <= kMaxPerLine;
            if (ok)
                options.convert.perLine = n;
        } else {
            return usageError("unknown option '" + name + "'");
        }
        if (!ok)
            return usageError("invalid value '" + value + "' for option '" + name + "'");
    }
    return std::nullopt;
}

std::optional<std::string> readInput(const std::optional<std::string>& file)
{
    const bool fromStdin = !file || *file == "-";
    std::FILE* in = fromStdin ? stdin : std::fopen(file->c_str(), "rb");
    if (!in) {
        std::cerr << "marvisten-cli convert: cannot read '" << *file << "': " << std::strerror(errno) << "\n";
        return std::nullopt;
    }
    std::string bytes;
    std::size_t used = 0;
    for (std::size_t got = 1; got > 0;) {
        if (bytes.size() - used < (1 << 20))
            bytes.resize(std::max<std::size_t>(bytes.size() * 2, 1 << 20));
        got = std::fread(bytes.data() + used, 1, bytes.size() - used, in);
        used += got;
    }
    const bool failed = std::ferror(in) != 0;
    if (!fromStdin)
        std::fclose(in);
    if (failed) {
        std::cerr << "marvisten-cli convert: cannot read " << (fromStdin ? "standard input" : "'" + *file + "'")
                  << ": " << std::strerror(errno) << "\n";
        return std::nullopt;
    }
    bytes.resize(used);
    return bytes;
}

// The bytes of a text in the chosen output encoding. UTF-8 is written into a
// buffer that is not zero-filled first, so only the bytes written are touched.
class EncodedText {
public:
    EncodedText(std::u16string_view text, bool gbk)
    {
        if (gbk) {
            gbk_ = convert::encodeGbk(text);
            bytes_ = gbk_;
        } else {
            utf8_ = std::make_unique_for_overwrite<char[]>(3 * text.size());
            bytes_ = std::string_view(utf8_.get(), convert::encodeUtf8(text, utf8_.get()));
        }
    }

    bool write() const { return std::fwrite(bytes_.data(), 1, bytes_.size(), stdout) == bytes_.size(); }

private:
    std::string gbk_;
    std::unique_ptr<char[]> utf8_;
    std::string_view bytes_;
};

// Writes the text in pieces, so that the encoded copy never has to exist whole.
bool writeOutput(std::u16string_view text, bool gbk)
{
    constexpr std::size_t kChunk = 1 << 16;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = std::min(text.size(), pos + kChunk);
        if (end < text.size() && text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF)
            ++end;  // keep a surrogate pair together
        if (!EncodedText(text.substr(pos, end - pos), gbk).write())
            return false;
        pos = end;
    }
    return true;
}

// Converts on both cores: a text long enough is cut where its two parts
// convert independently (see Converter::splitPoint), and the second part is
// converted and encoded beside the first. nullopt when the options or the
// text allow no such cut; else whether all was written.
std::optional<bool> convertInTwo(const convert::Converter& converter, convert::WideString& input,
                                 const convert::ConvertOptions& options, bool gbk)
{
    constexpr std::size_t kWorthSplitting = 200'000;
    if (!options.hanziOnly || input.size() < kWorthSplitting)
        return std::nullopt;
    const convert::WideString filtered = convert::applyHanziFilter(input);
    const auto cut = converter.splitPoint(filtered, options.perLine);
    if (!cut)
        return std::nullopt;
    convert::WideString().swap(input);  // from here on only the filtered text is needed
    const std::u16string_view text = filtered;
    auto second = std::async(std::launch::async, [&] {
        convert::ConversionState state;
        const convert::WideString part = convert::convertInput(convert::Converter(converter), state, text.substr(*cut), options);
        return EncodedText(part, gbk);
    });
    // Each part gets a converter of its own, whose working buffers go as soon
    // as its part is converted: a book's peak memory stays that of one part.
    convert::ConversionState state;
    const convert::WideString first = convert::convertInput(convert::Converter(converter), state, text.substr(0, *cut), options);
    bool written = writeOutput(first, gbk) && EncodedText(convert::joinParts(options.layout), gbk).write();
    written = second.get().write() && written;
    return written;
}

}  // namespace

int runConvert(const std::vector<std::string>& args)
{
    Options options;
    if (const auto exit = parse(args, options))
        return *exit;
    convert::prepareLargeHeap();

    // The tables load on the second core while this one reads the input.
    auto loading = std::async(std::launch::async, [] {
        return std::make_unique<const convert::Converter>(convert::DictionaryTables::loadEmbedded());
    });
    auto bytes = readInput(options.file);
    if (!bytes)
        return kInputError;
    convert::WideString input;
    if (auto text = convert::decodeUtf8OrGbk(*bytes)) {
        input = std::move(*text);
    } else {
        std::cerr << "marvisten-cli convert: " << (options.file ? "'" + *options.file + "'" : "standard input")
                  << " is neither UTF-8 nor GBK text\n";
        return kInputError;
    }
    bytes.reset();

    const auto converter = loading.get();
    bool written;
    if (const auto inTwo = convertInTwo(*converter, input, options.convert, options.gbkOutput)) {
        written = *inTwo;
    } else {
        convert::ConversionState state;
        written = writeOutput(convert::convertInput(*converter, state, input, options.convert), options.gbkOutput);
    }
    if (!written || std::fflush(stdout) != 0) {
        std::cerr << "marvisten-cli convert: cannot write the output: " << std::strerror(errno) << "\n";
        return kInputError;
    }
    return 0;
}

}  // namespace cli
