#pragma once
// Conversions between the byte encodings the program meets (GBK, UTF-8, and
// UTF-16 on input) and the UTF-16 wide strings that all text is held in.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace convert {

using WideString = std::u16string;

/// What one call of a lenient decoder did: bytes read, characters written,
/// bytes replaced.
struct DecodeStep {
    std::size_t consumed = 0;
    std::size_t written = 0;
    std::size_t replaced = 0;
};

/// Decode UTF-8, or GBK (code page 936 as glibc's iconv defines it: bytes
/// 0x00-0x7F are ASCII, 0x80 is the euro sign, two-byte codes from 0x8140 to
/// 0xFEFE), into out, which must have room for bytes.size() characters. Each
/// byte that starts no valid sequence becomes U+FFFD, so that a damaged file
/// still opens. Unless `last`, a sequence that the end of bytes cuts short is
/// left for the next call (consumed stops before it), so that a text decoded
/// piece by piece gives what it gives whole.
DecodeStep decodeUtf8Lenient(std::string_view bytes, bool last, char16_t* out);
DecodeStep decodeGbkLenient(std::string_view bytes, bool last, char16_t* out);

/// The same for UTF-16 in little-endian or big-endian byte order, as editors
/// save "Unicode" text. A surrogate without its partner becomes U+FFFD and
/// counts its two bytes as replaced; so does an odd byte at the end.
DecodeStep decodeUtf16LeLenient(std::string_view bytes, bool last, char16_t* out);
DecodeStep decodeUtf16BeLenient(std::string_view bytes, bool last, char16_t* out);

/// GBK to UTF-16, or nullopt at the first byte sequence that is not GBK, e.g. a
/// lone lead byte at the end: decodeGbkStrict("\xB0\xA1") == u"啊",
/// decodeGbkStrict("\xB0") == nullopt.
std::optional<WideString> decodeGbkStrict(std::string_view bytes);

/// GBK to UTF-16 with U+FFFD for each byte that starts no valid sequence.
WideString decodeGbk(std::string_view bytes);

/// Encodes into GBK; a character that GBK cannot express becomes one "?", as
/// the system's code-page conversion does: encodeGbk(u"ài✓") == "\xA8\xA4i?".
std::string encodeGbk(std::u16string_view text);
/// The same into bytes, which must have room for 2 * text.size() bytes;
/// returns the number of bytes written and adds the "?" it wrote to unencodable.
std::size_t encodeGbk(std::u16string_view text, char* bytes, std::size_t& unencodable);

/// The GBK code of one character: a byte value below 0x100, a two-byte code
/// (lead byte high) at or above it, or nullopt when GBK has no code for it.
std::optional<std::uint16_t> gbkCodeOf(char16_t c);

/// The character that GBK assigns to a code (one byte below 0x100, two bytes
/// above), or nullopt when it assigns none (lead bytes alone, unassigned codes).
std::optional<char16_t> gbkCharOf(std::uint16_t code);

/// True when bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(std::string_view bytes);

/// UTF-8 to UTF-16, or nullopt when bytes are not valid UTF-8.
std::optional<WideString> decodeUtf8Strict(std::string_view bytes);

/// UTF-8 to UTF-16; an empty text when bytes are not valid UTF-8.
WideString utf8ToUtf16(std::string_view bytes);

/// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);
/// Writes the UTF-8 form of text to bytes, which must have room for
/// 3 * text.size() bytes, and returns the number of bytes written.
std::size_t encodeUtf8(std::u16string_view text, char* bytes);

} // namespace convert
