#include "client/window/ConvertInPieces.hpp"

namespace client {

namespace {

// Hands the pieces to `piece` in order, as soon as each is cut, so that the
// first one is converted before the rest of the text is looked at. A part is
// halved at splitPoint until it is at most twice pieceLength long; its later
// half waits on a stack. Each part ends where no phrase crosses, so a cut
// found inside a part is as sound as one in the whole text.
void forEachPiece(const convert::Converter& converter, std::u16string_view text, int perLine, std::size_t pieceLength,
                  const std::function<bool(std::u16string_view)>& piece)
{
    std::vector<std::u16string_view> later{text};
    while (!later.empty()) {
        std::u16string_view part = later.back();
        later.pop_back();
        while (part.size() > 2 * pieceLength) {
            const std::optional<std::size_t> cut = converter.splitPoint(part, perLine);
            if (!cut)
                break;
            later.push_back(part.substr(*cut));
            part = part.substr(0, *cut);
        }
        if (!piece(part))
            return;
    }
}

} // namespace

std::vector<std::u16string_view> conversionPieces(const convert::Converter& converter, std::u16string_view filtered,
                                                  int perLine, std::size_t pieceLength)
{
    std::vector<std::u16string_view> pieces;
    forEachPiece(converter, filtered, perLine, std::max<std::size_t>(pieceLength, 1), [&](std::u16string_view piece) {
        pieces.push_back(piece);
        return true;
    });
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
    bool first = true;
    forEachPiece(converter, work, options.perLine, std::max<std::size_t>(pieceLength, 1),
                 [&](std::u16string_view piece) {
                     if (!first && !write(convert::joinParts(options.layout)))
                         return false;
                     first = false;
                     return write(convert::convertInput(converter, state, piece, options));
                 });
}

} // namespace client
