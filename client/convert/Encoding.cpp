#include "client/convert/Encoding.hpp"

#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>

// The tables of make-gbk-tables: 0x10000 characters by code, then 0x10000 codes
// by character, both in this machine's byte order.
extern "C" const char marvisten_gbk_tables_begin[];
extern "C" const char marvisten_gbk_tables_end[];

namespace convert {
namespace {

constexpr char16_t kNoChar = 0xFFFF; // never a GBK character

// GBK as glibc's iconv knows it, tabulated at build time by make-gbk-tables and
// linked in: decoding and encoding cost a table look-up per character, and no
// program loads iconv's modules at run time.
class GbkTables {
public:
    static const GbkTables& instance()
    {
        static const GbkTables tables;
        return tables;
    }

    char16_t decode(std::uint16_t code) const { return decode_[code]; }
    std::uint16_t encode(char16_t c) const { return encode_[c]; }
    static constexpr std::uint16_t kNoCode = 0; // code 0 is NUL, whose code is found directly

private:
    GbkTables()
    {
        const std::size_t size = static_cast<std::size_t>(marvisten_gbk_tables_end - marvisten_gbk_tables_begin);
        if (size != 0x10000 * (sizeof(char16_t) + sizeof(std::uint16_t)))
            throw std::runtime_error("GBK: the linked code tables are incomplete");
        decode_ = reinterpret_cast<const char16_t*>(marvisten_gbk_tables_begin);
        encode_ = reinterpret_cast<const std::uint16_t*>(marvisten_gbk_tables_begin + 0x10000 * sizeof(char16_t));
    }

