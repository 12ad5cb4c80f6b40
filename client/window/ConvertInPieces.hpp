#pragma once
// The window's conversion of a long text, a piece at a time, so that the
// window can be painted between the pieces and the output pane can take each
// piece's output as it comes.

#include "client/convert/Converter.hpp"

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace client {

/// The pieces of a text that the Hanzi-only filter has passed, about
/// pieceLength characters each, cut where Converter::splitPoint allows: their
/// outputs, converted one by one and joined by convert::joinParts, are the
/// output of the whole text. A text that allows no cut is one piece.
std::vector<std::u16string_view> conversionPieces(const convert::Converter& converter, std::u16string_view filtered,
                                                  int perLine, std::size_t pieceLength);

/// Converts work, already filtered when options.hanziOnly is set, as
/// convert::convertInput would, and hands the output to write part by part in
/// order (the joins between pieces included). With the filter on the text is
/// converted in pieces of about pieceLength characters; without it, in one.
/// write returns false to stop the conversion early.
void convertInPieces(const convert::Converter& converter, convert::ConversionState& state, std::u16string_view work,
                     const convert::ConvertOptions& options, std::size_t pieceLength,
                     const std::function<bool(std::u16string_view)>& write);

} // namespace client
