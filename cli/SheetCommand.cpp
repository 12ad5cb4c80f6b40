/*
 * Implements the sheet command, which turns a text into practice-sheet page files, a report file
 * and, optionally, a PDF. parse builds one option table from the conversion options and the
 * sheet's own options, then checks how they combine. runSheet fills in defaults that depend on the
 * style and font size, reads and decodes the input, and turns it into the text a pane would hold.
 * EnhMeta then draws the sheet through a PDF printer while ErrorMessages counts the engine's
 * messages. Only after EnhMeta is gone are the counts, the report and the page files checked, the
 * summary printed and the PDF printed from the page files.
 */
#include "cli/SheetCommand.hpp"

#include "cli/CommandLine.hpp"
#include "cli/ConversionOptions.hpp"
#include "cli/ExitStatus.hpp"
#include "cli/InputFile.hpp"
#include "cli/PageCommandApplication.hpp"
#include "cli/PageFolder.hpp"

#include "client/convert/Converter.hpp"
#include "client/convert/Encoding.hpp"
#include "client/convert/InputText.hpp"

#include "client/meta/EnhMeta.hpp"
#include "client/meta/MessageSink.hpp"
#include "client/sheet/PageFiles.hpp"
#include "client/sheet/Printing.hpp"
#include "client/sheet/SheetLayout.hpp"
#include "client/sheet/Worksheet.hpp"
#include "platform/PagedPrinter.hpp"

#include <QFileInfo>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>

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
    "  --style seed|dictation|trace|copybook|strokes\n"
    "                              seed (default): the text as a pane holds it,\n"
    "                              chosen with --pane; dictation (看拼音写汉字): the\n"
    "                              pinyin on the staffs above empty squares;\n"
    "                              trace (描红): the pinyin, and the characters in\n"
    "                              grey in the squares to write over; copybook\n"
    "                              (字帖): a character a row, its pinyin and itself\n"
    "                              in the first square, grey copies after it, then\n"
    "                              empty squares; strokes (笔顺): a character a\n"
    "                              row, its pinyin and itself in the first square,\n"
    "                              then a square a stroke in writing order, the\n"
    "                              new stroke in black and those before it in\n"
    "                              grey, going on in the next row when the row is\n"
    "                              full (a character without stroke data gets its\n"
    "                              copybook row). The styles other than seed\n"
    "                              convert FILE with -t, -n, -c and -f into pinyin\n"
    "                              above the characters, whatever -l says\n"
    "  --pane output|input         seed only. output (default): FILE converted with\n"
    "                              the options below, laid out as the output pane\n"
    "                              in its layout; input: the text itself, a\n"
    "                              character a square\n"
    "  -t, --tone marks|none       as for convert: with tone marks (default) or\n"
    "                              without\n"
    "  -l, --layout pinyin|above   pinyin only (只显示拼音, default): syllables on\n"
    "                              the staffs; above (上拼音下汉字): syllables above\n"
    "                              their characters\n"
    "  -n, --per-line N            characters per line while the filter is on, 1\n"
    "                              to 1000000; default: as many as fit a row, 18 at\n"
    "                              10.5 points on A4, 12 at 16\n"
    "  -c, --case first|upper|lower\n"
    "                              letter case, as for convert (default first)\n"
    "  -f, --filter on|off         the Hanzi-only filter, as for convert (default on)\n"
    "  -i, --input-encoding auto|utf8|gbk\n"
    "                              encoding of the input, as for convert (default\n"
    "                              auto)\n"
    "How it looks:\n"
    "  --font NAME                 face of the texts, default 宋体 for seed and 楷体\n"
    "                              for the other styles\n"
    "  --font-size P               size in points, default 10.5; the squares are\n"
    "                              1.02 P mm wide. From 1 up to the largest size at\n"
    "                              which a row fits a page: 157.5 on A4 without a\n"
    "                              header\n"
    "  --grid on|off               draw the grid (default on)\n"
    "  --grid-color RRGGBB         grid colour in hexadecimal, default DFFFFF\n"
    "  --squares tian|mi|fang      tian (田字格, default): dotted centre lines across\n"
    "                              and down; mi (米字格): and the two diagonals;\n"
    "                              fang (方格): the outline only\n"
    "  --copies N                  copybook (and the copybook rows of strokes): the\n"
    "                              grey copies after the black\n"
    "                              character, 0 to 1000; 0 (default): half the row;\n"
    "                              never more than the row holds\n"
    "  --grey RRGGBB               colour of traced characters, copies and earlier\n"
    "                              strokes in hexadecimal, default B0B0B0\n"
    "  --header on|off             a header above the rows (the title, then 姓名,\n"
    "                              班级 and 日期 with lines to write on) and 第 n 页\n"
    "                              / 共 m 页 below them; default on for every style\n"
    "                              but seed, and on when --title is given\n"
    "  --title TEXT                a title line at the top of the header\n"
    "  --paper a4|letter           paper (default a4): the rows and squares fill\n"
    "                              its usable area, and the PDF has its size\n"
    "Where it goes:\n"
    "  -o, --out DIR               folder of the page files (needed)\n"
    "  --pdf FILE                  also print all pages into the PDF file FILE\n"
    "  -h, --help                  show this help and exit\n"
    "  -V, --version               show the version and exit\n"
    "Options may come before or after FILE; a value follows its option or is\n"
    "attached to it (-tnone, --tone=none).\n"
    "\n"
    "When DIR holds page files from an earlier, longer sheet beyond the last page\n"
    "of this one, a warning names them; they are left as they are.\n"
    "\n"
    "Exit status:\n"
    "  0  all pages, the report file and the PDF were written\n"
    "  1  the input cannot be read, or a page, the report file or the PDF\n"
    "     cannot be written\n"
    "  2  a wrong option or value, more than one FILE, --pane input with a style\n"
    "     other than seed, or a font size at which not one row fits a page\n";

