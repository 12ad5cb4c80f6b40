/*
 * Converts a source a piece at a time. Each cut found by Converter::nextCut ends a piece, which
 * convertPiece lays out and applyLetterCase changes. PieceJoin then stitches the result into the
 * caller's write callback. syllablesBefore carries the filtered syllable count across pieces, so
 * lines continue.
 */
#include "client/convert/Pieces.hpp"

#include "client/convert/HanziFilter.hpp"

#include <algorithm>

namespace convert {

WideString conversionSource(std::u16string_view input, const ConvertOptions& options)
{
    return options.hanziOnly ? applyHanziFilter(input) : removeSyllableMarks(input);
}

void convertInPieces(const Converter& converter, std::u16string_view source, const ConvertOptions& options,
                     std::size_t pieceLength, const std::function<bool(std::u16string_view)>& write)
{
    // Without the filter, an empty source still goes through convertOne so that its layout is
    // written.
    if (source.empty() && options.hanziOnly)
        return;

    bool going = true;
    // Once write returns false, every later part is dropped, and the loops below stop.
    const auto out = [&](std::u16string_view part) {
        if (going && !part.empty())
            going = write(part);
    };
    PieceJoin<char16_t> join(options);
    ConversionBuffers buffers;
    std::uint64_t syllablesBefore = 0;
    const auto convertOne = [&](std::u16string_view piece) {
        const PieceLayout layout = converter.convertPiece(piece, options, syllablesBefore, buffers);
        if (options.hanziOnly)
            syllablesBefore += converter.syllablesIn(piece);
        applyLetterCase(layout.text, options.letterCase);
        applyLetterCase(layout.lineCells, options.letterCase);
        const std::u16string_view text(layout.text.data(), layout.text.size());
        const bool lineEnds = layout.carriedCellsAt != PieceLayout::kNoLineEnd;
        // When no line ends in the piece, all of its text is the head and the tail is empty.
        const std::size_t split = lineEnds ? layout.carriedCellsAt : text.size();
        join.add(text.substr(0, split), lineEnds, text.substr(split),
                 std::u16string_view(layout.lineCells.data(), layout.lineCells.size()), out);
    };

    // A pieceLength of 0 is treated as 1.
    const std::size_t length = std::max<std::size_t>(pieceLength, 1);
    std::u16string_view rest = source;
    while (going && rest.size() > length) {
        const Converter::CutSearch search = converter.nextCut(rest, length, options);
        // No place to cut, so the whole rest is converted below as one piece.
        if (!search.cut)
            break;
        convertOne(rest.substr(0, *search.cut));
        rest.remove_prefix(*search.cut);
    }
    if (going)
        convertOne(rest);
    // Writes the cells still carried, after CR LF, as the last line.
    if (going)
        join.finish(out);
}

} // namespace convert
