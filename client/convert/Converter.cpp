#include "client/convert/Converter.hpp"

#include <cstring>
#include <cwctype>
#include <locale.h>

namespace convert {
namespace {

// Walks a marked text piece by piece: the text up to each "@$", then the rest
// after the last mark (possibly empty) as the final piece.
class PieceCursor {
public:
    explicit PieceCursor(std::u16string_view text)
        : text_(text)
    {
    }

    /// The next piece ended by a mark, or false when only the final piece is left.
    bool nextMarked(std::u16string_view& piece)
    {
        if (done_)
            return false;
        for (std::size_t at = pos_; (at = findAt(at)) != std::u16string_view::npos; ++at) {
            if (at + 1 < text_.size() && text_[at + 1] == u'$') {
                piece = text_.substr(pos_, at - pos_);
                pos_ = at + 2;
                return true;
            }
        }
        return false;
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
    // The next '@' from `from` on. Marks stand every few characters in a text of
    // millions, so four characters are tested at a time.
    std::size_t findAt(std::size_t from) const
    {
        constexpr std::uint64_t kAts = 0x0040004000400040ull;
        constexpr std::uint64_t kLow = 0x0001000100010001ull;
        constexpr std::uint64_t kHigh = 0x8000800080008000ull;
        std::size_t i = from;
        for (; i + 4 <= text_.size(); i += 4) {
            std::uint64_t four;
            std::memcpy(&four, text_.data() + i, sizeof four);
            const std::uint64_t x = four ^ kAts; // a zero unit where the text holds '@'
            if ((x - kLow) & ~x & kHigh)
                break;
        }
        for (; i < text_.size(); ++i) {
            if (text_[i] == u'@')
                return i;
        }
        return std::u16string_view::npos;
    }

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

bool isMarkAt(const char16_t* p, const char16_t* end)
{
    return *p == u'@' && p + 1 < end && p[1] == u'$';
}

// Copies text up to the next "@$" and steps over it; false when no mark is
// left, with the rest of the text copied.
bool copyPiece(const char16_t*& p, const char16_t* end, TextBuilder& out)
{
    while (p < end) {
        if (isMarkAt(p, end)) {
            p += 2;
            return true;
        }
        out.push(*p++);
    }
    return false;
}

// Copies a run of whole pieces, each "@$" becoming the tab that ends a cell.
void copyCells(const char16_t* p, const char16_t* end, TextBuilder& out)
{
    while (p < end) {
        if (isMarkAt(p, end)) {
            out.push(u'\t');
            p += 2;
        } else {
            out.push(*p++);
        }
    }
}

void appendCells(const std::vector<std::u16string_view>& cells, TextBuilder& out,
                 std::u16string_view (*part)(std::u16string_view))
{
    for (const auto cell : cells) {
        out.append(part(cell));
        out.push(u'\t');
    }
}

// The longest layout of the pieces: a tab or CR LF stands for each "@$", a line
// of k cells adds two CR LF (one line more when a piece begins inside a line),
// and without the filter the head of a piece can be written twice.
std::size_t layoutBound(std::u16string_view marked, std::u16string_view markedChars, bool hanziOnly, std::size_t k)
{
    if (!hanziOnly)
        return 2 * marked.size() + markedChars.size() + 8;
    return marked.size() + markedChars.size() + 4 * (marked.size() / 2 / k + 3);
}

std::size_t lineLength(int perLine)
{
    return perLine < 1 ? 1 : static_cast<std::size_t>(perLine);
}

bool isLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Pinyin only: each "@$" becomes a tab, or CR LF after every k-th syllable
// while the filter is on; everything else is copied as it stands. The text
// begins `before` syllables into the lines.
void layoutPinyinOnly(std::u16string_view marked, bool hanziOnly, std::size_t k, std::uint64_t before, TextBuilder& out)
{
    out.reset(marked.size()); // a tab or CR LF takes the place of each "@$"
    std::size_t untilBreak = k - static_cast<std::size_t>(before % k);
    const char16_t* p = marked.data();
    const char16_t* const end = p + marked.size();
    while (p < end) {
        if (*p != u'@' || p + 1 == end || p[1] != u'$') {
            out.push(*p++);
            continue;
        }
        p += 2;
        if (hanziOnly && --untilBreak == 0) {
            out.push(u'\r');
            out.push(u'\n');
            untilBreak = k;
        } else {
            out.push(u'\t');
        }
    }
}

// Pinyin above characters with the filter on, for a text that begins `before`
// syllables into the lines: lines of k syllables, each followed by the line of
// its characters. Returns where in out the cells of a line begun before the
// text go (npos when no line ends in it). With lineCells, the cells of the
// line the text leaves unfinished go there; without, they end out after CR LF
// as the last line.
std::size_t layoutAboveInLines(std::u16string_view marked, std::u16string_view markedChars, std::size_t k,
                               std::uint64_t before, TextBuilder& out, TextBuilder* lineCells)
{
    out.reset(layoutBound(marked, markedChars, true, k));
    // The character cells of a line are consecutive pieces of markedChars,
    // so a line's cells are one run of it.
    const char16_t* p = marked.data();
    const char16_t* const end = p + marked.size();
    const char16_t* const charsEnd = markedChars.data() + markedChars.size();
    const char16_t* lineChars = markedChars.data(); // first cell of the line
    const char16_t* nextChar = lineChars;           // first cell not yet in the line
    std::size_t missingChars = 0;                   // cells past the end of markedChars
    std::size_t carriedAt = std::u16string_view::npos;
    const auto writeCells = [&](TextBuilder& to) {
        copyCells(lineChars, nextChar, to);
        for (; missingChars > 0; --missingChars)
            to.push(u'\t');
        lineChars = nextChar;
    };
    std::uint64_t i = before;
    // i % k, counted along instead of divided for every syllable.
    std::size_t column = static_cast<std::size_t>(before % k);
    for (;; ++i, column = column + 1 == k ? 0 : column + 1) {
        const std::size_t sizeBefore = out.size();
        const char16_t* const lineBefore = lineChars;
        const std::size_t missingBefore = missingChars;
        const std::size_t carriedBefore = carriedAt;
        if (i > 0 && column == 0) {
            out.append(u"\r\n");
            if (carriedAt == std::u16string_view::npos)
                carriedAt = out.size();
            writeCells(out);
            out.append(u"\r\n");
        }
        if (!copyPiece(p, end, out)) {
            // The text after the last mark is not shown, nor is a line begun for it.
            out.truncate(sizeBefore);
            lineChars = lineBefore;
            missingChars = missingBefore;
            carriedAt = carriedBefore;
            break;
        }
        out.push(u'\t');
        // The next cell ends at the next mark, a few characters on.
        const char16_t* cellEnd = nextChar;
        while (cellEnd < charsEnd && !isMarkAt(cellEnd, charsEnd))
            ++cellEnd;
        if (cellEnd == charsEnd)
            ++missingChars;
        else
            nextChar = cellEnd + kSyllableMark.size();
    }
    if (lineCells) {
        lineCells->reset(markedChars.size() + marked.size());
        writeCells(*lineCells);
    } else if (i >= 1) {
        out.append(u"\r\n");
        writeCells(out);
    }
    return carriedAt;
}

// Pinyin above characters without the filter: the lines follow the input, a
// syllable piece that holds a line break ending the pinyin line before it and
// its character line.
void layoutAboveByInputLines(std::u16string_view marked, std::u16string_view markedChars, TextBuilder& out)
{
    out.reset(layoutBound(marked, markedChars, false, 1));
    PieceCursor syllables(marked);
    PieceCursor characters(markedChars);
    std::vector<std::u16string_view> lineChars; // the character cells not written yet
    std::u16string_view piece;
    while (syllables.nextMarked(piece)) {
        const std::u16string_view character = characters.nextOrEmpty();
        if (piece.find(u'\r') != std::u16string_view::npos) {
            const std::u16string_view head = headOf(piece);
            out.append(head);
            out.push(u'\r');
            appendCells(lineChars, out, tailOf);
            out.append(head);
            out.push(u'\r');
            out.append(tailOf(piece));
            out.push(u'\t');
            lineChars.clear();
        } else {
            out.append(piece);
            out.push(u'\t');
        }
        lineChars.push_back(character);
    }
    const std::u16string_view last = syllables.rest();
    out.append(headOf(last));
    out.push(u'\r');
    appendCells(lineChars, out, tailOf);
    if (!last.empty())
        out.append(headOf(last));
}

bool hasLoneCr(std::u16string_view text)
{
    for (std::size_t cr = text.find(u'\r'); cr != std::u16string_view::npos; cr = text.find(u'\r', cr + 1)) {
        if (cr + 1 == text.size() || text[cr + 1] != u'\n')
            return true;
    }
    return false;
}

void normaliseLineBreaks(std::u16string_view text, TextBuilder& out)
{
    out.reset(2 * text.size());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (text[i] == u'\r') {
            out.append(u"\r\n");
            if (i + 1 < n && text[i + 1] == u'\n')
                ++i;
        } else {
            out.push(text[i]);
        }
    }
}

std::size_t countMarks(std::u16string_view text)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(kSyllableMark); at != std::u16string_view::npos;
         at = text.find(kSyllableMark, at + kSyllableMark.size()))
        ++count;
    return count;
}

} // namespace

