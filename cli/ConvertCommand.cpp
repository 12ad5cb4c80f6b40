/*
 * Runs the convert command. parse builds the option table from the shared conversion options plus
 * -e and -o. runConvert then opens the input and output, streams the input through the linked
 * converter, commits the output and prints any warnings. Options carries everything parsed; the
 * conversion settings are copied into it only after parsing succeeds. Each kind of failure maps to
 * its own exit status and a one-line message on standard error, matching the list in the help
 * text.
 */
#include "cli/ConvertCommand.hpp"

#include "cli/CommandLine.hpp"
#include "cli/ConversionOptions.hpp"
#include "cli/ExitStatus.hpp"
#include "cli/InputFile.hpp"
#include "cli/OutputFile.hpp"
#include "client/convert/LargeHeap.hpp"
#include "client/convert/LinkedConverter.hpp"
#include "client/convert/StreamConverter.hpp"

#include <iostream>
#include <memory>
#include <optional>

namespace cli {
namespace {

constexpr std::string_view kCommand = "convert";
// These extend the shared statuses 1 and 2 and must agree with the exit statuses listed in kHelp.
constexpr int kOutOfMemory = 3;
constexpr int kTooLong = 4;

// Printed as is for -h or --help, so its option list must be kept in step with conversionOptions
// and the table built in parse.
constexpr const char* kHelp =
    "Usage: marvisten-cli convert [OPTION]... [FILE]\n"
    "Converts Chinese text to pinyin exactly as the Marvisten window does, and\n"
    "writes the text the output pane would hold (CR LF line breaks).\n"
    "Reads FILE, or standard input when FILE is missing or \"-\". As when the\n"
    "window imports a file, line breaks (LF, CR or CR LF) become CR LF and NUL\n"
    "bytes blanks. The text is converted a piece at a time on every core, so a\n"
    "file of any size converts in little memory.\n"
    "\n"
    "  -t, --tone marks|none       pinyin with tone marks (拼音带声调, default) or\n"
    "                              without (拼音无声调)\n"
    "  -l, --layout pinyin|above   pinyin only (只显示拼音, default) or pinyin above\n"
    "                              the characters (上拼音下汉字)\n"
    "  -n, --per-line N            characters per line while the filter is on\n"
    "                              (横列), 1 to 1000000, default 18\n"
    "  -c, --case first|upper|lower\n"
    "                              first letter upper case (首字母大写, default),\n"
    "                              all upper case (全部大写) or all lower case\n"
    "                              (全部小写)\n"
    "  -f, --filter on|off         the Hanzi-only filter (是否只转汉字). on (default)\n"
    "                              removes ASCII and control characters, line\n"
    "                              breaks included, and GBK's symbols: punctuation,\n"
    "                              full-width letters and digits, numbers in circles\n"
    "                              and brackets, kana, Greek, Cyrillic, pinyin\n"
    "                              letters, bopomofo, box drawing. The Roman numerals\n"
    "                              Ⅰ to Ⅻ and what GBK lacks (emoji, ½, U+FFFD) stay.\n"
    "                              off keeps the text and its lines\n"
    "  -e, --encoding utf8|gbk     encoding of the output, default utf8. GBK has no\n"
    "                              upper-case toned vowels (Ǎ, Ǚ) nor emoji: each such\n"
    "                              character becomes one \"?\", and a warning counts them\n"
    "  -i, --input-encoding auto|utf8|gbk\n"
    "                              encoding of the input. auto (default) decides on\n"
    "                              the first 64 KiB after any leading ASCII, by which\n"
    "                              of the two reads more like Chinese text: valid\n"
    "                              UTF-8 alone does not decide it, since short GBK\n"
    "                              texts can be valid UTF-8 too. A byte-order mark\n"
    "                              decides at once, and is the only way UTF-16 is read\n"
    "  -o, --output FILE           write to FILE instead of standard output, through\n"
    "                              a temporary file beside it that replaces FILE only\n"
    "                              once all is written\n"
    "  -h, --help                  show this help and exit\n"
    "  -V, --version               show the version and exit\n"
    "  --                          end of the options: FILE follows\n"
    "Options may come before or after FILE; a value follows its option or is\n"
    "attached to it (-tnone, --tone=none).\n"
    "\n"
    "Bytes that are no character of the input's encoding become U+FFFD (�), with a\n"
    "warning that counts them. Warnings go to standard error and leave the exit status 0.\n"
    "\n"
    "Exit status:\n"
    "  0  the text was converted\n"
    "  1  the input could not be read or the output not written\n"
    "  2  a wrong option or value, or more than one FILE\n"
    "  3  out of memory\n"
    "  4  the input is more than fits: a stretch of more than 64 Mi characters\n"
    "     with no place to cut it, which --layout above needs for a line of the\n"
    "     input (--filter off) or for text the dictionary knows nothing of\n"
    "When a pipe on standard output closes early (as with head), the command ends\n"
    "quietly, as other filters do (SIGPIPE; status 141 in the shell).\n";

// An unset file means standard input. An empty output means standard output, since OutputFile
// treats "" like "-".
struct Options {
    convert::ConvertOptions convert;
    convert::StreamSettings stream;
    std::optional<std::string> file;
    std::string output;
};

// Returns an exit status when the command should stop.
std::optional<int> parse(const std::vector<std::string>& args, Options& options)
{
    // The shared options' callbacks write into conversion while parseArguments runs; its values
    // are copied into options at the end.
    ConversionSettings conversion;
    std::vector<Option> table = conversionOptions(conversion);
    // -e and -o capture options itself, so their values land in place with no later copy.
    table.push_back({'e', "encoding", [&options](const std::string& v) {
                         using convert::TextEncoding;
                         return pickValue(v, {{"utf8", TextEncoding::Utf8}, {"gbk", TextEncoding::Gbk}},
                                          options.stream.outputEncoding);
                     }});
    table.push_back({'o', "output", [&options](const std::string& v) {
                         options.output = v;
                         // Refusing "" (as in "--output=") means an empty output can only be the
                         // default, standard output.
                         return !v.empty();
                     }});
    // On an exit status, conversion's values are dropped and options may be partly filled;
    // runConvert returns at once without using them.
    if (const auto exit = parseArguments(kCommand, kHelp, table, args, options.file))
        return exit;
    options.convert = conversion.convert;
    options.stream.inputEncoding = conversion.inputEncoding;
    return std::nullopt;
}

// Prints nothing when no bytes were replaced. Unencodable characters are counted only when the
// output is GBK.
void warn(const convert::StreamReport& report, const Options& options)
{
    if (report.replacedBytes > 0) {
        std::cerr << "marvisten-cli convert: warning: " << report.replacedBytes
                  << (report.replacedBytes == 1 ? " byte that is " : " bytes that are ")
                  << convert::replacedBytesAre(options.stream.inputEncoding, report.inputEncoding) << " became U+FFFD";
        // Under auto, the encoding that was detected is named, since the user did not choose it.
        if (options.stream.inputEncoding == convert::InputEncoding::Auto)
            std::cerr << " (the input was read as " << convert::encodingName(report.inputEncoding) << ")";
        std::cerr << "\n";
    }
    if (report.unencodable > 0 && options.stream.outputEncoding == convert::TextEncoding::Gbk)
        std::cerr << "marvisten-cli convert: warning: " << report.unencodable << " character"
                  << (report.unencodable == 1 ? " has" : "s have")
                  << " no GBK code and became \"?\"; --encoding utf8 keeps them\n";
}

} // namespace

// Parse errors, help and version all return before any file is opened, so -h never creates the
// output file.
int runConvert(const std::vector<std::string>& args)
{
    Options options;
    if (const auto exit = parse(args, options))
        return *exit;
    try {
        convert::prepareLargeHeap();
        const std::unique_ptr<const convert::Converter> converter = convert::linkedConverter();
        // The input is opened before the output, so a missing input fails without creating a
        // temporary file beside the output.
        InputFile input(options.file);
        OutputFile output(options.output);
        // The write callback passes each piece to output as convertStream hands it over, so the
        // whole text is never held at once.
        const convert::StreamReport report = convert::convertStream(
            *converter, options.convert, options.stream,
            [&](char* buffer, std::size_t size) { return input.read(buffer, size); },
            [&](std::string_view bytes) { output.write(bytes); });
        // commit runs before the warnings, so a failed rename gives status 1 instead of warnings
        // followed by success.
        output.commit();
        warn(report, options);
        return 0;
    } catch (const FileError& error) {
        std::cerr << "marvisten-cli convert: " << error.what() << "\n";
        return kFailure;
    } catch (const std::bad_alloc&) {
        std::cerr << "marvisten-cli convert: out of memory\n";
        return kOutOfMemory;
    } catch (const convert::StretchTooLong& error) {
        std::cerr << "marvisten-cli convert: the input is more than fits: a stretch of more than " << error.maxStretch()
                  << " characters has no place to cut it\n"
                     "(with --layout above, a line of the input under --filter off, or text without any\n"
                     "character the dictionary knows)\n";
        return kTooLong;
    } catch (const std::exception& error) {
        std::cerr << "marvisten-cli convert: " << error.what() << "\n";
        return kFailure;
    }
}

} // namespace cli