// Everything parse fills in; file stays empty when no FILE is given, and InputFile then reads
// standard input.
struct Options {
    ConversionSettings conversion;
    sheet::SheetSource sheet;
    QString out;
    QString pdf;
    std::optional<std::string> file;
};

void error(const QString& message)
{
    std::cerr << "marvisten-cli sheet: " << message.toStdString() << "\n";
}

// Prints the message and gives kFailure, so a caller can return failure(...) in one step.
int failure(const QString& message)
{
    error(message);
    return kFailure;
}

// Accepts only a whole decimal number in [low, high]: "10.5pt" fails on its trailing text, and the
// negated range test also refuses a NaN, for which both comparisons are false.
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
    // Exactly six hex digits must follow the one optional "#", so the value never exceeds 0xFFFFFF
    // and fits the signed result.
    if (value.size() != 6 || error != std::errc{} || end != value.data() + value.size())
        return false;
    // Swaps the outer bytes: "DFFFFF" parses to 0xDFFFFF, its red 0xDF moves to the low byte, and
    // the result is 0xFFFFDF.
    out = std::int32_t((rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
    return true;
}

// Works like number for whole numbers: the whole string must be an int in [low, high], such as 0
// to 1000 for --copies.
bool count(const std::string& value, int low, int high, int& out)
{
    int n = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (error != std::errc{} || end != value.data() + value.size() || n < low || n > high)
        return false;
    out = n;
    return true;
}

// For an option's take: the choice of T named value.
template <typename T>
auto choiceOf(T& out)
{
    // out is captured by reference, so the lambda must not outlive the field; an unknown name
    // leaves out unchanged and refuses the value.
    return [&out](const std::string& value) {
        const std::optional<T> choice = sheet::choiceNamed<T>(value);
        if (choice)
            out = *choice;
        return choice.has_value();
    };
}

// The largest size, in half points, at which a row still fits a page.
double largestFittingSize(double points, const sheet::WorksheetOptions& worksheet)
{
    // Rounds down to half points, then steps down by 0.5 until a row fits, stopping at 0.5 without
    // testing it: 200.3 on A4 without a header tests 200, then 199.5 and so on, and stops at
    // 157.5.
    double size = std::floor(points * 2) / 2;
    while (size > 0.5 && sheet::SheetGeometry(size, worksheet).rows == 0)
        size -= 0.5;
    return size;
}

// Returns an exit status when the command should stop.
std::optional<int> parse(const std::vector<std::string>& args, Options& o)
{
    // Makes a take that stores the text into field and refuses an empty value; the empty string is
    // still stored.
    const auto text = [](QString& field) {
        return [&field](const std::string& value) {
            field = QString::fromStdString(value);
            return !value.empty();
        };
    };
    // The conversion options come first, and the sheet options are appended after them to form one
    // table.
    std::vector<Option> table = conversionOptions(o.conversion);
    sheet::WorksheetOptions& worksheet = o.sheet.worksheet;
    const Option sheetOptions[] = {
        {0, "style", choiceOf(worksheet.style)},
        {0, "pane",
         [&o](const std::string& v) {
             using sheet::SheetContent;
             // --pane picks the content; runSheet later turns PinyinOnly into
             // PinyinAboveCharacters for the above layout.
             return pickValue(v, {{"output", SheetContent::PinyinOnly}, {"input", SheetContent::InputPane}},
                              o.sheet.content);
         }},
        {0, "font", text(worksheet.face)},
        {0, "font-size", [&o](const std::string& v) { return number(v, 1, 1000, o.sheet.fontPoints); }},
        {0, "grid",
         [&o](const std::string& v) {
             return pickValue(v, {{"on", true}, {"off", false}}, o.sheet.printGrid);
         }},
        {0, "grid-color", [&o](const std::string& v) { return colour(v, o.sheet.gridLineColor); }},
        {0, "squares", choiceOf(worksheet.squares)},
        {0, "copies", [&worksheet](const std::string& v) { return count(v, 0, 1000, worksheet.copies); }},
        {0, "grey", [&worksheet](const std::string& v) { return colour(v, worksheet.grey); }},
        {0, "header",
         [&worksheet](const std::string& v) {
             // Parsed into a local first, so worksheet.header changes only on a valid on or off.
             bool on = false;
             if (!pickValue(v, {{"on", true}, {"off", false}}, on))
                 return false;
             worksheet.header = on;
             return true;
         }},
        {0, "title",
         [&worksheet](const std::string& v) {
             worksheet.title = QString::fromStdString(v);
             return true;
         }},
        {0, "paper", choiceOf(worksheet.paper)},
        {'o', "out", text(o.out)},
        {0, "pdf", text(o.pdf)},
    };
    table.insert(table.end(), std::begin(sheetOptions), std::end(sheetOptions));
    // parseArguments may end the command early, as for --help or a wrong option; its exit status
    // is handed back.
    if (const auto exit = parseArguments(kCommand, kHelp, table, args, o.file))
        return exit;
    // Checks that need every option run only after parsing, because options may come in any order.
    if (o.out.isEmpty())
        return usageError(kCommand, "the folder for the pages is missing: --out DIR");
    // Only a seed sheet can show the input pane; the other styles always convert the text.
    if (worksheet.style != sheet::WorksheetStyle::Seed && o.sheet.content == sheet::SheetContent::InputPane)
        return usageError(kCommand, "--pane input makes a seed sheet; --style " +
                                        std::string(sheet::choiceName(worksheet.style)) +
                                        " takes the text's pinyin above its characters");
    // For a non-empty title, a header that tests false is switched on before the fit check, so
    // that check is made with the header the sheet will carry.
    if (!worksheet.title.isEmpty() && !worksheet.header)
        worksheet.header = true;
    // SheetGeometry is given the final size and the worksheet, paper and header included; a size
    // at which no row fits is a usage error that names the largest size that does fit.
    if (sheet::SheetGeometry(o.sheet.fontPoints, worksheet).rows == 0) {
        std::ostringstream message;
        message << "at " << o.sheet.fontPoints << " points not one row fits a page; the largest size is "
                << largestFittingSize(o.sheet.fontPoints, worksheet);
        return usageError(kCommand, message.str());
    }
    return std::nullopt;
}

std::optional<QByteArray> readInput(const std::optional<std::string>& file)
{
    try {
        // InputFile reads standard input when file is empty; its FileError message is printed, and
        // the caller exits with kFailure on nullopt.
        const std::string bytes = InputFile(file).readAll();
        return QByteArray(bytes.data(), qsizetype(bytes.size()));
    } catch (const FileError& error) {
        failure(QString::fromStdString(error.what()));
        return std::nullopt;
    }
}

// The page engine's messages, on standard error, counted.
class ErrorMessages final : public meta::MessageSink {
public:
    int count = 0;
    void showMessage(const QString& text, const QString& title) override
    {
        // Every message counts, whatever it says, because runSheet treats any message as a failed
        // write.
        ++count;
        // A message with a title is printed as "title: text".
        error(title.isEmpty() ? text : title + QStringLiteral(": ") + text);
    }
};

// The text as the pane would hold it: converted for the output pane, with its
// lines ended by CR LF for the input pane.
QString paneText(const convert::WideString& input, const Options& options)
{
    // The decoded input already has CR LF line breaks, as a pane holds them.
    if (options.sheet.content == sheet::SheetContent::InputPane)
        return QString::fromStdU16String(input);
    // The other styles get the pinyin-above-characters text from worksheetText; seed converts as
    // the output pane does, starting from a fresh ConversionState.
    const convert::Converter converter(convert::DictionaryTables::loadEmbedded());
    if (options.sheet.worksheet.style != sheet::WorksheetStyle::Seed)
        return sheet::worksheetText(converter, QString::fromStdU16String(input), options.conversion.convert);
    convert::ConversionState state;
    return QString::fromStdU16String(convert::convertInput(converter, state, input, options.conversion.convert));
}

// "t0.emf" or "t0.emf to t4.emf".
QString pageRange(std::int64_t first, std::int64_t last)
{
    // Page file names are numbered from 0, so pageRange(0, 4) names five pages; a single page is
    // named alone.
    const QString from = sheet::pageFileName(first);
    return first == last ? from : from + QStringLiteral(" to ") + sheet::pageFileName(last);
}

// Page files of an earlier, longer sheet still lying in folder after the
// last page of this one: they would be taken for pages of it.
void warnOfOlderPages(const QString& folder, std::int32_t pages)
{
    // Starts at the first index past this sheet and stops at the first missing file. With 3 pages,
    // where t3.emf and t4.emf are present but t5.emf is not, it warns of t3.emf to t4.emf; files
    // after a gap are not seen.
    std::int64_t last = pages;
    while (QFileInfo::exists(sheet::pageFilePath(folder, last)))
        ++last;
    if (last > pages)
        error(QStringLiteral("warning: %1 still holds %2 from an earlier sheet; they are not pages of this one")
                  .arg(folder, pageRange(pages, last - 1)));
}

} // namespace

