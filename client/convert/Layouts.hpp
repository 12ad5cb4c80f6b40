#pragma once
// The output layouts over a marked text (each syllable ended by "@$"): pinyin
// alone, or pinyin above the characters, cut into tab-ended cells and lines.

#include "client/convert/Encoding.hpp"
#include "client/convert/TextBuilder.hpp"

#include <cstdint>
#include <string_view>

namespace convert {

enum class Layout { PinyinOnly, PinyinAbove }; // "只显示拼音", "上拼音下汉字"

inline bool isLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

/// The layouts over a marked text (syllables each ended by "@$") and, for
/// PinyinAbove, the characters marked in the same way.
WideString layoutPinyinOnly(std::u16string_view marked, bool hanziOnly, int perLine);
WideString layoutPinyinAbove(std::u16string_view marked, std::u16string_view markedChars, bool hanziOnly, int perLine);

/// Every CR LF becomes CR, then every CR becomes CR LF; a lone LF stays.
WideString normaliseLineBreaks(WideString text);

// The same steps over one piece of a longer text, into a caller's buffer.

/// Characters a line: perLine, at least 1.
std::size_t lineLength(int perLine);

/// Pinyin only: each "@$" becomes a tab, or CR LF after every k-th syllable
/// while the filter is on; everything else is copied as it stands. The text
/// begins `before` syllables into the lines.
void layoutPinyinOnly(std::u16string_view marked, bool hanziOnly, std::size_t k, std::uint64_t before,
                      TextBuilder& out);

/// Pinyin above characters with the filter on, for a text that begins
/// `before` syllables into the lines: lines of k syllables, each followed by
/// the line of its characters. Returns where in out the cells of a line begun
/// before the text go (npos when no line ends in it). With lineCells, the
/// cells of the line the text leaves unfinished go there; without, they end
/// out after CR LF as the last line.
std::size_t layoutAboveInLines(std::u16string_view marked, std::u16string_view markedChars, std::size_t k,
                               std::uint64_t before, TextBuilder& out, TextBuilder* lineCells);

/// Pinyin above characters without the filter: the lines follow the input, a
/// syllable piece that holds a line break ending the pinyin line before it and
/// its character line.
void layoutAboveByInputLines(std::u16string_view marked, std::u16string_view markedChars, TextBuilder& out);

/// Whether text holds a CR without an LF after it.
bool hasLoneCr(std::u16string_view text);
/// text with its line breaks normalised, into out.
void normaliseLineBreaks(std::u16string_view text, TextBuilder& out);

} // namespace convert
