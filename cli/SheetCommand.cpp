#include "cli/SheetCommand.hpp"

#include "cli/ExitStatus.hpp"

#include "client/convert/Converter.hpp"
#include "client/convert/Encoding.hpp"
#include "client/convert/InputText.hpp"

#include "client/meta/EnhMeta.hpp"
#include "client/meta/MessageSink.hpp"
#include "client/sheet/PageFiles.hpp"
#include "client/sheet/Printing.hpp"
#include "client/sheet/SheetLayout.hpp"
#include "platform/Fonts.hpp"
#include "platform/PagedPrinter.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <charconv>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <optional>

namespace cli {
namespace {

constexpr std::string_view kCommand = "sheet";

constexpr const char* kHelp =
    "Usage: marvisten-cli sheet [OPTION]... --out DIR [--pdf FILE] [FILE]\n"
    "Lays a text out into practice sheets, as the window's print preview does:\n"
    "each row a four-line pinyin staff above a row of character squares. Writes\n"
    "the page files t0.emf, t1.emf, ... and the report file test9.epr of the\n"
    "first page into DIR (made when missing), and with --pdf one PDF of all\n"
    "pages. Needs no display.\n"
    "Reads FILE, or standard input when FILE is missing or \"-\", as UTF-8 or GBK,\n"
    "whichever it reads as (as convert does), or as UTF-16 after a byte-order mark.\n"
    "\n"
    "What goes on the sheet:\n"
    "  --pane output|input     output (default): FILE converted with the options\n"
    "                          below, laid out as the output pane in its layout;\n"
    "                          input: the text itself, a character a square\n"
    "  --tone marks|none       as for convert: with tone marks (default) or without\n"
    "  --layout pinyin|above   pinyin only (只显示拼音, default): syllables on the\n"
    "                          staffs; above (上拼音下汉字): syllables above their\n"
    "                          characters\n"
    "  --per-line N            characters per line while the filter is on, 1 to\n"
    "                          1000000; default: as many as fit a row, 18 at 10.5\n"
    "                          points, 12 at 16\n"
    "  --case first|upper|lower\n"
    "                          letter case, as for convert (default first)\n"
    "  --filter on|off         convert Chinese characters only (default on)\n"
    "How it looks:\n"
    "  --font NAME             face of the texts, default 宋体\n"
    "  --font-size P           size in points, 1 to 1000, default 10.5; the squares\n"
    "                          are 1.02 P mm wide\n"
    "  --grid on|off           draw the grid (default on)\n"
    "  --grid-color RRGGBB     grid colour in hexadecimal, default DFFFFF\n"
    "Where it goes:\n"
    "  --out DIR               folder of the page files (needed)\n"
    "  --pdf FILE              also print all pages into the PDF file FILE\n"
    "  --help                  show this help and exit\n"
    "\n"
    "Exit status: 0 when all pages were written, 1 when the input cannot be read\n"
    "or a page or the PDF cannot be written, 2 for a wrong option.\n";

struct Options {
    convert::ConvertOptions convert;
    bool perLineGiven = false;
    sheet::SheetSource sheet;
    QString out;
    QString pdf;
    std::optional<std::string> file;
};

int failure(const QString& message)
{
    std::cerr << "marvisten-cli sheet: " << message.toStdString() << "\n";
    return kFailure;
}

template <typename T> bool oneOf(const std::string& value, const std::map<std::string, T>& choices, T& out)
{
    const auto found = choices.find(value);
    if (found == choices.end())
        return false;
    out = found->second;
    return true;
}

bool number(const std::string& value, double low, double high, double& out)
{
    double n = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (error != std::errc{} || end != value.data() + value.size() || !(n >= low && n <= high))
        return false;
    out = n;
    return true;
}

// "RRGGBB" (a leading "#" allowed) as a COLORREF, red in the low byte.
bool colour(std::string value, std::int32_t& out)
{
    if (value.starts_with('#'))
        value.erase(0, 1);
    std::uint32_t rgb = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), rgb, 16);
    if (value.size() != 6 || error != std::errc{} || end != value.data() + value.size())
        return false;
    out = std::int32_t((rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
    return true;
}

using Setter = std::function<bool(const std::string&)>;

std::map<std::string, Setter> optionSetters(Options& o)
{
    using convert::Layout;
    using convert::LetterCase;
    using convert::Tone;
    const auto text = [](QString& field) {
        return [&field](const std::string& value) {
            field = QString::fromStdString(value);
            return !value.empty();
        };
    };
    return {
        {"--pane",
         [&o](const std::string& v) {
             bool output = true;
             const bool ok = oneOf<bool>(v, {{"output", true}, {"input", false}}, output);
             o.sheet.content = output ? sheet::SheetContent::PinyinOnly : sheet::SheetContent::InputPane;
             return ok;
         }},
        {"--tone",
         [&o](const std::string& v) {
             return oneOf(v, {{"marks", Tone::Marks}, {"none", Tone::None}}, o.convert.tone);
         }},
        {"--layout",
         [&o](const std::string& v) {
             return oneOf(v, {{"pinyin", Layout::PinyinOnly}, {"above", Layout::PinyinAbove}}, o.convert.layout);
         }},
        {"--per-line",
         [&o](const std::string& v) {
             double n = 0;
             const bool ok = number(v, 1, 1000000, n) && n == int(n);
             o.convert.perLine = int(n);
             o.perLineGiven = true;
             return ok;
         }},
        {"--case",
         [&o](const std::string& v) {
             return oneOf(
                 v, {{"first", LetterCase::FirstUpper}, {"upper", LetterCase::Upper}, {"lower", LetterCase::Lower}},
                 o.convert.letterCase);
         }},
        {"--filter",
         [&o](const std::string& v) {
             return oneOf<bool>(v, {{"on", true}, {"off", false}}, o.convert.hanziOnly);
         }},
        {"--font", text(o.sheet.fontName)},
        {"--font-size", [&o](const std::string& v) { return number(v, 1, 1000, o.sheet.fontPoints); }},
        {"--grid",
         [&o](const std::string& v) {
             return oneOf<bool>(v, {{"on", true}, {"off", false}}, o.sheet.printGrid);
         }},
        {"--grid-color", [&o](const std::string& v) { return colour(v, o.sheet.gridLineColor); }},
        {"--out", text(o.out)},
        {"--pdf", text(o.pdf)},
    };
}

// Parses the arguments; returns an exit code when the command should stop.
std::optional<int> parse(const std::vector<std::string>& args, Options& options)
{
    const std::map<std::string, Setter> setters = optionSetters(options);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help") {
            std::cout << kHelp;
            return 0;
        }
        if (!arg.starts_with("--")) {
            if (options.file)
                return usageError(kCommand, "more than one input file: '" + arg + "'");
            options.file = arg;
            continue;
        }
        const std::size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const auto setter = setters.find(name);
        if (setter == setters.end())
            return usageError(kCommand, "unknown option '" + arg + "'");
        std::string value;
        if (eq != std::string::npos)
            value = arg.substr(eq + 1);
        else if (i + 1 < args.size())
            value = args[++i];
        else
            return usageError(kCommand, "option '" + name + "' needs a value");
        if (!setter->second(value))
            return usageError(kCommand, "invalid value '" + value + "' for option '" + name + "'");
    }
    if (options.out.isEmpty())
        return usageError(kCommand, "the folder for the pages is missing: --out DIR");
    return std::nullopt;
}

