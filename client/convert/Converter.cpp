/*
 * Converts Chinese text to pinyin with replacement passes over dictionary tables, a phrase pass
 * followed by a character pass, each in a toneless and a toned version. The marked result and the
 * marked characters are then laid out. A Converter is built either from DictionaryTables, with the
 * phrase index built on another thread meanwhile, or from an image that image() wrote, read field
 * by field in the same order. markCount_ gives, for every UTF-16 unit, how many syllable marks the
 * character pass adds to it; markChars, syllablesIn and the cut search all rely on it. nextCut and
 * phraseCrosses find where a long text may be cut into pieces, which is done only when
 * cutsKeepSyllablesInStep_ holds.
 */
#include "client/convert/Converter.hpp"

namespace convert {
namespace {

// The search resumes after each mark found, so marks are counted without overlap.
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
    // Both phrase passes share this one key index through the shared_ptr.
    auto keys = std::make_shared<const KeyIndex>(tables.MuchWord, tables.lastMuchWord);
    return {keys, ReplacementPass(keys, tables.MuchWordPY), ReplacementPass(keys, tables.MuchWordPYSD)};
}

// indexPhrases runs on its own thread while the delegated constructor builds the character side;
// tables stays alive because phrases.get() waits for that thread before the constructor returns.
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
    // One counter for each of the 0x10000 UTF-16 units, so any char16_t can index it directly; the
    // counters stop at 0xFF.
    std::vector<std::uint8_t> markCount(0x10000, 0);
    // Only entries up to lastDistinctWord count, capped at the table's size; a negative
    // lastDistinctWord counts none.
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
    // This needs markCount_ and maxMarkCount_, which are set just above, and the phrase keys.
    cutsKeepSyllablesInStep_ = readingsGiveOneSyllablePerCharacter(tables);
}

Converter::PhrasePasses Converter::loadPhrases(ImageReader& image)
{
    // The keys come first, then the toneless pass, then the toned one, in the order that image()
    // writes them.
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
    // A mark table that is not 0x10000 long, or bytes left over after it, means that the image has
    // a different layout.
    if (markCount_.size() != 0x10000 || !image.atEnd())
        throw ImageError("converter image: not an image of this program");
}

std::unique_ptr<const Converter> Converter::fromImage(std::string_view bytes)
{
    ImageReader image(bytes);
    // An ImageError thrown while reading goes on to the caller.
    return std::unique_ptr<const Converter>(new Converter(image));
}

