#pragma once
// The conversion of a text into pinyin: the replacement passes over the
// dictionary tables, the output layouts and the letter cases.

#include "HanziFilter.hpp"
#include "ReplacementPass.hpp"
#include "Tables.hpp"

#include <array>
#include <optional>
#include <cstdint>

namespace convert {

/// The syllable mark that follows every converted character in the marked text.
inline constexpr std::u16string_view kSyllableMark = u"@$";

enum class Tone { Marks, None };                     // "拼音带声调", "拼音无声调"
enum class Layout { PinyinOnly, PinyinAbove };       // "只显示拼音", "上拼音下汉字"
enum class LetterCase { FirstUpper, Upper, Lower };  // "首字母大写", "全部大写", "全部小写"

/// The texts that a conversion works on and leaves behind.
struct ConversionState {
    WideString WorkText;    // the text being converted; the finished layout at the end
    WideString SourceText;  // the input with every "@$" removed
};

class Converter {
public:
    /// Indexes the tables; the passes then cover key indexes 0 to the last
    /// indexes the tables carry. A key whose reading table is too short (a table
    /// that failed to load) converts nothing.
    explicit Converter(const DictionaryTables& tables);
    /// A second converter over the same tables, sharing their indexes, with
    /// working buffers of its own: two converters can run side by side.
    Converter(const Converter& other);
    Converter& operator=(const Converter&) = delete;

    /// Phrases replaced by their readings, e.g. u"爱国人" -> u"Ai@$Guo@$人".
    WideString PhrasePassToneless(std::u16string_view text) const;
    WideString PhrasePassToned(std::u16string_view text) const;
    /// Characters replaced by their reading and "@$", e.g. u"人" -> u"Rén@$".
    WideString CharPassToneless(std::u16string_view text) const;
    WideString CharPassToned(std::u16string_view text) const;
    /// Every table character followed by "@$": u"我，爱" -> u"我@$，爱@$".
    WideString MarkCharsPass(std::u16string_view text) const;

    /// Converts state.WorkText (already filtered when hanziOnly is set) into the
    /// finished layout: strips typed "@$", runs the phrase and character passes
    /// for the tone, lays the syllables out (perLine per line, used only when
    /// hanziOnly is set; values below 1 count as 1) and normalises line breaks to
    /// CR LF. The letter case is applied afterwards by applyLetterCase.
    /// A converter keeps its working buffers from one conversion to the next,
    /// so it runs one conversion at a time.
    void ConvertText(ConversionState& state, Layout layout, Tone tone, int perLine,
                     bool hanziOnly) const;

    /// Where a text that the Hanzi-only filter has passed may be cut so that
    /// the outputs of its two parts, converted on their own, join into the
    /// output of the whole: right after a character the tables know that ends
    /// a line of perLine syllables, with no phrase across the cut and some
    /// known character after it, as near the middle as such a place is.
    /// The parts join with CR LF between them in PinyinAbove and directly in
    /// PinyinOnly (see joinParts). nullopt when there is no such place.
    std::optional<std::size_t> splitPoint(std::u16string_view filtered, int perLine) const;

private:
    void markChars(std::u16string_view text, TextBuilder& out) const;
    bool phraseCrosses(std::u16string_view text, std::size_t cut) const;

    std::shared_ptr<const KeyIndex> phraseKeys_;
    std::shared_ptr<const KeyIndex> charKeys_;
    ReplacementPass phraseToneless_;
    ReplacementPass phraseToned_;
    ReplacementPass charToneless_;
    ReplacementPass charToned_;
    std::vector<std::uint8_t> markCount_;  // per character: how often DistinctWord lists it
    std::size_t maxMarkCount_ = 0;
    // Working buffers of ConvertText: the marked text, the marked characters
    // and the layout, kept for the next conversion.
    mutable TextBuilder marked_;
    mutable TextBuilder markedChars_;
    mutable TextBuilder layout_;
};

/// What stands between the outputs of the two parts of a text cut at
/// Converter::splitPoint.
std::u16string_view joinParts(Layout layout);

/// u"ab@$c" -> u"abc".
WideString removeSyllableMarks(std::u16string_view text);

/// The layouts over a marked text (syllables each ended by "@$") and, for
/// PinyinAbove, the characters marked in the same way.
WideString layoutPinyinOnly(std::u16string_view marked, bool hanziOnly, int perLine);
WideString layoutPinyinAbove(std::u16string_view marked, std::u16string_view markedChars,
                             bool hanziOnly, int perLine);
/// The same layouts written into out, which they reset first.
void layoutPinyinOnly(std::u16string_view marked, bool hanziOnly, int perLine, TextBuilder& out);
void layoutPinyinAbove(std::u16string_view marked, std::u16string_view markedChars, bool hanziOnly,
                       int perLine, TextBuilder& out);

/// Every CR LF becomes CR, then every CR becomes CR LF; a lone LF stays.
WideString normaliseLineBreaks(WideString text);

/// The output pane's letter case: FirstUpper leaves the text as the tables spell
/// it, Upper and Lower change every letter: u"lǜ ài" -> u"LǛ ÀI".
WideString applyLetterCase(WideString text, LetterCase letterCase);

}  // namespace convert

namespace convert {

/// The options of one conversion, as the main window's lists offer them.
struct ConvertOptions {
    Tone tone = Tone::Marks;
    Layout layout = Layout::PinyinOnly;
    int perLine = 18;
    LetterCase letterCase = LetterCase::FirstUpper;
    bool hanziOnly = true;
};

/// The output pane's text for an input text: the Hanzi-only filter when
/// options.hanziOnly is set, ConvertText, then the letter case. An input that is
/// empty, or that the filter empties, gives an empty text and converts nothing.
/// The laid-out text moves from state.WorkText into the result, which saves a
/// copy of a whole book; state.SourceText keeps the filtered input.
WideString convertInput(const Converter& converter, ConversionState& state, std::u16string_view input,
                        const ConvertOptions& options);

}  // namespace convert
