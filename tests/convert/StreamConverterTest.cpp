/*
 * Checks that converting input bytes as a stream gives exactly the bytes of converting the whole
 * decoded text at once, and that the in-memory conversion in pieces joins to the same text. Three
 * helpers produce the three results. convertWhole runs convertInput once and encodes to GBK or
 * UTF-8, convertInMemory collects what convertInPieces hands its callback, and convertStreamed
 * feeds convertStream reads of random length drawn from a shared mt19937. The tests compare these
 * over random texts and options, and check the reported input encoding and replaced bytes, the
 * stretch limit, and that exceptions thrown in read or write callbacks reach the caller.
 */
#include "client/convert/StreamConverter.hpp"
#include "client/convert/Pieces.hpp"
#include "tests/convert/Fixtures.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace convert {
namespace {

// Result of the whole-text conversion: the UTF-16 text, its bytes in the output encoding, and the
// count of characters GBK could not encode, which stays 0 for UTF-8 output.
struct Output {
    std::u16string text;
    std::string bytes;
    std::uint64_t unencodable = 0;
};

// What the window gives for the whole text at once, in the output encoding.
Output convertWhole(const Converter& converter, std::string_view input, const ConvertOptions& options,
                    const StreamSettings& settings)
{
    // A fresh state for every call, so nothing carries over from one round to the next.
    ConversionState state;
    const WideString text =
        convertInput(converter, state, decodeInputText(input, settings.inputEncoding).text, options);
    Output output;
    output.text = text;
    if (settings.outputEncoding == TextEncoding::Gbk) {
        std::size_t unencodable = 0;
        // Room for two bytes per UTF-16 unit; encodeGbk returns how many bytes it wrote, and the
        // second resize trims the string to that count.
        output.bytes.resize(2 * text.size());
        output.bytes.resize(encodeGbk(text, output.bytes.data(), unencodable));
        output.unencodable = unencodable;
    } else {
        output.bytes = utf16ToUtf8(text);
    }
    return output;
}

// The window's way: the decoded text in memory, converted in pieces of
// pieceLength characters; the parts as they come.
std::vector<std::u16string> convertInMemory(const Converter& converter, std::string_view input,
                                            const ConvertOptions& options, const StreamSettings& settings)
{
    std::vector<std::u16string> parts;
    const std::u16string text = decodeInputText(input, settings.inputEncoding).text;
    // An empty decoded text gives no parts and never reaches convertInPieces.
    if (text.empty())
        return parts;
    // The callback returning true keeps convertInPieces going to the end of the text; returning
    // false stops it after that part, as the ConvertInPieces test shows.
    convertInPieces(converter, conversionSource(text, options), options, settings.pieceLength,
                    [&](std::u16string_view part) {
                        parts.emplace_back(part);
                        return true;
                    });
    return parts;
}

std::u16string joined(const std::vector<std::u16string>& parts)
{
    std::u16string text;
    for (const std::u16string& part : parts)
        text += part;
    return text;
}

// The bytes gathered by the sink, in order, together with the report convertStream returns.
struct Streamed {
    std::string bytes;
    StreamReport report;
};

// The input handed over in reads of 1 to maxRead bytes.
Streamed convertStreamed(const Converter& converter, std::string_view input, const ConvertOptions& options,
                         const StreamSettings& settings, std::mt19937& rng, std::size_t maxRead)
{
    Streamed streamed;
    std::size_t at = 0;
    streamed.report = convertStream(
        converter, options, settings,
        [&](char* buffer, std::size_t size) {
            // Each read takes the least of the buffer size, the bytes left and a random 1 to
            // maxRead, so multi-byte UTF-8 characters are split across reads. With maxRead 7 a
            // read gives 1 to 7 bytes, and it gives 0 once `at` reaches the end of the input.
            const std::size_t n = std::min({size, input.size() - at, 1 + rng() % maxRead});
            std::memcpy(buffer, input.data() + at, n);
            at += n;
            return n;
        },
        [&](std::string_view bytes) { streamed.bytes += bytes; });
    return streamed;
}

// Bit 0 of round picks the layout, bit 1 the filter, and round / 4 % 3 the case, so every 12
// rounds cover all combinations. For example, round 5 gives PinyinAbove, hanziOnly true (5 / 2 = 2
// is even) and case 1. Tone and perLine come from rng.
ConvertOptions randomOptions(std::mt19937& rng, int round)
{
    ConvertOptions options;
    options.layout = round % 2 ? Layout::PinyinAbove : Layout::PinyinOnly;
    options.hanziOnly = round / 2 % 2 == 0;
    options.letterCase = static_cast<LetterCase>(round / 4 % 3);
    options.tone = rng() % 2 ? Tone::Marks : Tone::None;
    // One draw in eight gives 1000 per line, otherwise 1 to 5; the second rng call is made only in
    // that second branch.
    options.perLine = rng() % 8 == 0 ? 1000 : 1 + static_cast<int>(rng() % 5);
    return options;
}

// A one-line summary of the options and settings, printed with a failing round so that its case
// can be read off.
std::string describe(const ConvertOptions& o, const StreamSettings& s)
{
    return "layout " + std::to_string(int(o.layout)) + " filter " + std::to_string(o.hanziOnly) + " case " +
           std::to_string(int(o.letterCase)) + " tone " + std::to_string(int(o.tone)) + " per line " +
           std::to_string(o.perLine) + " piece " + std::to_string(s.pieceLength) + " threads " +
           std::to_string(s.threads) + " gbk " + std::to_string(s.outputEncoding == TextEncoding::Gbk);
}

// Random texts of phrases, characters and everything else the input may hold
// (line breaks of every kind, typed marks, NUL, letters GBK lacks, surrogate
// pairs), cut into pieces of a few characters: phrases, lines and marks
// straddle every piece boundary. The streamed output must be the whole's,
// byte for byte, for every layout, filter, case, tone and output encoding,
// and so must the window's conversion in pieces.
TEST(StreamConverter, GivesTheWholeTextsOutputForEveryOption)
{
    const DictionaryTables tables = testing::smallTables();
    const Converter converter(tables);
    // The pool of parts to draw from: every phrase of both tables, then the extras below.
    std::vector<std::u16string_view> parts(tables.MuchWord.begin(), tables.MuchWord.end());
    parts.insert(parts.end(), tables.DistinctWord.begin(), tables.DistinctWord.end());
    using namespace std::string_view_literals;
    // The sv literals keep their full length, so u"\0"sv is one NUL unit rather than an empty
    // view. Each extra is one entry in the pool, drawn as often as any single phrase.
    for (const std::u16string_view other : {u"，"sv, u"\r\n"sv, u"\n"sv, u"\r"sv, u"@$"sv, u"@"sv, u"$"sv, u"x"sv,
                                            u"Ǎ"sv, u"龘"sv, u" "sv, u"\U0001F600"sv, u"\0"sv, u"ā"sv})
        parts.push_back(other);
    // A fixed seed gives the same texts, options and reads on every run, so a reported round
    // number can be reproduced.
    std::mt19937 rng(10);
    int cutRuns = 0;
    for (int round = 0; round < 1200; ++round) {
        std::u16string text;
        // 0 to 59 parts per text, so some texts are empty.
        for (int i = 0, n = static_cast<int>(rng() % 60); i < n; ++i)
            text += parts[rng() % parts.size()];
        const ConvertOptions options = randomOptions(rng, round);
        StreamSettings settings;
        // Pieces of 1 to 6 characters, 1 to 3 threads, and GBK output for about one round in
        // three.
        settings.pieceLength = 1 + rng() % 6;
        settings.threads = 1 + static_cast<unsigned>(rng() % 3);
        settings.outputEncoding = rng() % 3 == 0 ? TextEncoding::Gbk : TextEncoding::Utf8;
        settings.inputEncoding = InputEncoding::Utf8;
        const std::string input = utf16ToUtf8(text);

        const Output whole = convertWhole(converter, input, options, settings);
        const Streamed streamed = convertStreamed(converter, input, options, settings, rng, 7);
        ASSERT_EQ(streamed.bytes, whole.bytes) << "round " << round << ", " << describe(options, settings);
        ASSERT_EQ(streamed.report.unencodable, whole.unencodable) << "round " << round;
        // The in-memory pieces, joined, must equal the whole conversion's UTF-16 text.
        ASSERT_EQ(joined(convertInMemory(converter, input, options, settings)), whole.text)
            << "round " << round << ", " << describe(options, settings);
        // Counts the rounds whose stream went through more than two pieces; the final check wants
        // more than half of the 1200.
        cutRuns += streamed.report.pieces > 2;
    }
    EXPECT_GT(cutRuns, 600); // most texts were really cut
}

// The same with the delivered tables on longer texts of their phrases.
TEST(StreamConverter, GivesTheWholeTextsOutputWithTheDeliveredTables)
{
    const DictionaryTables& t = testing::deliveredTables();
    const Converter converter(t);
    std::mt19937 rng(936);
    // Extras that may follow a phrase: punctuation with line breaks, Latin letters, a Roman
    // numeral, a character outside the Basic Multilingual Plane, and the "@$" pair.
    const std::u16string others[] = {u"，", u"。\r\n", u"\n\n", u"ab ", u"Ⅰ", u"\U00020000", u"@$"};
    for (int round = 0; round < 24; ++round) {
        std::u16string text;
        // 1500 phrases per text, two in three from MuchWord, each followed by an extra about one
        // time in eight.
        for (int i = 0; i < 1500; ++i) {
            text += rng() % 3 ? t.MuchWord[rng() % t.MuchWord.size()] : t.DistinctWord[rng() % t.DistinctWord.size()];
            if (rng() % 8 == 0)
                text += others[rng() % std::size(others)];
        }
        const ConvertOptions options = randomOptions(rng, round);
        StreamSettings settings;
        // Pieces of 20 to 319 characters; rounds 0, 5, 10, 15 and 20 write GBK. Threads keep their
        // default.
        settings.pieceLength = 20 + rng() % 300;
        settings.outputEncoding = round % 5 == 0 ? TextEncoding::Gbk : TextEncoding::Utf8;
        const std::string input = utf16ToUtf8(text);
        const Output whole = convertWhole(converter, input, options, settings);
        // Reads of up to 5000 bytes, so a read may span several pieces.
        const Streamed streamed = convertStreamed(converter, input, options, settings, rng, 5000);
        ASSERT_EQ(streamed.bytes, whole.bytes) << "round " << round << ", " << describe(options, settings);
        // With 1500 phrases and pieces of at most 319 characters, both the stream and the
        // in-memory run must use more than five pieces.
        EXPECT_GT(streamed.report.pieces, 5u) << "round " << round;
        const std::vector<std::u16string> inMemory = convertInMemory(converter, input, options, settings);
        ASSERT_EQ(joined(inMemory), whole.text) << "round " << round << ", " << describe(options, settings);
        EXPECT_GT(inMemory.size(), 5u) << "round " << round;
    }
}

// The window stops asking for output once it is closed.
TEST(ConvertInPieces, StopsWhenTheOutputIsNoLongerWanted)
{
    const Converter converter(testing::smallTables());
    std::u16string text;
    // 100 copies of a four-character text: 400 characters, which pieces of 8 cut into far more
    // than 10 parts.
    for (int i = 0; i < 100; ++i)
        text += u"我爱中文";
    int wanted = 0;
    // The comma expression counts the call and then returns true.
    convertInPieces(converter, text, ConvertOptions{}, 8, [&](std::u16string_view) { return ++wanted, true; });
    EXPECT_GT(wanted, 10);
    int unwanted = 0;
    convertInPieces(converter, text, ConvertOptions{}, 8, [&](std::u16string_view) { return ++unwanted, false; });
    // Returning false from the first part ends the conversion, so the callback runs exactly once.
    EXPECT_EQ(unwanted, 1);
}

TEST(StreamConverter, ReportsTheInputsEncodingAndDamage)
{
    const Converter converter(testing::smallTables());
    std::mt19937 rng(1);
    StreamSettings settings;
    // GBK bytes followed by a stray 0xFF; the detector must still report GBK and count the one bad
    // byte.
    const std::string why = encodeGbk(u"我爱中文") + "\xFF";
    const Streamed streamed = convertStreamed(converter, why, ConvertOptions{}, settings, rng, 3);
    EXPECT_EQ(streamed.report.inputEncoding, TextEncoding::Gbk);
    EXPECT_EQ(streamed.report.replacedBytes, 1u);
    // The bad byte comes out as U+FFFD, whose UTF-8 bytes are EF BF BD, after the tab-separated
    // pinyin of the default options.
    EXPECT_EQ(streamed.bytes, "Wǒ\tài\tZhōng\tWén\t\xEF\xBF\xBD");

    // The FF FE byte-order mark, then each UTF-16 unit written low byte first.
    std::string unicode = "\xFF\xFE"; // UTF-16LE, as editors save "Unicode"
    for (const char16_t unit : std::u16string(u"我爱中文"))
        unicode += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    // The trailing "x" is a lone byte that cannot complete a UTF-16 unit. It is counted as one
    // replaced byte and gives the same U+FFFD, so the output equals the GBK case. Reads of at most
    // 3 bytes also split the units.
    const Streamed wide = convertStreamed(converter, unicode + "x", ConvertOptions{}, settings, rng, 3);
    EXPECT_EQ(wide.report.inputEncoding, TextEncoding::Utf16Le);
    EXPECT_EQ(wide.report.replacedBytes, 1u);
    EXPECT_EQ(wide.bytes, streamed.bytes);
}

// A stretch without a place to cut is converted whole up to the limit, and
// is an error beyond it; pinyin alone can be cut anywhere.
TEST(StreamConverter, AStretchWithoutACutIsBoundedByTheLimit)
{
    const Converter converter(testing::smallTables());
    std::mt19937 rng(2);
    // With PinyinAbove and no filter, this 3000-character line offers no cut. It must then be held
    // whole, and a maxStretch of 2000 makes it an error.
    const std::string firstLine(3000, 'a'); // a first line without a known character
    const std::string input = firstLine + "\r\n爱国";
    ConvertOptions above;
    above.layout = Layout::PinyinAbove;
    above.hanziOnly = false;
    StreamSettings settings;
    settings.pieceLength = 10;
    settings.maxStretch = 2000;
    EXPECT_THROW(convertStreamed(converter, input, above, settings, rng, 700), StretchTooLong);

    // A limit above the line's length lets the stream hold it and match the whole conversion.
    settings.maxStretch = 4000;
    EXPECT_EQ(convertStreamed(converter, input, above, settings, rng, 700).bytes,
              convertWhole(converter, input, above, settings).bytes);

    ConvertOptions pinyin = above;
    pinyin.layout = Layout::PinyinOnly;
    settings.maxStretch = 2000;
    // PinyinOnly can cut anywhere, so even the 2000 limit passes. The 3000 letters in pieces of 10
    // give far more than 100 pieces.
    const Streamed streamed = convertStreamed(converter, input, pinyin, settings, rng, 700);
    EXPECT_EQ(streamed.bytes, convertWhole(converter, input, pinyin, settings).bytes);
    EXPECT_GT(streamed.report.pieces, 100u);
}

// Distinct empty types thrown from the callbacks, so each EXPECT_THROW knows which failure came
// back.
struct ReadFailed {};
struct WriteFailed {};

// Whichever thread fails, every thread stops and the failure comes back to the caller.
TEST(StreamConverter, FailuresOfAnyThreadComeBack)
{
    const Converter converter(testing::smallTables());
    std::string input;
    // 20000 copies of three characters, 180000 UTF-8 bytes: enough pieces of 64 for the threads to
    // be busy when a failure comes.
    for (int i = 0; i < 20000; ++i)
        input += "爱国人";
    StreamSettings settings;
    settings.pieceLength = 64;
    std::size_t at = 0;
    // Shared by both cases through the captured `at`, which is why it is reset before the second.
    const ByteSource reads = [&](char* buffer, std::size_t size) {
        const std::size_t n = std::min<std::size_t>({size, input.size() - at, 4096});
        std::memcpy(buffer, input.data() + at, n);
        at += n;
        return n;
    };
    const ByteSink discard = [](std::string_view) {};

    std::size_t writes = 0;
    EXPECT_THROW(convertStream(converter, ConvertOptions{}, settings, reads,
                               [&](std::string_view) {
                                   // The third write throws while other pieces are still being
                                   // converted.
                                   if (++writes == 3)
                                       throw WriteFailed();
                               }),
                 WriteFailed);

    at = 0;
    EXPECT_THROW(convertStream(
                     converter, ConvertOptions{}, settings,
                     [&](char* buffer, std::size_t size) {
                         // Throws once more than 30000 bytes have been read, partway through the
                         // input.
                         if (at > 30000)
                             throw ReadFailed();
                         return reads(buffer, size);
                     },
                     discard),
                 ReadFailed);
}

} // namespace
} // namespace convert