// The write order here must match the read order of the image constructor exactly.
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
    // A character marked twice gives two syllables, so syllables and characters could not stay in
    // step.
    if (maxMarkCount_ > 1)
        return false;
    // Readings hold letters: no '@' or '$' but those of their marks, which
    // could make a mark with the text beside them.
    const auto marksOnly = [](std::u16string_view reading, std::size_t marks) {
        // Counts '@' '$' pairs; a lone '$', or an '@' that is not followed by '$', fails at once.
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
    // Every character key must be a single unit, and both of its readings must hold no marks at
    // all.
    for (std::size_t i = 0; i < charLengths.size(); ++i) {
        if (charLengths[i] > 1)
            return false;
        if (charLengths[i] == 1 && (i >= tables.OnlyWordPY.size() || i >= tables.OnlyWordPYSD.size() ||
                                    !marksOnly(tables.OnlyWordPY[i], 0) || !marksOnly(tables.OnlyWordPYSD[i], 0)))
            return false;
    }
    const std::span<const std::uint32_t> phraseLengths = phrases_.keys->keyLengths();
    for (std::size_t i = 0; i < phraseLengths.size(); ++i) {
        // Entries of length 0 hold no key.
        if (phraseLengths[i] == 0)
            continue;
        // Each character of a phrase must get exactly one mark, so the phrase's syllables equal
        // its characters.
        for (const char16_t c : tables.MuchWord[i]) {
            if (markCount_[c] != 1)
                return false;
        }
        for (const Table* readings : {&tables.MuchWordPY, &tables.MuchWordPYSD}) {
            if (i >= readings->size())
                continue; // a key without a reading converts nothing
            // A phrase reading must hold exactly as many marks as the key is long; a two-unit
            // phrase needs two pairs.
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
    // Reserves for the worst case: each unit followed by maxMarkCount_ marks.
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
    // Tone::None selects the toneless passes; any other tone selects the toned ones.
    const ReplacementPass& phrases = options.tone == Tone::None ? phrases_.toneless : phrases_.toned;
    const ReplacementPass& chars = options.tone == Tone::None ? charToneless_ : charToned_;
    buffers.marked.reset(phrases.maxLength(source.size(), &chars));
    // The character pass is handed to the phrase pass and applied in the same run; maxLength sizes
    // the buffer for both.
    phrases.applyTo(source, buffers.marked, &chars);
    const std::size_t k = lineLength(options.perLine);
    // PinyinOnly needs only the marked text, and npos means that no cells are carried.
    if (options.layout == Layout::PinyinOnly) {
        layoutPinyinOnly(buffers.marked.view(), options.hanziOnly, k, syllablesBefore, buffers.layout);
        return std::u16string_view::npos;
    }
    markChars(source, buffers.markedChars);
    if (!options.hanziOnly) {
        layoutAboveByInputLines(buffers.marked.view(), buffers.markedChars.view(), buffers.layout);
        return std::u16string_view::npos;
    }
    // For a whole text, lineCells is not filled.
    return layoutAboveInLines(buffers.marked.view(), buffers.markedChars.view(), k, syllablesBefore, buffers.layout,
                              whole ? nullptr : &buffers.lineCells);
}

void Converter::ConvertText(ConversionState& state, Layout layout, Tone tone, int perLine, bool hanziOnly) const
{
    // Marks already in WorkText are removed first, so they cannot be counted with the ones the
    // passes add.
    state.SourceText = removeSyllableMarks(state.WorkText);
    // The case is fixed to FirstUpper here; convertInput applies the requested case afterwards.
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
    // Only unfiltered text can hold a lone CR. The normalised copy then goes into buffers.marked,
    // and piece.text views that buffer until it is reused.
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
    // Only a key starting within longestKey units before the cut can reach past it: with longest 4
    // and cut 10, the starts are 6 to 9. A key ending at t >= cut crosses the cut.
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
    // A cut at 0 would leave an empty first piece.
    from = std::max<std::size_t>(from, 1);
    if (!cutsKeepSyllablesInStep_)
        return {std::nullopt, from};
    // A cut must see the longest phrase that could cross it.
    const std::size_t longest = std::max<std::size_t>(phrases_.keys->longestKey(), 1);
    if (source.size() < longest)
        return {std::nullopt, from};
    // With 100 units and a longest key of 4, cuts stop at 96.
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
            // PinyinOnly never cuts inside a CR LF pair, inside an '@' '$' pair, or before a low
            // surrogate, where a surrogate pair would be split.
            if ((before == u'\r' && after == u'\n') || (before == u'@' && after == u'$') || isLowSurrogate(after))
                continue;
        } else if (options.hanziOnly ? !known(c - 1) : (before != u'\n' || c < 2 || source[c - 2] != u'\r')) {
            continue;
        }
        if (phraseCrosses(source, c))
            continue;
        // A cut in PinyinAbove needs a syllable after it: on the same line without the filter.
        const Ahead ahead = options.layout == Layout::PinyinOnly ? Ahead::Known : lookAhead(c, !options.hanziOnly);
        // With no known character before the end, no cut is found; c tells the caller where the
        // search stopped. A line that ends first lets the search go on.
        if (ahead == Ahead::Unseen)
            return {std::nullopt, c};
        if (ahead == Ahead::Known)
            return {c, c};
    }
    // No cut was found; the search may resume from lastCut + 1 at the earliest.
    return {std::nullopt, std::max(from, lastCut + 1)};
}

std::uint64_t Converter::syllablesIn(std::u16string_view source) const
{
    std::uint64_t count = 0;
    // Each character adds the marks the character pass would give it, and countMarks adds the
    // marks already present.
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

} // namespace convert

namespace convert {

WideString convertInput(const Converter& converter, ConversionState& state, std::u16string_view input,
                        const ConvertOptions& options)
{
    if (input.empty())
        return {};
    // With hanziOnly the input is filtered first; an input that the filter empties gives an empty
    // result.
    state.WorkText = options.hanziOnly ? applyHanziFilter(input) : WideString(input);
    if (state.WorkText.empty())
        return {};
    converter.ConvertText(state, options.layout, options.tone, options.perLine, options.hanziOnly);
    return applyLetterCase(std::move(state.WorkText), options.letterCase);
}

} // namespace convert
