#include "client/convert/InputText.hpp"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace convert {
namespace {

struct ByteOrderMark {
    std::string_view bytes;
    TextEncoding encoding;
};
constexpr ByteOrderMark kByteOrderMarks[] = {
    {"\xEF\xBB\xBF", TextEncoding::Utf8},
    {"\xFF\xFE", TextEncoding::Utf16Le},
    {"\xFE\xFF", TextEncoding::Utf16Be},
};

// The encoding that a byte-order mark at the start of bytes names. The marks
// are no text in any of the other encodings, so they never mislead.
std::optional<TextEncoding> byteOrderMarkAt(std::string_view bytes)
{
    for (const ByteOrderMark& mark : kByteOrderMarks) {
        if (bytes.starts_with(mark.bytes))
            return mark.encoding;
    }
    return std::nullopt;
}

using LenientDecoder = DecodeStep (*)(std::string_view, bool, char16_t*);

LenientDecoder decoderOf(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Gbk:
        return decodeGbkLenient;
    case TextEncoding::Utf16Le:
        return decodeUtf16LeLenient;
    case TextEncoding::Utf16Be:
        return decodeUtf16BeLenient;
    case TextEncoding::Utf8:
        break;
    }
    return decodeUtf8Lenient;
}

bool isAsciiLetter(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

bool isAsciiMark(char32_t c)
{
    return c > 0x20 && c < 0x7F && !(c >= U'0' && c <= U'9') && !isAsciiLetter(c);
}

bool isIdeograph(char32_t c)
{
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

// Accented letters of European languages, Vietnamese and pinyin: the Latin
// letters a UTF-8 text holds inside words.
bool isWordLatin(char32_t c)
{
    return (c >= 0xC0 && c <= 0x17F && c != 0xD7 && c != 0xF7) || (c >= 0x1CD && c <= 0x1DC) || c == 0x1F8 ||
           c == 0x1F9 || c == 0x1A0 || c == 0x1A1 || c == 0x1AF || c == 0x1B0 || (c >= 0x218 && c <= 0x21B) ||
           (c >= 0x1E00 && c <= 0x1EFF);
}

enum class Script { Other, Latin, Greek, Cyrillic };

Script scriptOf(char32_t c)
{
    if (isAsciiLetter(c) || isWordLatin(c))
        return Script::Latin;
    if (c >= 0x386 && c <= 0x3CE && c != 0x387)
        return Script::Greek;
    if ((c >= 0x400 && c <= 0x45F) || c == 0x490 || c == 0x491)
        return Script::Cyrillic;
    return Script::Other;
}

// How unlikely a character is in the text this program converts, in rough
// steps of a logarithm (lower is likelier), given the characters around it.
// The steps were set on Chinese prose and verse, and on the translations of
// Debian's tools into 18 languages, cut into short pieces and encoded both
// ways. They separate the two misreadings: GBK read as UTF-8 gives stray
// letters of many scripts and symbols, UTF-8 read as GBK gives half as many
// characters again, among them rare Hanzi, GBK symbols, private-use
// characters and the euro sign.
template <typename Points>
int unlikelinessAt(const Points& points, std::size_t i)
{
    constexpr int kEach = 4; // a character more is less likely
    const char32_t c = points[i];
    const auto at = [&](std::size_t j) { return j < points.size() ? points[j] : char32_t{0}; };
    const char32_t before = i > 0 ? points[i - 1] : 0, after = at(i + 1);
    const bool nearLatin = isAsciiLetter(before) || isAsciiLetter(after) || (i > 1 && isAsciiLetter(points[i - 2])) ||
                           isAsciiLetter(at(i + 2));
    if (isIdeograph(c)) {
        const int besideLatin = nearLatin || isAsciiMark(before) || isAsciiMark(after) ? 4 : 0;
        const auto code = c <= 0xFFFF ? gbkCodeOf(static_cast<char16_t>(c)) : std::nullopt;
        if (code && (*code & 0xFF) >= 0xA1) {
            if (*code >= 0xB0A1 && *code <= 0xD7FE)
                return kEach + 2 + besideLatin; // the 3,755 common Hanzi of GB 2312
            if (*code >= 0xD8A1 && *code <= 0xF7FE)
                return kEach + 7 + besideLatin; // its second level
        }
        if (c > 0xFFFF)
            return kEach + 14 + besideLatin; // the extensions beyond the BMP: the rarest Hanzi of all
        return kEach + 5 + besideLatin;      // traditional and rare Hanzi
    }
    const Script script = scriptOf(c);
    if (script == Script::Latin)
        return kEach + (nearLatin ? 2 : 3); // accented letters stand in or beside Latin words
    if (script != Script::Other) {
        // Greek and Cyrillic words: a short GBK text misread as UTF-8 can give
        // two such letters in a row, hardly three.
        std::size_t first = i, last = i;
        while (first > 0 && scriptOf(points[first - 1]) == script)
            --first;
        while (last + 1 < points.size() && scriptOf(points[last + 1]) == script)
            ++last;
        const std::size_t run = last - first + 1;
        return kEach + (run >= 3 ? 1 : run == 2 ? 3 : 10);
    }
    if (c == 0xFFFD)
        return kEach + 6; // a byte that was neither: a damaged file is still more likely one or the other
    if ((c >= 0x80 && c <= 0x9F) || (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xFDD0 && c <= 0xFDEF) ||
        (c & 0xFFFE) == 0xFFFE || (c >= 0x40000 && (c < 0xE0000 || c > 0xE01EF)))
        return kEach + 24; // controls, private use, non-characters, the empty planes
    if ((c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF))
        return kEach + 3; // Chinese punctuation, full-width forms
    if ((c >= 0xA0 && c <= 0xBF) || c == 0xD7 || c == 0xF7 || (c >= 0x2000 && c <= 0x206F))
        return kEach + 4; // Latin-1 symbols, quotation marks, dashes
    if (c <= 0xFFFF) {
        const auto code = gbkCodeOf(static_cast<char16_t>(c));
        if (code && (*code >> 8 == 0xA1 || *code >> 8 == 0xA3) && (*code & 0xFF) >= 0xA1)
            return kEach + 4; // the punctuation rows of GB 2312
    }
    if (c < 0x800)
        return kEach + 14; // IPA, modifier letters, combining marks, right-to-left scripts
    if ((c >= 0x3040 && c <= 0x312F) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF))
        return kEach + 5; // kana, bopomofo, Hangul
    return kEach + 10;
}

// Symbols and letters that a text in UTF-8 holds one at a time among ASCII:
// α, Ω, "©2024", "½ → ¼", "café", "€5".
bool isSymbolOrEuropeanLetter(char32_t c)
{
    return scriptOf(c) != Script::Other || (c >= 0xA0 && c <= 0xBF) || c == 0xD7 || c == 0xF7 ||
           (c >= 0x2010 && c <= 0x205E) || // dashes, quotation marks, bullets, ellipsis, primes
           (c >= 0x2070 && c <= 0x2BFF) || // currency, letterlike, number forms, arrows, maths, shapes, dingbats
           (c >= 0x1F000 && c <= 0x1FAFF); // emoji
}

struct Reading {
    std::u16string text;
    std::size_t replaced = 0;
};

// A byte that is neither becomes U+FFFD, which the score counts.
Reading decodeWith(TextEncoding encoding, std::string_view bytes, bool last)
{
    Reading reading{std::u16string(bytes.size(), u'\0')};
    const DecodeStep step = decoderOf(encoding)(bytes, last, reading.text.data());
    reading.text.resize(step.written);
    reading.replaced = step.replaced;
    return reading;
}

// The characters of a text of the BMP and surrogate pairs; a lone surrogate
// stands for itself.
template <typename Visit> void forEachCharacter(std::u16string_view text, Visit visit)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            visit(0x10000 + ((char32_t{c} - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            visit(char32_t{c});
        }
    }
}

// True when every character that is not ASCII is a symbol or a European letter
// with ASCII (or the text's end) on both sides. Read as GBK, such bytes are
// Hanzi that each stand alone, which Chinese words seldom do, and a lone
// Hanzi is no evidence against the symbol: 伪 is α, 漏 is ©. Hanzi side by
// side, on the other hand, make a word, and its UTF-8 reading a jumble
// (谢谢 in GBK reads "лл", 为什么 "Ϊʲô"), which the scores tell apart.
bool holdsLoneSymbolsAndEuropeanLettersOnly(std::u16string_view text)
{
    bool lone = true, afterOther = false;
    forEachCharacter(text, [&](char32_t c) {
        const bool other = c >= 0x80;
        lone = lone && !(other && (afterOther || !isSymbolOrEuropeanLetter(c)));
        afterOther = other;
    });
    return lone;
}

// The sum over the text's characters, or some sum of at least `limit` once
// it reaches that (scores only add up).
template <typename Points>
long long totalUnlikeliness(const Points& points, long long limit)
{
    long long total = 0;
    for (std::size_t i = 0; i < points.size() && total < limit; ++i) {
        if (points[i] >= 0x80)
            total += unlikelinessAt(points, i);
    }
    return total;
}

long long unlikeliness(std::u16string_view text, long long limit = std::numeric_limits<long long>::max())
{
    // Text of the BMP is scored as it stands; only pairs of surrogates need
    // to be joined into characters first.
    if (std::none_of(text.begin(), text.end(), [](char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }))
        return totalUnlikeliness(text, limit);
    std::vector<char32_t> points;
    points.reserve(text.size());
    forEachCharacter(text, [&](char32_t c) { points.push_back(c); });
    return totalUnlikeliness(points, limit);
}

} // namespace

