#pragma once
// The conversion of a text of any length in bounded memory: the input is read
// and decoded a piece at a time, cut where Converter::nextCut allows, the
// pieces are converted side by side on every core, and their outputs are
// written in order. The output is byte for byte that of converting the whole
// text at once (decodeInputText, convertInput, then the output encoding).

#include "client/convert/Converter.hpp"
#include "client/convert/InputText.hpp"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string_view>

namespace convert {

struct StreamSettings {
    InputEncoding inputEncoding = InputEncoding::Auto;
    TextEncoding outputEncoding = TextEncoding::Utf8;
    /// About how many characters of source text a piece holds; a piece ends
    /// at the first place to cut after that many.
    std::size_t pieceLength = 1 << 15;
    /// Threads that convert pieces; 0 for one for each core.
    unsigned threads = 0;
    /// The longest stretch of text without a place to cut that is converted
    /// as one piece (a line of PinyinAbove without the filter, say). As much
    /// as the window imports.
    std::size_t maxStretch = std::size_t{64} << 20;
};

struct StreamReport {
    TextEncoding inputEncoding = TextEncoding::Utf8;
    std::uint64_t replacedBytes = 0; // input bytes that were neither UTF-8 nor GBK, now U+FFFD
    std::uint64_t unencodable = 0;   // characters written as "?" for want of a GBK code
    std::uint64_t pieces = 0;        // pieces converted
};

/// The input holds a stretch of more than StreamSettings::maxStretch
/// characters without a place to cut.
class StretchTooLong : public std::runtime_error {
public:
    explicit StretchTooLong(std::size_t maxStretch);
    std::size_t maxStretch() const { return maxStretch_; }

private:
    std::size_t maxStretch_;
};

/// Fills buffer with up to size bytes of input and returns how many, 0 at its
/// end; throws when the input cannot be read.
using ByteSource = std::function<std::size_t(char* buffer, std::size_t size)>;
/// Writes bytes of output; throws when they cannot be written.
using ByteSink = std::function<void(std::string_view bytes)>;
/// Converts all that `read` gives and hands the output to `write` in order.
/// The first exception of any thread (from read, write, memory running out,
/// StretchTooLong) stops every thread and is thrown again here; what was
/// written up to then is a prefix of the output.
StreamReport convertStream(const Converter& converter, const ConvertOptions& options,
                           const StreamSettings& settings, const ByteSource& read, const ByteSink& write);

} // namespace convert
