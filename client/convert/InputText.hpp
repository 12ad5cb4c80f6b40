#pragma once
// Outside text (imported files, the command line's files and pipes) as the
// input pane holds it: decoded from UTF-8 or GBK, whichever the bytes are, or
// from UTF-16 that a byte-order mark announces, with every NUL a blank and
// every line break CR LF.

#include "client/convert/Encoding.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace convert {

/// An encoding of text. Output is written in UTF-8 or GBK; UTF-16 is only read,
/// when a byte-order mark says so.
enum class TextEncoding { Utf8, Gbk, Utf16Le, Utf16Be };
/// The name that messages give an encoding: "UTF-8", "GBK", "UTF-16LE", "UTF-16BE".
const char* encodingName(TextEncoding encoding);

/// The encoding asked for: Auto chooses between UTF-8 and GBK by the bytes.
enum class InputEncoding { Auto, Utf8, Gbk };

/// What the bytes that a decoding replaced by U+FFFD were, for a warning:
/// "neither UTF-8 nor GBK" when Auto chose between the two, else "not valid"
/// and the encoding asked for or named by a byte-order mark ("not valid UTF-8").
std::string replacedBytesAre(InputEncoding asked, TextEncoding used);
/// How many bytes, from the first byte that is not ASCII on, Auto looks at
/// before it chooses; the rest of the input is decoded in that encoding.
/// ASCII reads the same in both, so leading ASCII is never held back.
inline constexpr std::size_t kEncodingSampleBytes = 64 << 10;

/// Which encoding a sample of bytes (starting at its first byte that is not
/// ASCII, with at most one ASCII character before it) more likely is. A
/// byte-order mark at the start of the input decides: UTF-8, UTF-16LE or
/// UTF-16BE. Valid UTF-8 whose every character is ASCII, a European letter or
/// a common symbol (α, "©2024", "½ →") is UTF-8: such a reading of GBK bytes
/// hardly ever happens beyond a Hanzi or two, and a single Hanzi is the
/// weaker evidence. Otherwise valid UTF-8 alone does not decide it: about
/// 1,900 common Hanzi have GBK codes that are also valid two-byte UTF-8 (为什么
/// in GBK reads "Ϊʲô"). Both decodings are then scored by how likely each
/// character is in Chinese text, Latin, Greek and Cyrillic words included,
/// with every byte that is neither costing most; the likelier decoding wins,
/// UTF-8 on a tie. `complete` tells that the sample is the end of the input,
/// so a sequence cut short at its end is damage.
TextEncoding guessEncoding(std::string_view sample, bool complete, bool atInputStart);

/// Decodes a text that arrives in pieces, giving the same text as decoding it
/// whole (decodeInputText).
class InputDecoder {
public:
    explicit InputDecoder(InputEncoding encoding = InputEncoding::Auto);

    /// Appends the text of the next bytes to text. A sequence cut by the end of
    /// bytes, and with Auto the bytes from the first one that is not ASCII
    /// until kEncodingSampleBytes have come (or a byte-order mark), wait for
    /// the next call.
    void decode(std::string_view bytes, std::u16string& text);
    /// Appends what was held back: the input ends here.
    void finish(std::u16string& text);

    /// The encoding in use: the one asked for, or the one Auto chose; UTF-8
    /// while Auto has not chosen (only ASCII has come).
    TextEncoding encoding() const { return encoding_.value_or(TextEncoding::Utf8); }
    /// Bytes that were no character in the encoding in use, replaced by U+FFFD.
    std::uint64_t replacedBytes() const { return replaced_; }

private:
    void choose(bool complete);
    void decodeChosen(std::string_view bytes, bool last, std::u16string& text);
    void append(std::u16string_view decoded, std::u16string& text);

    std::optional<TextEncoding> encoding_;
    std::string held_;           // bytes not decoded yet
    char contextByte_ = 0;       // the ASCII byte before the first one that is not
    std::uint64_t consumed_ = 0; // bytes of the input decoded so far
    std::uint64_t replaced_ = 0;
    bool started_ = false; // a character has been written (a byte-order mark goes only first)
    bool afterCr_ = false; // the last character written ended a line
    std::u16string scratch_;
};

struct InputText {
    std::u16string text;
    TextEncoding encoding = TextEncoding::Utf8;
    std::uint64_t replacedBytes = 0;
};

/// The text of a whole file: decoded in the encoding asked for (Auto: chosen
/// as guessEncoding says, from the first kEncodingSampleBytes bytes after any
/// leading ASCII), a byte-order mark dropped, each byte that is no character
/// replaced by U+FFFD, every NUL turned into a blank, and LF, CR and CR LF all
/// turned into CR LF: decodeInputText("a\0b\n") gives u"a b\r\n".
InputText decodeInputText(std::string_view bytes, InputEncoding encoding = InputEncoding::Auto);

} // namespace convert