const char* encodingName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Gbk:
        return "GBK";
    case TextEncoding::Utf16Le:
        return "UTF-16LE";
    case TextEncoding::Utf16Be:
        return "UTF-16BE";
    case TextEncoding::Utf8:
        break;
    }
    return "UTF-8";
}

std::string replacedBytesAre(InputEncoding asked, TextEncoding used)
{
    if (asked == InputEncoding::Auto && (used == TextEncoding::Utf8 || used == TextEncoding::Gbk))
        return "neither UTF-8 nor GBK";
    return std::string("not valid ") + encodingName(used);
}

TextEncoding guessEncoding(std::string_view sample, bool complete, bool atInputStart)
{
    if (atInputStart) {
        if (const auto marked = byteOrderMarkAt(sample))
            return *marked;
    }
    const Reading utf8 = decodeWith(TextEncoding::Utf8, sample, complete);
    if (utf8.replaced == 0 && holdsLoneSymbolsAndEuropeanLettersOnly(utf8.text))
        return TextEncoding::Utf8;
    const long long utf8Score = unlikeliness(utf8.text);
    // Once the GBK reading is as unlikely, UTF-8 is chosen whatever follows.
    const long long gbkScore = unlikeliness(decodeWith(TextEncoding::Gbk, sample, complete).text, utf8Score);
    return gbkScore < utf8Score ? TextEncoding::Gbk : TextEncoding::Utf8;
}