Converter::PhrasePasses Converter::indexPhrases(const DictionaryTables& tables)
{
    auto keys = std::make_shared<const KeyIndex>(tables.MuchWord, tables.lastMuchWord);
    return {keys, ReplacementPass(keys, tables.MuchWordPY), ReplacementPass(keys, tables.MuchWordPYSD)};
}

Converter::Converter(const DictionaryTables& tables)
    : Converter(tables, std::async(std::launch::async, indexPhrases, std::cref(tables)))
{
}

Converter::Converter(const DictionaryTables& tables, std::future<PhrasePasses> phrases)
    : charKeys_(std::make_shared<const KeyIndex>(tables.DistinctWord, tables.lastDistinctWord))
    , charToneless_(charKeys_, tables.OnlyWordPY, kSyllableMark)
    , charToned_(charKeys_, tables.OnlyWordPYSD, kSyllableMark)
    , phrases_(phrases.get())
{
    std::vector<std::uint8_t> markCount(0x10000, 0);
    const std::size_t count = std::min<std::size_t>(tables.DistinctWord.size(),
                                                    tables.lastDistinctWord < 0 ? 0 : tables.lastDistinctWord + 1);
    for (std::size_t i = 0; i < count; ++i) {
        const std::u16string_view key = tables.DistinctWord[i];
        // A character listed twice is marked twice, as a second replacement of
        // the same key would mark it again.
        if (key.size() == 1 && markCount[key[0]] < 0xFF)
            maxMarkCount_ = std::max<std::size_t>(maxMarkCount_, ++markCount[key[0]]);
    }
    markCount_ = FrozenArray(std::move(markCount));
    cutsKeepSyllablesInStep_ = readingsGiveOneSyllablePerCharacter(tables);
}

