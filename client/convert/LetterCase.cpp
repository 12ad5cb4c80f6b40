/*
 * Changes the letter case of UTF-16 text in place, without ever changing its length. ASCII letters
 * are changed by arithmetic. Other characters go through the C.UTF-8 locale's towupper_l or
 * towlower_l, with a surrogate pair first combined into one code point. The WideString overload
 * changes its own copy through the span overload and returns it.
 */
#include "client/convert/LetterCase.hpp"

#include "client/convert/Layouts.hpp"

#include <cwctype>
#include <locale.h>

namespace convert {

WideString applyLetterCase(WideString text, LetterCase letterCase)
{
    applyLetterCase(std::span<char16_t>(text), letterCase);
    return text;
}

void applyLetterCase(std::span<char16_t> text, LetterCase letterCase)
{
    if (letterCase == LetterCase::FirstUpper)
        return;
    // Created once, on the first call. If the locale cannot be made, this is null and every
    // non-ASCII character is left as it stands.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    const bool upper = letterCase == LetterCase::Upper;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            if (upper && c >= u'a' && c <= u'z')
                text[i] = c - (u'a' - u'A');
            else if (!upper && c >= u'A' && c <= u'Z')
                text[i] = c + (u'a' - u'A');
            continue;
        }
        if (!utf8)
            continue;
        char32_t cp = c;
        // A high surrogate followed by a low one forms one code point: D835 DC00 gives 0x10000 +
        // (0x35 << 10) + 0 = 0x1D400. An unpaired surrogate is skipped.
        const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < n && isLowSurrogate(text[i + 1]);
        if (pair)
            cp = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const auto mapped = static_cast<char32_t>(upper ? towupper_l(cp, utf8) : towlower_l(cp, utf8));
        // A mapping that would change the text's length (none does in practice) is skipped.
        if (pair && mapped >= 0x10000) {
            text[i] = static_cast<char16_t>(0xD800 + ((mapped - 0x10000) >> 10));
            text[i + 1] = static_cast<char16_t>(0xDC00 + ((mapped - 0x10000) & 0x3FF));
        } else if (!pair && mapped < 0x10000 && (mapped < 0xD800 || mapped > 0xDFFF)) {
            text[i] = static_cast<char16_t>(mapped);
        }
        // Steps past the low surrogate, which was handled with its high one.
        if (pair)
            ++i;
    }
}

} // namespace convert
