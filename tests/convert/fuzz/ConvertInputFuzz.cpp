// Fuzz entry for what marvisten-cli does with outside bytes: the first byte
// picks the options, the rest is decoded as UTF-8 or GBK and converted with
// the delivered tables. Crashes and sanitizer reports are the findings.

#include "Converter.hpp"

#include <cstdint>
#include <cstddef>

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
    const auto text = convert::decodeUtf8OrGbk(bytes);
    if (!text)
        return 0;
    convert::ConversionState state;
    const convert::WideString output = convert::convertInput(converter, state, *text, options);
    (void)convert::encodeGbk(output);
    (void)convert::utf16ToUtf8(output);
    return 0;
}