std::optional<QByteArray> readInput(const std::optional<std::string>& file)
{
    QFile in;
    const bool fromStdin = !file || *file == "-";
    const bool opened = fromStdin ? in.open(stdin, QIODevice::ReadOnly)
                                  : (in.setFileName(QString::fromStdString(*file)), in.open(QIODevice::ReadOnly));
    if (!opened) {
        failure(QStringLiteral("cannot read '%1': %2").arg(in.fileName(), in.errorString()));
        return std::nullopt;
    }
    return in.readAll();
}

// The page engine's messages, on standard error, counted.
class ErrorMessages final : public meta::MessageSink {
public:
    int count = 0;
    void showMessage(const QString& text, const QString& title) override
    {
        ++count;
        failure(title.isEmpty() ? text : title + QStringLiteral(": ") + text);
    }
};

// The text as the pane would hold it: converted for the output pane, with its
// lines ended by CR LF for the input pane.
QString paneText(const convert::WideString& input, const Options& options)
{
    // The decoded input already has CR LF line breaks, as a pane holds them.
    if (options.sheet.content == sheet::SheetContent::InputPane)
        return QString::fromStdU16String(input);
    const convert::Converter converter(convert::DictionaryTables::loadEmbedded());
    convert::ConversionState state;
    return QString::fromStdU16String(convert::convertInput(converter, state, input, options.convert));
}

} // namespace