Converter::PhrasePasses Converter::loadPhrases(ImageReader& image)
{
    auto keys = std::make_shared<const KeyIndex>(image);
    ReplacementPass toneless(keys, image);
    ReplacementPass toned(keys, image);
    return {keys, std::move(toneless), std::move(toned)};
}

// The image holds the character side, then the phrase side (its keys
// once, for both passes), then the marks.
Converter::Converter(ImageReader& image)
    : charKeys_(std::make_shared<const KeyIndex>(image))
    , charToneless_(charKeys_, image)
    , charToned_(charKeys_, image)
    , phrases_(loadPhrases(image))
    , markCount_(FrozenArray<std::uint8_t>::borrowing(image.array<std::uint8_t>()))
    , maxMarkCount_(image.value())
    , cutsKeepSyllablesInStep_(image.value() != 0)
{
    if (markCount_.size() != 0x10000 || !image.atEnd())
        throw ImageError("converter image: not an image of this program");
}

std::unique_ptr<const Converter> Converter::fromImage(std::string_view bytes)
{
    ImageReader image(bytes);
    return std::unique_ptr<const Converter>(new Converter(image));
}

std::string Converter::image() const
{
    ImageWriter image;
    charKeys_->save(image);
    charToneless_.save(image);
    charToned_.save(image);
    phrases_.keys->save(image);
    phrases_.toneless.save(image);
    phrases_.toned.save(image);
    image.array(markCount_.span());
    image.value(maxMarkCount_);
    image.value(cutsKeepSyllablesInStep_ ? 1 : 0);
    return image.bytes();
}