InputDecoder::InputDecoder(InputEncoding encoding)
{
    if (encoding == InputEncoding::Utf8)
        encoding_ = TextEncoding::Utf8;
    else if (encoding == InputEncoding::Gbk)
        encoding_ = TextEncoding::Gbk;
}

void InputDecoder::decode(std::string_view bytes, std::u16string& text)
{
    if (encoding_) {
        decodeChosen(bytes, false, text);
        return;
    }
    if (held_.empty()) {
        // ASCII reads the same in both encodings: it goes through at once.
        const auto ascii = std::find_if(bytes.begin(), bytes.end(), [](char b) { return (b & 0x80) != 0; });
        const auto length = static_cast<std::size_t>(ascii - bytes.begin());
        if (length > 0) {
            scratch_.assign(bytes.begin(), ascii);
            consumed_ += length;
            append(scratch_, text);
            contextByte_ = bytes[length - 1];
            bytes.remove_prefix(length);
        }
    }
    held_.append(bytes);
    if (held_.size() >= kEncodingSampleBytes || (consumed_ == 0 && byteOrderMarkAt(held_))) {
        choose(false);
        decodeChosen(std::exchange(held_, {}), false, text);
    }
}

void InputDecoder::finish(std::u16string& text)
{
    if (!encoding_)
        choose(true);
    decodeChosen(std::exchange(held_, {}), true, text);
}

