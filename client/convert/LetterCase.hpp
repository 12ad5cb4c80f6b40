#pragma once
// The output pane's letter cases.

#include "client/convert/Encoding.hpp"

#include <span>

namespace convert {

enum class LetterCase { FirstUpper, Upper, Lower }; // "首字母大写", "全部大写", "全部小写"

/// The output pane's letter case: FirstUpper leaves the text as the tables spell
/// it, Upper and Lower change every letter: u"lǜ ài" -> u"LǛ ÀI".
WideString applyLetterCase(WideString text, LetterCase letterCase);
/// The same in place; a pair of surrogates must not be cut at the ends.
void applyLetterCase(std::span<char16_t> text, LetterCase letterCase);

} // namespace convert