// True when both passes give every known character exactly one syllable and
// nothing else a mark, whatever stands around it: then the syllables and the
// marked characters of any piece cut outside a phrase are in step, and the
// syllables of a piece can be counted from its characters.
bool Converter::readingsGiveOneSyllablePerCharacter(const DictionaryTables& tables) const
{
    if (maxMarkCount_ > 1)
        return false;
    // Readings hold letters: no '@' or '$' but those of their marks, which
    // could make a mark with the text beside them.
    const auto marksOnly = [](std::u16string_view reading, std::size_t marks) {
        std::size_t found = 0;
        for (std::size_t i = 0; i < reading.size(); ++i) {
            if (reading[i] == u'$')
                return false;
            if (reading[i] == u'@') {
                if (i + 1 == reading.size() || reading[i + 1] != u'$')
                    return false;
                ++found;
                ++i;
            }
        }
        return found == marks;
    };
    const std::span<const std::uint32_t> charLengths = charKeys_->keyLengths();
    for (std::size_t i = 0; i < charLengths.size(); ++i) {
        if (charLengths[i] > 1)
            return false;
        if (charLengths[i] == 1 && (i >= tables.OnlyWordPY.size() || i >= tables.OnlyWordPYSD.size() ||
                                    !marksOnly(tables.OnlyWordPY[i], 0) || !marksOnly(tables.OnlyWordPYSD[i], 0)))
            return false;
    }
    const std::span<const std::uint32_t> phraseLengths = phrases_.keys->keyLengths();
    for (std::size_t i = 0; i < phraseLengths.size(); ++i) {
        if (phraseLengths[i] == 0)
            continue;
        for (const char16_t c : tables.MuchWord[i]) {
            if (markCount_[c] != 1)
                return false;
        }
        for (const Table* readings : {&tables.MuchWordPY, &tables.MuchWordPYSD}) {
            if (i >= readings->size())
                continue; // a key without a reading converts nothing
            if (!marksOnly((*readings)[i], phraseLengths[i]))
                return false;
        }
    }
    return true;
}

WideString Converter::PhrasePassToneless(std::u16string_view text) const
{
    return phrases_.toneless.apply(text);
}

WideString Converter::PhrasePassToned(std::u16string_view text) const
{
    return phrases_.toned.apply(text);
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
    TextBuilder out;
    markChars(text, out);
    return WideString(out.view());
}

void Converter::markChars(std::u16string_view text, TextBuilder& out) const
{
    out.reset(text.size() * (1 + kSyllableMark.size() * maxMarkCount_));
    for (const char16_t c : text) {
        out.push(c);
        for (std::uint8_t i = 0; i < markCount_[c]; ++i)
            out.append(kSyllableMark);
    }
}

// The passes and the layout of a source text into buffers.layout; returns
// where the cells carried from earlier pieces go (PinyinAbove, filter on).
std::size_t Converter::layoutPiece(std::u16string_view source, const ConvertOptions& options,
                                   std::uint64_t syllablesBefore, ConversionBuffers& buffers, bool whole) const
{
    const ReplacementPass& phrases = options.tone == Tone::None ? phrases_.toneless : phrases_.toned;
    const ReplacementPass& chars = options.tone == Tone::None ? charToneless_ : charToned_;
    buffers.marked.reset(phrases.maxLength(source.size(), &chars));
    phrases.applyTo(source, buffers.marked, &chars);
    const std::size_t k = lineLength(options.perLine);
    if (options.layout == Layout::PinyinOnly) {
        layoutPinyinOnly(buffers.marked.view(), options.hanziOnly, k, syllablesBefore, buffers.layout);
        return std::u16string_view::npos;
    }
    markChars(source, buffers.markedChars);
    if (!options.hanziOnly) {
        layoutAboveByInputLines(buffers.marked.view(), buffers.markedChars.view(), buffers.layout);
        return std::u16string_view::npos;
    }
    return layoutAboveInLines(buffers.marked.view(), buffers.markedChars.view(), k, syllablesBefore, buffers.layout,
                              whole ? nullptr : &buffers.lineCells);
}

void Converter::ConvertText(ConversionState& state, Layout layout, Tone tone, int perLine, bool hanziOnly) const
{
    state.SourceText = removeSyllableMarks(state.WorkText);
    const ConvertOptions options{tone, layout, perLine, LetterCase::FirstUpper, hanziOnly};
    layoutPiece(state.SourceText, options, 0, state.buffers, true);
    state.WorkText.assign(state.buffers.layout.view());
    // With the filter on the text holds no CR of its own and the layouts write
    // only CR LF pairs, so there is nothing to normalise.
    if (!hanziOnly)
        state.WorkText = normaliseLineBreaks(std::move(state.WorkText));
}

