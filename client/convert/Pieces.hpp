#pragma once
// A long text converted a piece at a time: cut where Converter::nextCut
// allows, each piece converted on its own (Converter::convertPiece), and the
// pieces' outputs joined into exactly the output of the whole text. The
// window converts a pane's text this way on its own thread, yielding between
// the pieces; the stream (StreamConverter) converts pieces side by side and
// joins their encoded bytes with the same PieceJoin.

#include "client/convert/Converter.hpp"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace convert {

/// How the outputs of pieces join, in order, into the output of the whole,
/// whatever they are held in (UTF-16 text, encoded bytes). In PinyinAbove
/// without the filter every piece after the first follows the one before
/// after CR LF; with the filter, the character cells of a line that runs
/// over pieces are carried to where the line ends, and the last line's cells
/// end the text after CR LF.
template <typename Char> class PieceJoin {
public:
    using View = std::basic_string_view<Char>;

    explicit PieceJoin(const ConvertOptions& options)
        : carriesCells_(options.layout == Layout::PinyinAbove && options.hanziOnly)
        , joinsLines_(options.layout == Layout::PinyinAbove && !options.hanziOnly)
    {
    }

    /// One piece's output, as PieceLayout splits it: its text up to where the
    /// carried cells go (all of it when no line ends in it), the rest of its
    /// text, and the cells of the line it leaves unfinished.
    template <typename Write> void add(View head, bool lineEnds, View tail, View cells, Write&& write)
    {
        if (joinsLines_ && !first_)
            write(crLf());
        first_ = false;
        write(head);
        if (lineEnds) {
            write(View(carried_));
            carried_.clear();
        }
        write(tail);
        if (carriesCells_)
            carried_.append(cells);
    }

    /// After the last piece.
    template <typename Write> void finish(Write&& write)
    {
        if (carried_.empty())
            return;
        write(crLf());
        write(View(carried_));
        carried_.clear();
    }

private:
    static View crLf()
    {
        static constexpr Char kCrLf[] = {Char('\r'), Char('\n')};
        return View(kCrLf, 2);
    }

    const bool carriesCells_;
    const bool joinsLines_;
    bool first_ = true;
    std::basic_string<Char> carried_;
};

/// The text that input is converted from, a piece at a time: what the
/// Hanzi-only filter keeps of it when options.hanziOnly is set, else input
/// with its typed "@$" removed.
WideString conversionSource(std::u16string_view input, const ConvertOptions& options);

/// Converts the source of a text that is not empty as convertInput converts
/// the text (passes, layout, letter case), in pieces of about pieceLength
/// characters, and hands the output to write part by part in order; write
/// returns false to stop early. A source that the filter emptied gives
/// nothing; without the filter even an empty one (a text of typed marks
/// only) is laid out. A stretch without a place to cut is one piece,
/// however long.
void convertInPieces(const Converter& converter, std::u16string_view source, const ConvertOptions& options,
                     std::size_t pieceLength, const std::function<bool(std::u16string_view)>& write);

} // namespace convert