    const char16_t* decode_;
    const std::uint16_t* encode_;
};

bool isLeadOfSurrogatePair(std::u16string_view text, std::size_t i)
{
    return text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
           text[i + 1] <= 0xDFFF;
}

// Copies a run of ASCII bytes, eight at a time: most text files and all
// readings are mostly ASCII. Returns where the run ends.
const unsigned char* copyAscii(const unsigned char* p, const unsigned char* end, char16_t*& out)
{
    while (end - p >= 8) {
        std::uint64_t eight;
        std::memcpy(&eight, p, sizeof eight);
        if (eight & 0x8080808080808080ull)
            break;
        for (int i = 0; i < 8; ++i)
            out[i] = p[i];
        out += 8;
        p += 8;
    }
    while (p < end && *p < 0x80)
        *out++ = *p++;
    return p;
}

// The length of the UTF-8 sequence at p, 0 when the bytes there start none.
// With `last` false, -1 when the bytes up to end begin a sequence that the
// next bytes may complete.
int utf8SequenceAt(const unsigned char* p, const unsigned char* end, bool last)
{
    const unsigned char b = *p;
    int length;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0)
            low = 0xA0; // no overlong forms
        else if (b == 0xED)
            high = 0x9F; // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    const std::ptrdiff_t available = end - p;
    for (int i = 1; i < length; ++i) {
        if (i == available)
            return last ? 0 : -1;
        const unsigned char c = p[i];
        if (i == 1 ? (c < low || c > high) : (c & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

// The loop of both lenient decoders: ASCII is copied in runs, every other
// sequence goes to `sequence`, which writes its character and returns its
// length: 0 for a byte that starts no sequence (replaced by U+FFFD), -1 for
// one that the end of the bytes cuts short and the next bytes may complete.
template <typename Sequence> DecodeStep decodeLenient(std::string_view bytes, char16_t* out, Sequence sequence)
{
    char16_t* const start = out;
    const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* p = begin;
    const auto* const end = p + bytes.size();
    std::size_t replaced = 0;
    while (p < end) {
        if (*p < 0x80) {
            p = copyAscii(p, end, out);
            continue;
        }
        const int length = sequence(p, end, out);
        if (length < 0)
            break;
        if (length == 0) {
            *out++ = u'\uFFFD';
            ++replaced;
            ++p;
            continue;
        }
        p += length;
    }
    return {static_cast<std::size_t>(p - begin), static_cast<std::size_t>(out - start), replaced};
}

} // namespace

DecodeStep decodeUtf8Lenient(std::string_view bytes, bool last, char16_t* out)
{
    return decodeLenient(bytes, out, [last](const unsigned char* p, const unsigned char* end, char16_t*& out) {
        // Hanzi first: three bytes, checked and decoded at once.
        if ((*p & 0xF0) == 0xE0 && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            const char32_t cp = (*p & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
            if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
                *out++ = static_cast<char16_t>(cp);
                return 3;
            }
        }
        const int length = utf8SequenceAt(p, end, last);
        if (length <= 0)
            return length;
        char32_t cp = *p & (0x7Fu >> length);
        for (int i = 1; i < length; ++i)
            cp = cp << 6 | (p[i] & 0x3Fu);
        if (cp >= 0x10000) {
            *out++ = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            *out++ = static_cast<char16_t>(cp);
        }
        return length;
    });
}

DecodeStep decodeGbkLenient(std::string_view bytes, bool last, char16_t* out)
{
    const GbkTables& gbk = GbkTables::instance();
    return decodeLenient(bytes, out, [&gbk, last](const unsigned char* p, const unsigned char* end, char16_t*& out) {
        if (end - p == 1 && !last)
            return -1; // a lead byte whose second byte comes with the next bytes
        if (end - p >= 2) {
            const char16_t pair = gbk.decode(static_cast<std::uint16_t>(p[0] << 8 | p[1]));
            if (pair != kNoChar) {
                *out++ = pair;
                return 2;
            }
        }
        const char16_t single = gbk.decode(*p);
        if (single == kNoChar)
            return 0;
        *out++ = single;
        return 1;
    });
}

namespace {

template <std::endian order> DecodeStep decodeUtf16Lenient(std::string_view bytes, bool last, char16_t* out)
{
    char16_t* const start = out;
    const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* p = begin;
    const auto* const end = p + bytes.size();
    const auto unitAt = [](const unsigned char* q) {
        return static_cast<char16_t>(order == std::endian::little ? q[0] | q[1] << 8 : q[0] << 8 | q[1]);
    };
    const auto isLow = [](char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
    std::size_t replaced = 0;
    while (end - p >= 2) {
        const char16_t unit = unitAt(p);
        if (unit < 0xD800 || unit > 0xDFFF) {
            *out++ = unit;
            p += 2;
            continue;
        }
        if (unit <= 0xDBFF) {
            if (end - p >= 4 && isLow(unitAt(p + 2))) {
                *out++ = unit;
                *out++ = unitAt(p + 2);
                p += 4;
                continue;
            }
            if (end - p < 4 && !last)
                break; // its partner comes with the next bytes
        }
        *out++ = u'\uFFFD';
        replaced += 2;
        p += 2;
    }
    if (last && p < end) {
        *out++ = u'\uFFFD'; // half a unit
        ++replaced;
        ++p;
    }
    return {static_cast<std::size_t>(p - begin), static_cast<std::size_t>(out - start), replaced};
}

} // namespace

DecodeStep decodeUtf16LeLenient(std::string_view bytes, bool last, char16_t* out)
{
    return decodeUtf16Lenient<std::endian::little>(bytes, last, out);
}

DecodeStep decodeUtf16BeLenient(std::string_view bytes, bool last, char16_t* out)
{
    return decodeUtf16Lenient<std::endian::big>(bytes, last, out);
}

namespace {

// A whole text through one of the lenient decoders; nullopt when `strict` and
// a byte had to be replaced.
std::optional<WideString> decodeWhole(std::string_view bytes, bool strict,
                                      DecodeStep (*decode)(std::string_view, bool, char16_t*))
{
    WideString text(bytes.size(), u'\0'); // never more characters than bytes
    const DecodeStep step = decode(bytes, true, text.data());
    if (strict && step.replaced > 0)
        return std::nullopt;
    text.resize(step.written);
    return text;
}

} // namespace

std::optional<WideString> decodeGbkStrict(std::string_view bytes)
{
    return decodeWhole(bytes, true, decodeGbkLenient);
}

WideString decodeGbk(std::string_view bytes)
{
    return *decodeWhole(bytes, false, decodeGbkLenient);
}

std::optional<std::uint16_t> gbkCodeOf(char16_t c)
{
    if (c == 0)
        return 0;
    const std::uint16_t code = GbkTables::instance().encode(c);
    if (code == GbkTables::kNoCode)
        return std::nullopt;
    return code;
}

std::optional<char16_t> gbkCharOf(std::uint16_t code)
{
    const char16_t c = GbkTables::instance().decode(code);
    if (c == kNoChar)
        return std::nullopt;
    return c;
}

std::size_t encodeGbk(std::u16string_view text, char* bytes, std::size_t& unencodable)
{
    const GbkTables& gbk = GbkTables::instance();
    char* out = bytes;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            *out++ = static_cast<char>(c);
            continue;
        }
        const std::uint16_t code = gbk.encode(c);
        if (code == GbkTables::kNoCode) {
            // One "?" for each character, a pair of surrogates included.
            if (isLeadOfSurrogatePair(text, i))
                ++i;
            *out++ = '?';
            ++unencodable;
        } else if (code < 0x100) {
            *out++ = static_cast<char>(code);
        } else {
            *out++ = static_cast<char>(code >> 8);
            *out++ = static_cast<char>(code & 0xFF);
        }
    }
    return static_cast<std::size_t>(out - bytes);
}

std::string encodeGbk(std::u16string_view text)
{
    std::string bytes(text.size() * 2, '\0');
    std::size_t unencodable = 0;
    bytes.resize(encodeGbk(text, bytes.data(), unencodable));
    return bytes;
}

std::optional<WideString> decodeUtf8Strict(std::string_view bytes)
{
    return decodeWhole(bytes, true, decodeUtf8Lenient);
}

bool isValidUtf8(std::string_view bytes)
{
    return decodeUtf8Strict(bytes).has_value();
}

WideString utf8ToUtf16(std::string_view bytes)
{
    auto text = decodeUtf8Strict(bytes);
    return text ? std::move(*text) : WideString();
}

std::size_t encodeUtf8(std::u16string_view text, char* bytes)
{
    const std::size_t n = text.size();
    char* out = bytes;
    std::size_t i = 0;
    // Pinyin mixes one-, two- and three-byte characters every few units, which
    // a branch per length would mispredict: each unit's bytes and length come
    // from a table, and four bytes are stored whatever the length. The last
    // unit is left to the loop below, so the stores stay inside the three
    // bytes per unit that the caller provides.
    static_assert(std::endian::native == std::endian::little, "the table holds the bytes in store order");
    static constexpr auto kUtf8OfUnit = [] {
        std::array<std::uint32_t, 0x10000> table{};
        for (std::uint32_t c = 0; c < 0x10000; ++c) {
            if (c < 0x80)
                table[c] = 1u << 24 | c;
            else if (c < 0x800)
                table[c] = 2u << 24 | (0x80 | (c & 0x3F)) << 8 | (0xC0 | c >> 6);
            else if (c < 0xD800 || c > 0xDFFF)
                table[c] = 3u << 24 | (0x80 | (c & 0x3F)) << 16 | (0x80 | (c >> 6 & 0x3F)) << 8 | (0xE0 | c >> 12);
        }
        return table;
    }();
    for (; i + 1 < n; ++i) {
        const std::uint32_t entry = kUtf8OfUnit[text[i]];
        if (entry == 0)
            break; // a surrogate
        std::memcpy(out, &entry, sizeof entry);
        out += entry >> 24;
    }
    for (; i < n; ++i) {
        char32_t cp = text[i];
        if (cp < 0x80) {
            *out++ = static_cast<char>(cp);
            continue;
        }
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            if (isLeadOfSurrogatePair(text, i)) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
                ++i; // the pair's four bytes fit in the six reserved for its two units
            } else {
                cp = 0xFFFD;
            }
        }
        if (cp < 0x800) {
            *out++ = static_cast<char>(0xC0 | cp >> 6);
        } else if (cp < 0x10000) {
            *out++ = static_cast<char>(0xE0 | cp >> 12);
            *out++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        } else {
            *out++ = static_cast<char>(0xF0 | cp >> 18);
            *out++ = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            *out++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        }
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return static_cast<std::size_t>(out - bytes);
}

std::string utf16ToUtf8(std::u16string_view text)
{
    std::string bytes(text.size() * 3, '\0');
    bytes.resize(encodeUtf8(text, bytes.data()));
    return bytes;
}

} // namespace convert
