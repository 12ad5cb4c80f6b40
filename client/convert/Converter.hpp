#pragma once
// The conversion of a text into pinyin: the replacement passes over the
// dictionary tables, then the output layout (Layouts.hpp); the letter case
// (LetterCase.hpp) comes last.

#include "client/convert/HanziFilter.hpp"
#include "client/convert/Layouts.hpp"
#include "client/convert/LetterCase.hpp"
#include "client/convert/ReplacementPass.hpp"
#include "client/convert/Tables.hpp"

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace convert {

enum class Tone { Marks, None }; // "拼音带声调", "拼音无声调"

/// The working buffers of a conversion: the marked text, the marked characters
/// and the layout. Kept from one conversion to the next, so that a buffer used
/// again costs no page faults; one for each thread that converts.
struct ConversionBuffers {
    ConversionBuffers() = default;
    TextBuilder marked;
    TextBuilder markedChars;
    TextBuilder layout;
    TextBuilder lineCells; // the character cells of a piece's unfinished line
};

/// The texts that a conversion works on and leaves behind.
struct ConversionState {
    WideString WorkText;   // the text being converted; the finished layout at the end
    WideString SourceText; // the input with every "@$" removed
    ConversionBuffers buffers{};
};

/// The options of one conversion, as the main window's lists offer them.
struct ConvertOptions {
    Tone tone = Tone::Marks;
    Layout layout = Layout::PinyinOnly;
    int perLine = 18;
    LetterCase letterCase = LetterCase::FirstUpper;
    bool hanziOnly = true;
};

/// The layout of one piece, before the letter case. Joined in order, with the
/// character cells carried as below, the pieces give the layout of the whole.
struct PieceLayout {
    static constexpr std::size_t kNoLineEnd = std::u16string_view::npos;
    /// The laid-out piece, to be changed in place by the letter case.
    std::span<char16_t> text;
    /// In PinyinAbove with the filter on, a line of syllables may run over
    /// pieces, its character cells following it: where in text the cells
    /// carried from earlier pieces go (kNoLineEnd when no line ends in this
    /// piece, and the cells carried grow by lineCells instead)...
    std::size_t carriedCellsAt = kNoLineEnd;
    /// ...and the cells of the line this piece leaves unfinished, carried on.
    /// The last line's cells, after CR LF, end the text.
    std::span<char16_t> lineCells;
};

class Converter {
public:
    /// Indexes the tables; the passes then cover key indexes 0 to the last
    /// indexes the tables carry. A key whose reading table is too short (a table
    /// that failed to load) converts nothing.
    explicit Converter(const DictionaryTables& tables);
    /// The converter that image() wrote, used where it lies: the bytes must
    /// outlive it, as those of an image linked into the program do. Throws
    /// ImageError when they are not an image that this program wrote.
    static std::unique_ptr<const Converter> fromImage(std::string_view bytes);
    /// The converter's indexes and readings, ready to be used in place.
    std::string image() const;
    Converter(const Converter&) = delete;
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
    /// CR LF. The letter case is applied afterwards by applyLetterCase. The
    /// converter itself is not changed: threads may share it, each with a
    /// state of its own.
    void ConvertText(ConversionState& state, Layout layout, Tone tone, int perLine, bool hanziOnly) const;

    /// A text converted piece by piece: each piece is source text as
    /// ConvertText converts it after its first step (filtered when the filter
    /// is on, typed "@$" removed when it is off), cut where nextCut says.
    struct CutSearch {
        std::optional<std::size_t> cut;
        std::size_t resumeAt = 0; // where to search again once more text has come
    };
    /// The first place at or after `from` (and after the first character)
    /// where `source`, the text seen so far, may be cut: no phrase, surrogate
    /// pair, CR LF or "@$" across it; in PinyinAbove with the filter on, right
    /// after a known character with another one later; in PinyinAbove without
    /// it, at the start of a line that holds a known character. Such a cut
    /// gives pieces whose layouts join into the whole's (see convertPiece).
    /// No cut is found in what the text shows so far, or ever with tables
    /// whose readings do not give one syllable per character.
    CutSearch nextCut(std::u16string_view source, std::size_t from, const ConvertOptions& options) const;
    /// The syllables that a piece of source text gives.
    std::uint64_t syllablesIn(std::u16string_view source) const;
    /// Converts one piece into buffers and lays it out; syllablesBefore is
    /// what syllablesIn gives for the pieces before it. In PinyinAbove
    /// without the filter, the pieces after the first follow the one before
    /// them after CR LF; otherwise they join as they stand.
    PieceLayout convertPiece(std::u16string_view source, const ConvertOptions& options, std::uint64_t syllablesBefore,
                             ConversionBuffers& buffers) const;

private:
    void markChars(std::u16string_view text, TextBuilder& out) const;
    bool phraseCrosses(std::u16string_view text, std::size_t cut) const;
    bool readingsGiveOneSyllablePerCharacter(const DictionaryTables& tables) const;
    std::size_t layoutPiece(std::u16string_view source, const ConvertOptions& options, std::uint64_t syllablesBefore,
                            ConversionBuffers& buffers, bool whole) const;

    struct PhrasePasses {
        std::shared_ptr<const KeyIndex> keys;
        ReplacementPass toneless;
        ReplacementPass toned;
    };
    static PhrasePasses indexPhrases(const DictionaryTables& tables);
    static PhrasePasses loadPhrases(ImageReader& image);
    Converter(const DictionaryTables& tables, std::future<PhrasePasses> phrases);
    explicit Converter(ImageReader& image);

    // The character side is built while the phrase side is indexed on a
    // second thread, which the members' order lets the constructor wait for last.
    std::shared_ptr<const KeyIndex> charKeys_;
    ReplacementPass charToneless_;
    ReplacementPass charToned_;
    PhrasePasses phrases_;
    FrozenArray<std::uint8_t> markCount_; // per character: how often DistinctWord lists it
    std::size_t maxMarkCount_ = 0;
    bool cutsKeepSyllablesInStep_ = false; // marks and syllables agree in every piece
};

/// u"ab@$c" -> u"abc".
WideString removeSyllableMarks(std::u16string_view text);

} // namespace convert

namespace convert {

/// The output pane's text for an input text: the Hanzi-only filter when
/// options.hanziOnly is set, ConvertText, then the letter case. An input that is
/// empty, or that the filter empties, gives an empty text and converts nothing.
/// The laid-out text moves from state.WorkText into the result, which saves a
/// copy of a whole book; state.SourceText keeps the filtered input.
WideString convertInput(const Converter& converter, ConversionState& state, std::u16string_view input,
                        const ConvertOptions& options);

} // namespace convert
