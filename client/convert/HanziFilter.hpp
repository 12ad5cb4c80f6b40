#pragma once
// The Hanzi-only filter: removes ASCII, control characters and the symbol
// blocks of GBK, so that essentially only the Chinese characters remain.

#include "client/convert/Encoding.hpp"

namespace convert {

/// Every character that a single GBK byte (0x00 to 0xFF) stands for, and every
/// character of the GBK symbol rows (punctuation, numerals in circles and
/// brackets, full-width ASCII, kana, Greek, Cyrillic, pinyin letters, bopomofo,
/// box drawing, ...), removed everywhere: applyHanziFilter(u"我爱国，好！\r\nab 中文")
/// == u"我爱国好中文". The capital Roman numerals of row A2 and everything
/// outside GBK stay.
WideString applyHanziFilter(std::u16string_view text);
/// The same, appended to out.
void applyHanziFilter(std::u16string_view text, WideString& out);

/// True when the filter removes c.
bool removedByHanziFilter(char16_t c);

} // namespace convert