int runSheet(const std::vector<std::string>& args)
{
    Options options;
    // Set before parse so that --pane can override it.
    options.sheet.content = sheet::SheetContent::PinyinOnly;
    if (const auto exit = parse(args, options))
        return *exit;
    convert::ConvertOptions& conversion = options.conversion.convert;
    const bool seed = options.sheet.worksheet.style == sheet::WorksheetStyle::Seed;
    // Without -n, a seed line holds charactersPerLine for the font size, and the other styles hold
    // as many characters as a row has columns.
    if (!options.conversion.perLineGiven)
        conversion.perLine = seed ? sheet::charactersPerLine(options.sheet.fontPoints)
                                  : sheet::SheetGeometry(options.sheet.fontPoints, options.sheet.worksheet).cols;
    // The above layout turns the pinyin-only content into pinyin above characters; an input pane
    // is kept as it is.
    if (options.sheet.content != sheet::SheetContent::InputPane && conversion.layout == convert::Layout::PinyinAbove)
        options.sheet.content = sheet::SheetContent::PinyinAboveCharacters;

    const std::optional<QByteArray> bytes = readInput(options.file);
    if (!bytes)
        return kFailure;
    const convert::InputText input = convert::decodeInputText(
        std::string_view(bytes->constData(), std::size_t(bytes->size())), options.conversion.inputEncoding);
    // Bytes that do not decode have become U+FFFD and are counted; a count above zero only warns
    // and does not fail the command.
    if (input.replacedBytes > 0)
        std::cerr << "marvisten-cli sheet: warning: " << input.replacedBytes
                  << (input.replacedBytes == 1 ? " byte that is " : " bytes that are ")
                  << convert::replacedBytesAre(convert::InputEncoding::Auto, input.encoding) << " became U+FFFD\n";

    // The Qt application exists from here on, for the fonts, the printer and the pages below.
    const PageCommandApplication application;
    options.sheet.text = paneText(input.text, options);
    const QString folder = QFileInfo(options.out).absoluteFilePath();
    if (const std::optional<QString> problem = makePageFolder(folder))
        return failure(*problem);

    // Pages are made for the PDF printer, which also prints them when asked.
    const QString pdf = options.pdf.isEmpty() ? QString() : QFileInfo(options.pdf).absoluteFilePath();
    // With --pdf the printer writes that PDF file; without it, a printer with an empty file name
    // still serves to make the pages for.
    const std::unique_ptr<platform::PagedPrinter> printer =
        pdf.isEmpty() ? platform::PagedPrinter::pdfPrinter(QString()) : platform::PagedPrinter::pdfFilePrinter(pdf);
    // The paper is set on the printer before EnhMeta draws with it.
    sheet::preparePrinter(*printer, options.sheet.worksheet.paper);
    ErrorMessages messages;
    std::int32_t pages = 0;
    bool reportWritten = false;
    {
        // The block ends the EnhMeta before its messages, page count and report flag are looked
        // at.
        meta::EnhMeta page(*printer, &messages);
        pages = sheet::writeSheet(page, options.sheet, folder);
        reportWritten = page.reportWritten();
    }
    // Any engine message is taken as a failure to write, and pagesNotWritten probes the folder for
    // why; no summary is printed in that case.
    if (messages.count > 0)
        return failure(pagesNotWritten(folder));
    const QString report = sheet::reportFilePath(folder);
    // The summary goes to standard output, naming the pages from t0.emf to the last one and, when
    // it was written, the report file.
    std::cout << "marvisten-cli sheet: " << pages << (pages == 1 ? " page" : " pages") << " in " << folder.toStdString()
              << " (" << pageRange(0, pages - 1).toStdString()
              << (reportWritten ? "; " + QFileInfo(report).fileName().toStdString() + " records the first" : "")
              << ")\n";
    // Warns after the summary and leaves the old page files in place.
    warnOfOlderPages(folder, pages);
    int status = 0;
    // A missing report makes the status 1 but does not stop the PDF below.
    if (!reportWritten)
        status = failure(QStringLiteral("cannot write the report file '%1'").arg(report));

    if (!pdf.isEmpty()) {
        // The PDF is printed from the page files in folder, counting pages of them; a failure here
        // returns at once.
        if (!sheet::printPageFiles(*printer, folder, pages))
            return failure(QStringLiteral("cannot write the PDF file '%1'").arg(pdf));
        std::cout << "marvisten-cli sheet: PDF of all pages in " << pdf.toStdString() << "\n";
    }
    return status;
}

} // namespace cli
