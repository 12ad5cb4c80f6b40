#include "client/convert/HanziFilter.hpp"

#include <array>
#include <vector>

namespace convert {
namespace {

struct CodeRange {
    std::uint16_t first;
    std::uint16_t last;
};

// GBK double-byte symbol rows that the filter clears, in the order they are cleared.
constexpr std::array<CodeRange, 19> kSymbolRanges{{
    {0xA1A1, 0xA1FE}, // ideographic space, Chinese punctuation, symbols
    {0xA2A1, 0xA2AA}, // small Roman numerals
    {0xA2B1, 0xA2E2}, // numbers with full stop, parenthesised, circled
    {0xA2E5, 0xA2EE}, // parenthesised ideographs
    {0xA3A0, 0xA3FE}, // full-width ASCII
    {0xA4A1, 0xA4F3}, // hiragana
    {0xA5A1, 0xA5F6}, // katakana
    {0xA6A1, 0xA6B8}, // Greek capitals
    {0xA6C1, 0xA6D8}, // Greek small letters
    {0xA6E0, 0xA6EB}, // vertical forms
    {0xA6EE, 0xA6F5}, // vertical forms
    {0xA7A1, 0xA7C1}, // Cyrillic capitals
    {0xA7D1, 0xA7F1}, // Cyrillic small letters
    {0xA840, 0xA895}, // tone letters, dashes, arrows, double box drawing
    {0xA8A1, 0xA8C0}, // pinyin letters
    {0xA8C5, 0xA8E9}, // bopomofo
    {0xA940, 0xA95C}, // Hangzhou numerals, squared units
    {0xA960, 0xA996}, // kana marks, small forms, ideographic zero
    {0xA9A4, 0xA9EF}, // box drawing
}};

// Removing single characters commutes, so the filter's sequence of removals is
// one set of characters, removed in one scan. One byte per character: the test
// runs for every character of a book.
const std::vector<std::uint8_t>& removedCharacters()
{
    static const std::vector<std::uint8_t> removed = [] {
        std::vector<std::uint8_t> set(0x10000, 0);
        for (std::uint16_t code = 0; code < 0x100; ++code) {
            if (const auto c = gbkCharOf(code))
                set[*c] = 1;
        }
        for (const CodeRange& range : kSymbolRanges) {
            for (unsigned code = range.first; code <= range.last; ++code) {
                if (const auto c = gbkCharOf(static_cast<std::uint16_t>(code)))
                    set[*c] = 1;
            }
        }
        return set;
    }();
    return removed;
}

} // namespace

bool removedByHanziFilter(char16_t c)
{
    return removedCharacters()[c] != 0;
}

WideString applyHanziFilter(std::u16string_view text)
{
    WideString kept;
    applyHanziFilter(text, kept);
    return kept;
}

void applyHanziFilter(std::u16string_view text, WideString& out)
{
    const std::uint8_t* removed = removedCharacters().data();
    const std::size_t old = out.size();
    out.resize(old + text.size());
    char16_t* kept = out.data() + old;
    for (const char16_t c : text) {
        *kept = c;
        kept += removed[c] ^ 1;
    }
    out.resize(static_cast<std::size_t>(kept - out.data()));
}

} // namespace convert
