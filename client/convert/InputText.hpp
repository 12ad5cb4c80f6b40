#pragma once
// Outside text (imported files, the command line's files and pipes) as the
// input pane holds it: decoded from UTF-8 or GBK, whichever the bytes are,
// with every NUL a blank and every line break CR LF.

#include "client/convert/Encoding.hpp"

#include <cstdint>
#include <optional>

namespace convert {

enum class TextEncoding { Utf8, Gbk };
/// The encoding asked for: Auto chooses between UTF-8 and GBK by the bytes.
enum class InputEncoding { Auto, Utf8, Gbk };

/// How many bytes, from the first byte that is not ASCII on, Auto looks at
/// before it chooses; the rest of the input is decoded in that encoding.
/// ASCII reads the same in both, so leading ASCII is never held back.
inline constexpr std::size_t kEncodingSampleBytes = 64 << 10;

/// Which encoding a sample of bytes (starting at its first byte that is not
/// ASCII, with at most one ASCII character before it) more likely is. Valid
/// UTF-8 alone does not decide it: about 1,900 common Hanzi have GBK codes
/// that are also valid two-byte UTF-8 (为什么 in GBK reads "Ϊʲô"). Both
/// decodings are scored by how likely each character is in Chinese text,
/// Latin, Greek and Cyrillic words included, with every byte that is neither
/// costing most; the likelier decoding wins, UTF-8 on a tie. A byte-order mark
/// at the start of the input means UTF-8. `complete` tells that the sample is
/// the end of the input, so a sequence cut short at its end is damage.
TextEncoding guessEncoding(std::string_view sample, bool complete, bool atInputStart);

/// Decodes a text that arrives in pieces, giving the same text as decoding it
/// whole (decodeInputText).
class InputDecoder {
public:
    explicit InputDecoder(InputEncoding encoding = InputEncoding::Auto);

    /// Appends the text of the next bytes to text. A sequence cut by the end of
    /// bytes, and with Auto the bytes from the first one that is not ASCII
    /// until kEncodingSampleBytes have come, wait for the next call.
    void decode(std::string_view bytes, std::u16string& text);
    /// Appends what was held back: the input ends here.
    void finish(std::u16string& text);

    /// The encoding in use: the one asked for, or the one Auto chose; UTF-8
    /// while Auto has not chosen (only ASCII has come).
    TextEncoding encoding() const { return encoding_.value_or(TextEncoding::Utf8); }
    /// Bytes that were neither UTF-8 nor GBK, each replaced by U+FFFD.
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
/// leading ASCII), a UTF-8 byte-order mark dropped, each byte that is neither
/// replaced by U+FFFD, every NUL turned into a blank, and LF, CR and CR LF all
/// turned into CR LF: decodeInputText("a\0b\n") gives u"a b\r\n".
InputText decodeInputText(std::string_view bytes, InputEncoding encoding = InputEncoding::Auto);

} // namespace convert