int runSheet(const std::vector<std::string>& args)
{
    Options options;
    options.sheet.content = sheet::SheetContent::PinyinOnly;
    if (const auto exit = parse(args, options))
        return *exit;
    if (!options.perLineGiven)
        options.convert.perLine = sheet::charactersPerLine(options.sheet.fontPoints);
    if (options.sheet.content != sheet::SheetContent::InputPane &&
        options.convert.layout == convert::Layout::PinyinAbove)
        options.sheet.content = sheet::SheetContent::PinyinAboveCharacters;

    const std::optional<QByteArray> bytes = readInput(options.file);
    if (!bytes)
        return kFailure;
    const convert::InputText input =
        convert::decodeInputText(std::string_view(bytes->constData(), std::size_t(bytes->size())));
    if (input.replacedBytes > 0)
        std::cerr << "marvisten-cli sheet: warning: " << input.replacedBytes
                  << (input.replacedBytes == 1 ? " byte that is " : " bytes that are ")
                  << convert::replacedBytesAre(convert::InputEncoding::Auto, input.encoding) << " became U+FFFD\n";

    // Fonts and pages need a GUI application, never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "marvisten-cli";
    static char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    platform::installFontAliases();

    options.sheet.text = paneText(input.text, options);
    const QString folder = QFileInfo(options.out).absoluteFilePath();
    if (!QDir().mkpath(folder))
        return failure(QStringLiteral("cannot make the folder '%1'").arg(folder));

    // Pages are made for the PDF printer, which also prints them when asked.
    const std::unique_ptr<platform::PagedPrinter> printer =
        options.pdf.isEmpty() ? platform::PagedPrinter::pdfPrinter(QString())
                              : platform::PagedPrinter::pdfFilePrinter(QFileInfo(options.pdf).absoluteFilePath());
    sheet::preparePrinter(*printer);
    ErrorMessages messages;
    std::int32_t pages = 0;
    {
        meta::EnhMeta page(*printer, &messages);
        pages = sheet::writeSheet(page, options.sheet, folder);
    }
    if (messages.count > 0)
        return failure(QStringLiteral("not every page could be written into '%1'").arg(folder));
    const std::string files = pages == 1 ? "t0.emf" : "t0.emf to t" + std::to_string(pages - 1) + ".emf";
    std::cout << "marvisten-cli sheet: " << pages << (pages == 1 ? " page" : " pages") << " in " << folder.toStdString()
              << " (" << files << "; test9.epr records the first)\n";

    if (!options.pdf.isEmpty()) {
        if (!sheet::printPageFiles(*printer, folder, pages))
            return failure(QStringLiteral("cannot write the PDF file '%1'").arg(printer->lastOutputFile()));
        std::cout << "marvisten-cli sheet: PDF of all pages in " << printer->lastOutputFile().toStdString() << "\n";
    }
    return 0;
}

} // namespace cli
