/*
 * Tests the text codecs. GBK decoding is checked both strictly, where any broken sequence gives
 * nullopt, and leniently, where a bad sequence becomes U+FFFD. GBK encoding writes one '?' for
 * each character GBK lacks. UTF-16 is decoded in either byte order, and UTF-8 is validated,
 * converted and encoded. The lenient decoders share one shape, decode(bytes, last, out), which
 * returns a DecodeStep of consumed, written and replaced counts, and the tests give each an output
 * buffer of one UTF-16 unit per input byte. Random tests use fixed seeds, and UTF-8 encoding is
 * compared with a reference built from the standard's bit layout.
 */
#include "client/convert/Encoding.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace convert {
namespace {

TEST(Gbk, PinyinLettersOfRowA8DecodeToTheirVowels)
{
    // Twenty-five letters, matching the 25 codes A8A1 to A8B9 that the loop below emits, one code
    // per letter in order.
    const std::u16string vowels = u"āáǎàēéěèīíǐìōóǒòūúǔùǖǘǚǜü";
    std::string bytes;
    // Each code is pushed lead byte first, so A8A1 becomes the two bytes A8 then A1.
    for (unsigned code = 0xA8A1; code <= 0xA8B9; ++code) {
        bytes.push_back(static_cast<char>(code >> 8));
        bytes.push_back(static_cast<char>(code & 0xFF));
    }
    EXPECT_EQ(decodeGbkStrict(bytes), vowels);
    // Encoding the letters back must give the same bytes, so the row is checked in both
    // directions.
    EXPECT_EQ(encodeGbk(vowels), bytes);
}

TEST(Gbk, DecodesAsciiHanziAndTheEuroByte)
{
    // One ASCII byte, one two-byte Hanzi and the single byte 0x80 must come out as three
    // characters.
    EXPECT_EQ(decodeGbkStrict("a\xB0\xA1\x80"), u"a啊€");
    EXPECT_EQ(gbkCharOf(0x80), u'€');
    EXPECT_EQ(gbkCharOf(0x81), std::nullopt); // a lead byte is no character alone
    EXPECT_EQ(gbkCharOf(0xA8BC), std::nullopt);
}

TEST(Gbk, StrictDecodingRejectsBrokenSequences)
{
    // Each input is cut short after a lead byte, holds an invalid byte, or pairs a lead byte with
    // a byte that cannot trail it; strict decoding returns nullopt for all of them.
    for (const std::string bytes : {"\xB0", "ab\xB0", "\xFF", "\x81\x20"})
        EXPECT_EQ(decodeGbkStrict(bytes), std::nullopt) << bytes;
    // Lenient decoding puts one U+FFFD where a lead byte has no trail. In the second case the byte
    // after the lead is not swallowed, so the space survives.
    EXPECT_EQ(decodeGbk("a\xB0"), u"a\uFFFD");
    EXPECT_EQ(decodeGbk("\x81\x20z"), u"\uFFFD z");
}

TEST(Gbk, CharactersOutsideGbkEncodeAsOneQuestionMarkEach)
{
    // Seven UTF-16 units. The à encodes as A8A4 and i as itself, while ✓, the emoji's pair, Ǎ and
    // the lone surrogate each become one '?', giving 7 bytes and 4 unencodable.
    const std::u16string text = u"ài✓\U0001F600Ǎ\xD800"; // an emoji is two UTF-16 units; a lone surrogate one
    // Two bytes per unit is enough room here; the call returns the number of bytes written, which
    // then trims the buffer.
    std::string bytes(2 * text.size(), '\0');
    std::size_t unencodable = 0;
    bytes.resize(encodeGbk(text, bytes.data(), unencodable));
    EXPECT_EQ(bytes, "\xA8\xA4i????");
    EXPECT_EQ(unencodable, 4u);
    // The overload that returns a string must agree with the one that fills a buffer.
    EXPECT_EQ(encodeGbk(text), bytes);
    // A NUL character is data: it encodes as one zero byte and does not end the text.
    EXPECT_EQ(encodeGbk(std::u16string(1, u'\0')), std::string(1, '\0'));
}

// Decoded a piece at a time, with the pieces' cut sequences carried over,
// any bytes give what they give decoded whole.
TEST(LenientDecoding, InPiecesEqualsWhole)
{
    // A fixed seed makes every round repeatable.
    std::mt19937 rng(13);
    // Bytes that make every kind of sequence likely: ASCII, GBK lead and
    // trail bytes, UTF-8 lead and continuation bytes, invalid ones, and the
    // high bytes of UTF-16 surrogates.
    const std::string alphabet = "a\r\n\x80\x81\xA1\xB0\xBF\xC2\xCE\xD6\xD8\xDC\xE4\xE7\xED\xF0\xF4\xFE\xFF\x40\x7F";
    // All four lenient decoders share one signature, so a single loop drives each through the same
    // random inputs.
    for (const auto decode : {decodeUtf8Lenient, decodeGbkLenient, decodeUtf16LeLenient, decodeUtf16BeLenient}) {
        for (int round = 0; round < 500; ++round) {
            std::string bytes;
            for (int i = 0, n = static_cast<int>(rng() % 24); i < n; ++i)
                bytes.push_back(alphabet[rng() % alphabet.size()]);
            std::u16string whole(bytes.size(), u'\0');
            // Decoded whole in one call with last set, every byte must be consumed.
            const DecodeStep all = decode(bytes, true, whole.data());
            ASSERT_EQ(all.consumed, bytes.size());
            whole.resize(all.written);

            std::u16string pieces;
            std::string held;
            std::size_t replaced = 0;
            // The bound is <= so that an empty input still gets one final call with last set; take
            // is then 0.
            for (std::size_t at = 0; at <= bytes.size();) {
                // Each piece adds 1 to 3 new bytes; for example, 5 bytes may arrive as 2 then 3.
                const std::size_t take = std::min<std::size_t>(bytes.size() - at, 1 + rng() % 3);
                held += bytes.substr(at, take);
                at += take;
                const bool last = at == bytes.size();
                std::u16string out(held.size(), u'\0');
                const DecodeStep step = decode(held, last, out.data());
                pieces.append(out, 0, step.written);
                replaced += step.replaced;
                // Unconsumed bytes, such as a lead byte whose trail has not arrived yet, stay held
                // and are put in front of the next piece.
                held.erase(0, step.consumed);
                if (last)
                    break;
            }
            // After the last call nothing may remain held, and the replacement counts of the
            // pieces must add up to the whole's.
            EXPECT_TRUE(held.empty());
            EXPECT_EQ(pieces, whole) << round;
            EXPECT_EQ(replaced, all.replaced) << round;
        }
    }
}

TEST(Utf16, DecodesBothByteOrdersAndReplacesWhatIsNoCharacter)
{
    struct Case {
        std::string littleEndian; // the big-endian bytes are these with each pair swapped
        std::u16string text;
        std::size_t replaced;
    };
    // replaced counts bytes, not characters. A lone surrogate costs 2 and a trailing odd byte 1,
    // and a high surrogate followed by one odd byte costs 3 for two U+FFFD.
    const Case cases[] = {
        {std::string("a\0\x2D\x4E", 4), u"a中", 0},
        {std::string("\x3D\xD8\x00\xDE", 4), u"\U0001F600", 0}, // a surrogate pair
        {std::string("\x3D\xD8\x61\x00", 4), u"\uFFFDa", 2},    // a high surrogate alone
        {std::string("\x00\xDE\x61\x00", 4), u"\uFFFDa", 2},    // a low surrogate alone
        {"\x3D\xD8", u"\uFFFD", 2},                             // at the end
        {std::string("\x61\x00\x62", 3), u"a\uFFFD", 1},        // an odd byte at the end
        {std::string("\x3D\xD8\x00", 3), u"\uFFFD\uFFFD", 3},
    };
    for (const Case& c : cases) {
        std::string bigEndian = c.littleEndian;
        // Swapping stops before an unpaired last byte, which stays the same in both byte orders.
        for (std::size_t i = 0; i + 1 < bigEndian.size(); i += 2)
            std::swap(bigEndian[i], bigEndian[i + 1]);
        using Decode = DecodeStep (*)(std::string_view, bool, char16_t*);
        // Each case runs through both decoders, each with the bytes in its own order.
        for (const auto& [decode, bytes] : {std::pair<Decode, std::string>{decodeUtf16LeLenient, c.littleEndian},
                                            std::pair<Decode, std::string>{decodeUtf16BeLenient, bigEndian}}) {
            std::u16string text(bytes.size(), u'\0');
            const DecodeStep step = decode(bytes, true, text.data());
            text.resize(step.written);
            EXPECT_EQ(text, c.text) << testing::PrintToString(bytes);
            EXPECT_EQ(step.consumed, bytes.size());
            EXPECT_EQ(step.replaced, c.replaced) << testing::PrintToString(bytes);
        }
    }
}

TEST(Utf8, ValidityFollowsTheStandard)
{
    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain", true},
        {"\xE7\x88\xB1\xE5\x9B\xBD", true}, // 爱国
        {"\xF0\x9F\x98\x80", true},         // U+1F600
        {"\xC0\xAF", false},                // overlong '/'
        {"\xE0\x80\xAF", false},            // overlong
        {"\xED\xA0\x80", false},            // surrogate
        {"\xF4\x90\x80\x80", false},        // above U+10FFFF
        {"\xE7\x88", false},                // truncated
        {"\xB0\xAE\xB9\xFA", false},        // 爱国 in GBK
        {"\xE7\x88\x41", false},            // bad continuation
    };
    for (const Case& c : cases)
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(Utf8, RoundTripsThroughUtf16)
{
    // Covers UTF-8 sequences of one, two, three and four bytes; the four-byte one decodes to a
    // surrogate pair.
    const std::string text = "a爱ǚ€\xF0\x9F\x98\x80z";
    ASSERT_TRUE(isValidUtf8(text));
    const std::u16string wide = utf8ToUtf16(text);
    EXPECT_EQ(wide, u"a爱ǚ€\U0001F600z");
    EXPECT_EQ(utf16ToUtf8(wide), text);
    // A lone surrogate has no UTF-8 form, so it becomes the three bytes of U+FFFD.
    EXPECT_EQ(utf16ToUtf8(u"a\xD800z"), "a\xEF\xBF\xBDz"); // lone surrogate
}

// Every BMP character, surrogate pairs and lone surrogates anywhere, against
// the encoding written out from the standard's table.
TEST(Utf8, EncodesEveryCharacterAsTheStandardSays)
{
    // Independent reference: it joins a high surrogate with a following low one, turns any other
    // surrogate into U+FFFD, then lays out the bits in the standard's one- to four-byte forms.
    const auto reference = [](std::u16string_view text) {
        std::string bytes;
        for (std::size_t i = 0; i < text.size(); ++i) {
            char32_t c = text[i];
            // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
            else if (c >= 0xD800 && c <= 0xDFFF)
                c = 0xFFFD;
            const auto put = [&bytes](unsigned byte) { bytes.push_back(static_cast<char>(byte)); };
            // The bounds 0x80, 0x800 and 0x10000 choose one, two, three or four bytes.
            if (c < 0x80) {
                put(c);
            } else if (c < 0x800) {
                put(0xC0 | c >> 6);
                put(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                put(0xE0 | c >> 12);
                put(0x80 | (c >> 6 & 0x3F));
                put(0x80 | (c & 0x3F));
            } else {
                put(0xF0 | c >> 18);
                put(0x80 | (c >> 12 & 0x3F));
                put(0x80 | (c >> 6 & 0x3F));
                put(0x80 | (c & 0x3F));
            }
        }
        return bytes;
    };
    std::u16string all;
    // Surrogates are left out so the whole-BMP run has no pairing to do; the cases below cover
    // them.
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (c < 0xD800 || c > 0xDFFF)
            all.push_back(static_cast<char16_t>(c));
    }
    EXPECT_EQ(utf16ToUtf8(all), reference(all));
    // These cover lone surrogates at the start, end and middle, pairs next to other characters, a
    // pair split by a letter, and text with no surrogates.
    const std::u16string cases[] = {
        u"\xD800",       u"a\xDC00",           u"\xD83D\xDE00", u"爱\xD83D\xDE00", u"\xD83D\xDE00z",
        u"x\xD83Dy\xDE00", u"ǚ\xD83D",             u"爱",           u"爱国",           u"爱国人士都",
    };
    for (const std::u16string& text : cases) {
        // Exactly the room the contract promises, so that a store past it is caught.
        const auto bytes = std::make_unique<char[]>(3 * text.size());
        // encodeUtf8 writes into the caller's buffer and returns the number of bytes written.
        const std::size_t size = encodeUtf8(text, bytes.get());
        EXPECT_EQ(std::string(bytes.get(), size), reference(text));
    }
}

} // namespace
} // namespace convert
