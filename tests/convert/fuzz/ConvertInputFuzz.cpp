// Fuzz entry for what marvisten-cli does with outside bytes: the first byte
// picks the options, the rest is decoded and converted with the delivered
// tables, once whole and once streamed in pieces of a few characters; the two
// outputs must agree. Crashes, sanitizer reports and differences are the
// findings.

#include "client/convert/StreamConverter.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const convert::Converter converter(convert::DictionaryTables::loadEmbedded());
    if (size == 0)
        return 0;
    const std::uint8_t choice = data[0];
    convert::ConvertOptions options;
    options.tone = choice & 1 ? convert::Tone::None : convert::Tone::Marks;
    options.layout = choice & 2 ? convert::Layout::PinyinAbove : convert::Layout::PinyinOnly;
    options.hanziOnly = (choice & 4) == 0;
    options.letterCase = static_cast<convert::LetterCase>((choice >> 3) % 3);
    options.perLine = 1 + (choice >> 5);
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    convert::ConversionState state;
    const convert::WideString whole =
        convert::convertInput(converter, state, convert::decodeInputText(bytes).text, options);
    const std::string expected = convert::utf16ToUtf8(whole);
    (void)convert::encodeGbk(whole);

    convert::StreamSettings settings;
    settings.pieceLength = 1 + choice % 7;
    settings.threads = 2;
    std::size_t at = 0;
    std::string streamed;
    convert::convertStream(
        converter, options, settings,
        [&](char* buffer, std::size_t capacity) {
            const std::size_t n = std::min({capacity, bytes.size() - at, std::size_t{1} + at % 5});
            std::memcpy(buffer, bytes.data() + at, n);
            at += n;
            return n;
        },
        [&](std::string_view piece) { streamed += piece; });
    if (streamed != expected)
        std::abort();
    return 0;
}
