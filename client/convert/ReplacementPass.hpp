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

#include "Encoding.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace convert {

class ReplacementPass {
public:
    /// Key i (for i = 0 to lastIndex) is replaced by replacements[i] followed by
    /// suffix. Empty keys and keys without a replacement change nothing.
    /// Precondition: no replacement or suffix holds a character of any key.
    ReplacementPass(const std::vector<WideString>& keys, const std::vector<WideString>& replacements,
                    std::int32_t lastIndex, std::u16string_view suffix = {});

    /// The text after all replacements: with keys {u"爱国", u"国人"} and readings
    /// {u"ài@$Guó@$", u"Guó@$Rén@$"}, apply(u"爱国人") == u"ài@$Guó@$人".
    WideString apply(std::u16string_view text) const;

    /// Appends the replaced text to out.
    void applyTo(std::u16string_view text, WideString& out) const;

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    struct Node {
        std::uint32_t key = kNone;  // lowest key index that ends here
    };

    std::uint32_t child(std::uint32_t node, char16_t c) const;
    std::uint32_t addChild(std::uint32_t node, char16_t c);
    void appendReplacement(std::uint32_t key, WideString& out) const;

    // A trie of the keys. The first character is looked up in a direct table;
    // deeper transitions in an open-addressing hash table keyed by (node, char).
    std::vector<std::uint32_t> rootChild_;  // 0x10000 entries
    std::vector<Node> nodes_;
    std::vector<std::uint64_t> edgeKeys_;   // (node << 16 | char) + 1, 0 = empty slot
    std::vector<std::uint32_t> edgeTargets_;
    std::size_t edgeCount_ = 0;
    std::size_t maxKeyLength_ = 0;

    std::vector<WideString> replacements_;  // with the suffix appended
};

}  // namespace convert