void InputDecoder::choose(bool complete)
{
    // The same bytes decide however the input was cut into pieces.
    std::string sample;
    if (contextByte_ != 0)
        sample.push_back(contextByte_);
    sample.append(std::string_view(held_).substr(0, kEncodingSampleBytes));
    encoding_ = guessEncoding(sample, complete && held_.size() <= kEncodingSampleBytes, consumed_ == 0);
}

void InputDecoder::decodeChosen(std::string_view bytes, bool last, std::u16string& text)
{
    const auto run = [&](std::string_view part, bool partIsLast) {
        scratch_.resize(std::max(scratch_.size(), part.size()));
        const DecodeStep step = decoderOf(*encoding_)(part, partIsLast, scratch_.data());
        replaced_ += step.replaced;
        consumed_ += step.consumed;
        append(std::u16string_view(scratch_.data(), step.written), text);
        return step.consumed;
    };
    if (!held_.empty()) {
        // The held bytes begin one sequence, at most four bytes long (a UTF-16
        // surrogate pair): a few of the new bytes settle it, and the rest are
        // decoded where they are.
        const std::size_t take = std::min<std::size_t>(bytes.size(), 4);
        std::string joined = std::exchange(held_, {});
        const std::size_t heldSize = joined.size();
        joined.append(bytes.substr(0, take));
        const std::size_t consumed = run(joined, last && take == bytes.size());
        if (take == bytes.size()) {
            held_ = joined.substr(consumed);
            return;
        }
        bytes.remove_prefix(consumed - heldSize);
    }
    held_.assign(bytes.substr(run(bytes, last)));
}

void InputDecoder::append(std::u16string_view decoded, std::u16string& text)
{
    if (decoded.empty())
        return;
    if (!started_ && encoding() != TextEncoding::Gbk && decoded.front() == u'\uFEFF')
        decoded.remove_prefix(1); // a byte-order mark is no part of the text
    started_ = true;
    if (decoded.empty())
        return;
    // Each character gives at most two (a lone LF or CR gives CR LF).
    const std::size_t old = text.size();
    text.resize(old + 2 * decoded.size());
    char16_t* out = text.data() + old;
    bool afterCr = afterCr_;
    for (const char16_t c : decoded) {
        if (c > u'\r') { // nearly every character
            *out++ = c;
            afterCr = false;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' || !afterCr) { // the LF of a CR LF is written already
                *out++ = u'\r';
                *out++ = u'\n';
            }
            afterCr = c == u'\r';
        } else {
            *out++ = c == u'\0' ? u' ' : c;
            afterCr = false;
        }
    }
    afterCr_ = afterCr;
    text.resize(static_cast<std::size_t>(out - text.data()));
}

InputText decodeInputText(std::string_view bytes, InputEncoding encoding)
{
    InputDecoder decoder(encoding);
    InputText result;
    decoder.decode(bytes, result.text);
    decoder.finish(result.text);
    result.encoding = decoder.encoding();
    result.replacedBytes = decoder.replacedBytes();
    return result;
}

} // namespace convert
