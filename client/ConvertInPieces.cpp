#include "ConvertInPieces.hpp"

namespace client {

namespace {

// Halves the text at splitPoint until every piece is at most twice pieceLength
// long. Each part of a cut ends where no phrase crosses, so a cut found inside
// a part is as sound as one in the whole text.
void cutInPieces(const convert::Converter& converter, std::u16string_view text, int perLine, std::size_t pieceLength,
                 std::vector<std::u16string_view>& pieces)
{
    const std::optional<std::size_t> cut =
        text.size() > 2 * pieceLength ? converter.splitPoint(text, perLine) : std::nullopt;
    if (!cut) {
        pieces.push_back(text);
        return;
    }
    cutInPieces(converter, text.substr(0, *cut), perLine, pieceLength, pieces);
    cutInPieces(converter, text.substr(*cut), perLine, pieceLength, pieces);
}

}  // namespace

std::vector<std::u16string_view> conversionPieces(const convert::Converter& converter, std::u16string_view filtered,
                                                  int perLine, std::size_t pieceLength)
{
    std::vector<std::u16string_view> pieces;
    cutInPieces(converter, filtered, perLine, std::max<std::size_t>(pieceLength, 1), pieces);
    return pieces;
}

void convertInPieces(const convert::Converter& converter, convert::ConversionState& state, std::u16string_view work,
                     const convert::ConvertOptions& options, std::size_t pieceLength,
                     const std::function<bool(std::u16string_view)>& write)
{
    if (!options.hanziOnly) {
        write(convert::convertInput(converter, state, work, options));
        return;
    }
    const std::vector<std::u16string_view> pieces = conversionPieces(converter, work, options.perLine, pieceLength);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0 && !write(convert::joinParts(options.layout)))
            return;
        if (!write(convert::convertInput(converter, state, pieces[i], options)))
            return;
    }
}

}  // namespace client
