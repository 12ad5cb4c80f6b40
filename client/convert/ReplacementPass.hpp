#pragma once
// One conversion pass: every key of a table, in table order, replaced
// everywhere in the text, each time in the whole text as the previous key left it.
//
// Done literally that is one scan of the text per table entry. This class gives
// the same text in one scan: a key can only match text that no earlier key has
// replaced (replacements hold no character that any key holds), so each place
// of the text goes to the lowest-numbered key that matches there and does not
// overlap a place already taken, left to right among the matches of one key.
// Matches that overlap form small clusters, and each cluster is settled by
// taking its matches in (key index, position) order.

#include "client/convert/FrozenArray.hpp"
#include "client/convert/ImageFormat.hpp"
#include "client/convert/Tables.hpp"
#include "client/convert/TextBuilder.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace convert {

/// The keys of a table as a trie, shared by the passes that replace the same
/// keys (toneless and toned readings). A node remembers the lowest index of the
/// keys that end there, so a key listed twice takes effect once, first.
class KeyIndex {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    /// Indexes keys 0 to lastIndex (at most keys.size()); empty keys are left out.
    KeyIndex(const Table& keys, std::int32_t lastIndex);
    /// The index as save wrote it into an image, used in place.
    explicit KeyIndex(ImageReader& image);
    void save(ImageWriter& image) const;

    std::uint32_t root(char16_t c) const { return rootChild_[c]; }
    /// False when no key begins with the two characters a, b; true when one may.
    bool mayBegin(char16_t a, char16_t b) const
    {
        const std::uint32_t bit = pairBit(a, b);
        return (pairBits_[bit >> 6] >> (bit & 63)) & 1;
    }
    std::uint32_t child(std::uint32_t node, char16_t c) const { return childIn(edges_.span(), node, c); }
    /// The lowest key index ending at node, or kNone.
    std::uint32_t keyAt(std::uint32_t node) const { return nodeKey_[node]; }
    bool singleCharacterKeys() const { return edgeCount_ == 0; }
    /// Whether any key is a single character; phrase tables hold none.
    bool hasSingleCharacterKey() const { return hasSingleCharacterKey_; }
    /// For each indexed key, its length (0 for keys left out).
    std::span<const std::uint32_t> keyLengths() const { return keyLengths_.span(); }
    /// The length of the longest key.
    std::size_t longestKey() const { return longestKey_; }

private:
    static std::uint32_t childIn(std::span<const std::uint64_t> edges, std::uint32_t node, char16_t c);
    static std::uint32_t pairBit(char16_t a, char16_t b)
    {
        return static_cast<std::uint32_t>(((std::uint32_t{a} << 16 | b) * 0x9E3779B1u) >> (32 - kPairBitsLog2));
    }

    // Most characters begin some phrase, but few pairs of them do. A bit per
    // hashed pair (128 KB, which stays in cache) spares the scan most look-ups
    // in the much larger edge table.
    static constexpr int kPairBitsLog2 = 20;
    FrozenArray<std::uint64_t> pairBits_;

    // The first character is looked up in a direct table; deeper transitions in
    // an open-addressing hash table keyed by (node, character). A slot holds the
    // key and the target together, ((node << 16 | char) + 1) << 24 | target, so
    // a look-up touches one cache line; 0 is an empty slot.
    static constexpr int kTargetBits = 24;
    FrozenArray<std::uint32_t> rootChild_; // 0x10000 entries
    FrozenArray<std::uint32_t> nodeKey_;
    FrozenArray<std::uint64_t> edges_;
    std::size_t edgeCount_ = 0;
    FrozenArray<std::uint32_t> keyLengths_;
    std::size_t longestKey_ = 0;
    bool hasSingleCharacterKey_ = false;
};

class ReplacementPass {
public:
    /// Key i of the index is replaced by replacements[i] followed by suffix;
    /// keys without a replacement change nothing.
    /// Precondition: no replacement or suffix holds a character of any key.
    ReplacementPass(std::shared_ptr<const KeyIndex> keys, const Table& replacements, std::u16string_view suffix = {});
    /// The same with an index of its own over keys 0 to lastIndex.
    ReplacementPass(const Table& keys, const Table& replacements, std::int32_t lastIndex,
                    std::u16string_view suffix = {});
    /// The pass as save wrote it into an image, over those keys.
    ReplacementPass(std::shared_ptr<const KeyIndex> keys, ImageReader& image);
    void save(ImageWriter& image) const;

    /// The text after all replacements: with keys {u"爱国", u"国人"} and readings
    /// {u"ài@$Guó@$", u"Guó@$Rén@$"}, apply(u"爱国人") == u"ài@$Guó@$人".
    WideString apply(std::u16string_view text) const;

    /// Appends the replaced text to out, which must have room for
    /// maxLength(text.size()) more characters. With `then`, the text between
    /// this pass's matches goes through that pass too, which gives
    /// then.apply(apply(text)) in one scan as long as `then`'s keys hold no
    /// character of this pass's replacements (pinyin readings hold no Chinese
    /// character).
    void applyTo(std::u16string_view text, TextBuilder& out, const ReplacementPass* then = nullptr) const;

    /// The longest result of a text of `length` characters, through this pass
    /// and then `then`.
    std::size_t maxLength(std::size_t length, const ReplacementPass* then = nullptr) const
    {
        return length * std::max(maxGrowth_, then ? then->maxGrowth_ : 1);
    }

private:
    void appendReplacement(std::uint32_t key, TextBuilder& out) const
    {
        const std::uint32_t start = replacementStart_[key];
        const std::uint32_t length = replacementStart_[key + 1] - start;
        if (length <= TextBuilder::kShortCopy)
            out.appendShort(replacementText_.data() + start, length);
        else
            out.append(std::u16string_view(replacementText_.data() + start, length));
    }
    bool replaces(std::uint32_t key) const { return key < replacementCount_; }

    static constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;

    std::shared_ptr<const KeyIndex> keys_;
    // For single-character keys: per character, its replacement's start << 8 |
    // length, or kNoEntry. Replacements of up to 8 characters are then copied
    // with one fixed-size move.
    FrozenArray<std::uint32_t> charEntry_;
    FrozenArray<char16_t> replacementText_;        // all replacements, each with the suffix; NULs after for appendShort
    FrozenArray<std::uint32_t> replacementStart_; // replacement i spans [start[i], start[i + 1])
    std::uint32_t replacementCount_ = 0;
    std::size_t maxGrowth_ = 1;
};

} // namespace convert