PieceLayout Converter::convertPiece(std::u16string_view source, const ConvertOptions& options,
                                    std::uint64_t syllablesBefore, ConversionBuffers& buffers) const
{
    PieceLayout piece;
    piece.carriedCellsAt = layoutPiece(source, options, syllablesBefore, buffers, false);
    TextBuilder* text = &buffers.layout;
    if (!options.hanziOnly && hasLoneCr(text->view())) {
        normaliseLineBreaks(text->view(), buffers.marked); // the marked text is no longer needed
        text = &buffers.marked;
    }
    piece.text = {text->data(), text->size()};
    if (options.layout == Layout::PinyinAbove && options.hanziOnly)
        piece.lineCells = {buffers.lineCells.data(), buffers.lineCells.size()};
    return piece;
}

bool Converter::phraseCrosses(std::u16string_view text, std::size_t cut) const
{
    const KeyIndex& keys = *phrases_.keys;
    const std::size_t longest = keys.longestKey();
    for (std::size_t q = cut > longest ? cut - longest : 0; q < cut; ++q) {
        std::uint32_t node = keys.root(text[q]);
        for (std::size_t t = q; node != KeyIndex::kNone;) {
            if (keys.keyAt(node) != KeyIndex::kNone && t >= cut)
                return true;
            if (++t == text.size())
                break;
            node = keys.child(node, text[t]);
        }
    }
    return false;
}

Converter::CutSearch Converter::nextCut(std::u16string_view source, std::size_t from,
                                        const ConvertOptions& options) const
{
    from = std::max<std::size_t>(from, 1);
    if (!cutsKeepSyllablesInStep_)
        return {std::nullopt, from};
    // A cut must see the longest phrase that could cross it.
    const std::size_t longest = std::max<std::size_t>(phrases_.keys->longestKey(), 1);
    if (source.size() < longest)
        return {std::nullopt, from};
    const std::size_t lastCut = source.size() - longest;
    const auto known = [&](std::size_t i) { return markCount_[source[i]] != 0; };
    enum class Ahead { Known, Stopped, Unseen };
    // Whether a known character comes from i on (before the end of the line, with lineOnly).
    const auto lookAhead = [&](std::size_t i, bool lineOnly) {
        for (; i < source.size(); ++i) {
            if (lineOnly && source[i] == u'\r')
                return Ahead::Stopped;
            if (known(i))
                return Ahead::Known;
        }
        return Ahead::Unseen;
    };

    for (std::size_t c = from; c <= lastCut; ++c) {
        const char16_t before = source[c - 1], after = source[c];
        if (options.layout == Layout::PinyinOnly) {
            if ((before == u'\r' && after == u'\n') || (before == u'@' && after == u'$') || isLowSurrogate(after))
                continue;
        } else if (options.hanziOnly ? !known(c - 1) : (before != u'\n' || c < 2 || source[c - 2] != u'\r')) {
            continue;
        }
        if (phraseCrosses(source, c))
            continue;
        // A cut in PinyinAbove needs a syllable after it: on the same line without the filter.
        const Ahead ahead = options.layout == Layout::PinyinOnly ? Ahead::Known : lookAhead(c, !options.hanziOnly);
        if (ahead == Ahead::Unseen)
            return {std::nullopt, c};
        if (ahead == Ahead::Known)
            return {c, c};
    }
    return {std::nullopt, std::max(from, lastCut + 1)};
}

std::uint64_t Converter::syllablesIn(std::u16string_view source) const
{
    std::uint64_t count = 0;
    for (const char16_t c : source)
        count += markCount_[c];
    return count + countMarks(source);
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
    TextBuilder out;
    layoutPinyinOnly(marked, hanziOnly, lineLength(perLine), 0, out);
    return WideString(out.view());
}

WideString layoutPinyinAbove(std::u16string_view marked, std::u16string_view markedChars, bool hanziOnly, int perLine)
{
    TextBuilder out;
    if (hanziOnly)
        layoutAboveInLines(marked, markedChars, lineLength(perLine), 0, out, nullptr);
    else
        layoutAboveByInputLines(marked, markedChars, out);
    return WideString(out.view());
}

WideString normaliseLineBreaks(WideString text)
{
    if (!hasLoneCr(text))
        return text;
    TextBuilder out;
    normaliseLineBreaks(text, out);
    return WideString(out.view());
}

WideString applyLetterCase(WideString text, LetterCase letterCase)
{
    applyLetterCase(std::span<char16_t>(text), letterCase);
    return text;
}

void applyLetterCase(std::span<char16_t> text, LetterCase letterCase)
{
    if (letterCase == LetterCase::FirstUpper)
        return;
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
        if (pair)
            ++i;
    }
}

} // namespace convert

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
    return applyLetterCase(std::move(state.WorkText), options.letterCase);
}

} // namespace convert
