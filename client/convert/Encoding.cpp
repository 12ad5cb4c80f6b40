#include "Encoding.hpp"

#include <iconv.h>
#include <memory>

namespace convert {
namespace {

constexpr char16_t kNoChar = 0xFFFF;  // never a GBK character

// GBK as glibc's iconv knows it, tabulated once: decoding and encoding then cost
// a table look-up per character instead of an iconv call per buffer.
class GbkTables {
public:
    static const GbkTables& instance()
    {
        static const GbkTables tables;
        return tables;
    }

    char16_t decode(std::uint16_t code) const { return decode_[code]; }
    std::uint16_t encode(char16_t c) const { return encode_[c]; }
    static constexpr std::uint16_t kNoCode = 0;  // code 0 is NUL, whose code is found directly

private:
    GbkTables() : decode_(new char16_t[0x10000]), encode_(new std::uint16_t[0x10000])
    {
        std::fill_n(decode_.get(), 0x10000, kNoChar);
        std::fill_n(encode_.get(), 0x10000, kNoCode);
        iconv_t cd = iconv_open("UTF-16LE", "CP936");
        if (cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("GBK: iconv has no CP936 converter");
        auto convert = [&](const char* in, std::size_t length) -> char16_t {
            char out[8];
            char* inPtr = const_cast<char*>(in);
            char* outPtr = out;
            std::size_t inLeft = length, outLeft = sizeof out;
            const std::size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (result == static_cast<std::size_t>(-1) || inLeft != 0 || sizeof out - outLeft != 2)
                return kNoChar;
            return static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                         static_cast<unsigned char>(out[1]) << 8);
        };
        for (unsigned b = 0; b < 0x100; ++b) {
            const char byte = static_cast<char>(b);
            decode_[b] = convert(&byte, 1);
        }
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
            for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                decode_[lead << 8 | trail] = convert(pair, 2);
            }
        }
        iconv_close(cd);
        // Encoding keeps the first code of a character that two codes decode to.
        for (unsigned code = 0xFFFF; code > 0; --code) {
            const char16_t c = decode_[code];
            if (c != kNoChar)
                encode_[c] = static_cast<std::uint16_t>(code);
        }
    }

    std::unique_ptr<char16_t[]> decode_;
    std::unique_ptr<std::uint16_t[]> encode_;
};

template <bool Strict>
std::optional<WideString> decodeGbkImpl(std::string_view bytes)
{
    const GbkTables& gbk = GbkTables::instance();
    WideString text;
    text.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        if (*p < 0x80) {
            text.push_back(*p++);
            continue;
        }
        char16_t c = kNoChar;
        std::size_t length = 1;
        if (end - p >= 2 && *p >= 0x81 && *p <= 0xFE) {
            c = gbk.decode(static_cast<std::uint16_t>(p[0] << 8 | p[1]));
            length = 2;
        }
        if (c == kNoChar) {
            c = gbk.decode(*p);
            length = 1;
        }
        if (c == kNoChar) {
            if constexpr (Strict)
                return std::nullopt;
            c = u'\uFFFD';
        }
        text.push_back(c);
        p += length;
    }
    return text;
}

}  // namespace

std::optional<WideString> decodeGbkStrict(std::string_view bytes)
{
    return decodeGbkImpl<true>(bytes);
}

WideString decodeGbk(std::string_view bytes)
{
    return *decodeGbkImpl<false>(bytes);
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

std::string encodeGbk(std::u16string_view text)
{
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (const char16_t c : text) {
        if (c < 0x80) {
            bytes.push_back(static_cast<char>(c));
            continue;
        }
        const auto code = gbkCodeOf(c);
        if (!code) {
            bytes.push_back('?');
        } else if (*code < 0x100) {
            bytes.push_back(static_cast<char>(*code));
        } else {
            bytes.push_back(static_cast<char>(*code >> 8));
            bytes.push_back(static_cast<char>(*code & 0xFF));
        }
    }
    return bytes;
}

bool isValidUtf8(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        std::size_t length;
        unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0) low = 0xA0;   // overlong
            if (b == 0xED) high = 0x9F;  // surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0) low = 0x90;   // overlong
            if (b == 0xF4) high = 0x8F;  // above U+10FFFF
        } else {
            return false;
        }
        if (static_cast<std::size_t>(end - p) < length || p[1] < low || p[1] > high)
            return false;
        for (std::size_t i = 2; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
        }
        p += length;
    }
    return true;
}

WideString utf8ToUtf16(std::string_view bytes)
{
    // Written through a pointer into a buffer of the largest size needed: this
    // runs over whole books, and push_back per character costs twice as much.
    WideString text(bytes.size(), u'\0');
    char16_t* out = text.data();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char b = *p;
        char32_t cp;
        if (b < 0x80) {
            cp = b;
            p += 1;
        } else if (b < 0xE0 && end - p >= 2) {
            cp = (b & 0x1Fu) << 6 | (p[1] & 0x3Fu);
            p += 2;
        } else if (b < 0xF0 && end - p >= 3) {
            cp = (b & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
            p += 3;
        } else if (end - p >= 4) {
            cp = (b & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
            p += 4;
        } else {
            cp = 0xFFFD;  // truncated sequence: only reachable with invalid input
            p = end;
        }
        if (cp < 0x10000) {
            *out++ = static_cast<char16_t>(cp);
        } else {
            cp -= 0x10000;
            *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
    }
    text.resize(static_cast<std::size_t>(out - text.data()));
    return text;
}

void appendUtf8(std::u16string_view text, std::string& bytes)
{
    const std::size_t n = text.size();
    const std::size_t start = bytes.size();
    bytes.resize(start + n * 3);
    char* out = bytes.data() + start;
    for (std::size_t i = 0; i < n; ++i) {
        char32_t cp = text[i];
        if (cp < 0x80) {
            *out++ = static_cast<char>(cp);
            continue;
        }
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            if (cp <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
                ++i;  // the pair's four bytes fit in the six reserved for its two units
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
    bytes.resize(static_cast<std::size_t>(out - bytes.data()));
}

std::string utf16ToUtf8(std::u16string_view text)
{
    std::string bytes;
    appendUtf8(text, bytes);
    return bytes;
}

}  // namespace convert
