#include "Converter.hpp"

#include <cwctype>
#include <locale.h>

namespace convert {
namespace {

// Walks a marked text piece by piece: the text up to each "@$", then the rest
// after the last mark (possibly empty) as the final piece.
class PieceCursor {
public:
    explicit PieceCursor(std::u16string_view text) : text_(text) {}

    /// The next piece ended by a mark, or false when only the final piece is left.
    bool nextMarked(std::u16string_view& piece)
    {
        if (done_)
            return false;
        const std::size_t mark = text_.find(kSyllableMark, pos_);
        if (mark == std::u16string_view::npos)
            return false;
        piece = text_.substr(pos_, mark - pos_);
        pos_ = mark + kSyllableMark.size();
        return true;
    }

    /// The text after the last mark.
    std::u16string_view rest() const { return done_ ? std::u16string_view{} : text_.substr(pos_); }

    /// The next piece for pairing with a syllable: an empty piece once the
    /// marked pieces are used up, so that pairing never reads past the end.
    std::u16string_view nextOrEmpty()
    {
        std::u16string_view piece;
        if (nextMarked(piece))
            return piece;
        done_ = true;
        return {};
    }

private:
    std::u16string_view text_;
    std::size_t pos_ = 0;
    bool done_ = false;
};

std::u16string_view headOf(std::u16string_view piece)
{
    return piece.substr(0, piece.find(u'\r'));
}

std::u16string_view tailOf(std::u16string_view piece)
{
    const std::size_t cr = piece.rfind(u'\r');
    return cr == std::u16string_view::npos ? piece : piece.substr(cr + 1);
}

void appendCells(const std::vector<std::u16string_view>& cells, WideString& out,
                 std::u16string_view (*part)(std::u16string_view))
{
    for (const auto cell : cells) {
        out.append(part(cell));
        out.push_back(u'\t');
    }
}

std::u16string_view whole(std::u16string_view piece)
{
    return piece;
}

}  // namespace

Converter::Converter(const DictionaryTables& tables)
    : phraseToneless_(tables.MuchWord, tables.MuchWordPY, tables.lastMuchWord),
      phraseToned_(tables.MuchWord, tables.MuchWordPYSD, tables.lastMuchWord),
      charToneless_(tables.DistinctWord, tables.OnlyWordPY, tables.lastDistinctWord, kSyllableMark),
      charToned_(tables.DistinctWord, tables.OnlyWordPYSD, tables.lastDistinctWord, kSyllableMark),
      markCount_(0x10000, 0)
{
    const std::size_t count = std::min<std::size_t>(
        tables.DistinctWord.size(), tables.lastDistinctWord < 0 ? 0 : tables.lastDistinctWord + 1);
    for (std::size_t i = 0; i < count; ++i) {
        const WideString& key = tables.DistinctWord[i];
        // A character listed twice is marked twice, as a second replacement of
        // the same key would mark it again.
        if (key.size() == 1 && markCount_[key[0]] < 0xFF)
            ++markCount_[key[0]];
    }
}

WideString Converter::PhrasePassToneless(std::u16string_view text) const
{
    return phraseToneless_.apply(text);
}

WideString Converter::PhrasePassToned(std::u16string_view text) const
{
    return phraseToned_.apply(text);
}

WideString Converter::CharPassToneless(std::u16string_view text) const
{
    return charToneless_.apply(text);
}

WideString Converter::CharPassToned(std::u16string_view text) const
{
    return charToned_.apply(text);
}

WideString Converter::MarkCharsPass(std::u16string_view text) const
{
    WideString out;
    out.reserve(text.size() * 3);
    for (const char16_t c : text) {
        out.push_back(c);
        for (std::uint8_t i = 0; i < markCount_[c]; ++i)
            out.append(kSyllableMark);
    }
    return out;
}

void Converter::ConvertText(ConversionState& state, Layout layout, Tone tone, int perLine,
                            bool hanziOnly) const
{
    state.SourceText = removeSyllableMarks(state.WorkText);
    const ReplacementPass& phrases = tone == Tone::None ? phraseToneless_ : phraseToned_;
    const ReplacementPass& chars = tone == Tone::None ? charToneless_ : charToned_;
    const WideString marked = chars.apply(phrases.apply(state.SourceText));
    if (layout == Layout::PinyinAbove)
        state.WorkText = layoutPinyinAbove(marked, MarkCharsPass(state.SourceText), hanziOnly, perLine);
    else
        state.WorkText = layoutPinyinOnly(marked, hanziOnly, perLine);
    state.WorkText = normaliseLineBreaks(std::move(state.WorkText));
}

WideString removeSyllableMarks(std::u16string_view text)
{
    WideString out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (std::size_t mark; (mark = text.find(kSyllableMark, pos)) != std::u16string_view::npos;
         pos = mark + kSyllableMark.size())
        out.append(text.substr(pos, mark - pos));
    out.append(text.substr(pos));
    return out;
}

WideString layoutPinyinOnly(std::u16string_view marked, bool hanziOnly, int perLine)
{
    WideString out;
    out.reserve(marked.size() + marked.size() / 8);
    PieceCursor syllables(marked);
    std::u16string_view piece;
    if (!hanziOnly) {
        while (syllables.nextMarked(piece)) {
            out.append(piece);
            out.push_back(u'\t');
        }
        out.append(syllables.rest());
        return out;
    }
    const std::size_t k = perLine < 1 ? 1 : static_cast<std::size_t>(perLine);
    for (std::size_t i = 0; syllables.nextMarked(piece); ++i) {
        out.append(piece);
        if (i % k == k - 1)
            out.append(u"\r\n");
        else
            out.push_back(u'\t');
    }
    out.append(syllables.rest());
    return out;
}

WideString layoutPinyinAbove(std::u16string_view marked, std::u16string_view markedChars,
                             bool hanziOnly, int perLine)
{
    WideString out;
    out.reserve(marked.size() + markedChars.size());
    PieceCursor syllables(marked);
    PieceCursor characters(markedChars);
    std::vector<std::u16string_view> lineChars;  // the character cells not written yet
    std::u16string_view piece;

    if (hanziOnly) {
        const std::size_t k = perLine < 1 ? 1 : static_cast<std::size_t>(perLine);
        std::size_t i = 0;
        for (; syllables.nextMarked(piece); ++i) {
            if (i > 0 && i % k == 0) {
                out.append(u"\r\n");
                appendCells(lineChars, out, whole);
                out.append(u"\r\n");
                lineChars.clear();
            }
            out.append(piece);
            out.push_back(u'\t');
            lineChars.push_back(characters.nextOrEmpty());
        }
        if (i >= 1) {
            out.append(u"\r\n");
            appendCells(lineChars, out, whole);
        }
        return out;
    }

    // Without the filter the lines follow the input: a syllable piece that holds
    // a line break ends the pinyin line before it and its character line.
    while (syllables.nextMarked(piece)) {
        const std::u16string_view character = characters.nextOrEmpty();
        if (piece.find(u'\r') != std::u16string_view::npos) {
            const std::u16string_view head = headOf(piece);
            out.append(head);
            out.push_back(u'\r');
            appendCells(lineChars, out, tailOf);
            out.append(head);
            out.push_back(u'\r');
            out.append(tailOf(piece));
            out.push_back(u'\t');
            lineChars.clear();
        } else {
            out.append(piece);
            out.push_back(u'\t');
        }
        lineChars.push_back(character);
    }
    const std::u16string_view last = syllables.rest();
    out.append(headOf(last));
    out.push_back(u'\r');
    appendCells(lineChars, out, tailOf);
    if (!last.empty())
        out.append(headOf(last));
    return out;
}

WideString normaliseLineBreaks(WideString text)
{
    const std::size_t n = text.size();
    bool loneCr = false;
    for (std::size_t i = 0; i < n && !loneCr; ++i)
        loneCr = text[i] == u'\r' && (i + 1 == n || text[i + 1] != u'\n');
    if (!loneCr)
        return text;
    WideString out;
    out.reserve(n + n / 16);
    for (std::size_t i = 0; i < n; ++i) {
        if (text[i] == u'\r') {
            out.append(u"\r\n");
            if (i + 1 < n && text[i + 1] == u'\n')
                ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

WideString applyLetterCase(WideString text, LetterCase letterCase)
{
    if (letterCase == LetterCase::FirstUpper)
        return text;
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
        const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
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
        if (pair)
            ++i;
    }
    return text;
}

}  // namespace convert

namespace convert {

WideString convertInput(const Converter& converter, ConversionState& state, std::u16string_view input,
                        const ConvertOptions& options)
{
    if (input.empty())
        return {};
    state.WorkText = options.hanziOnly ? applyHanziFilter(input) : WideString(input);
    if (state.WorkText.empty())
        return {};
    converter.ConvertText(state, options.layout, options.tone, options.perLine, options.hanziOnly);
    return applyLetterCase(state.WorkText, options.letterCase);
}

}  // namespace convert
