/*
 * Replaces keys found in a text with their replacements. KeyIndex is a trie of the keys. Root
 * nodes are found directly by first character, and every other edge sits in an open-addressed hash
 * table keyed by parent node and character. A bit set of first-character pairs rejects most places
 * early, and each node records the lowest key index ending there. ReplacementPass stores every
 * replacement followed by the suffix in one array with start offsets. When keys are single
 * characters, it can also build a 64K direct table. Both types save and reload their fields
 * through a converter image in one fixed order.
 */
#include "client/convert/ReplacementPass.hpp"

#include <algorithm>
#include <bit>

namespace convert {
namespace {

// Fibonacci hashing with the usual 64-bit multiplier: the low 20 bits are dropped and the rest is
// masked to the table size. The mask works only because the table size is a power of two.
std::size_t slotOf(std::uint64_t edgeKey, std::size_t mask)
{
    return static_cast<std::size_t>((edgeKey * 0x9E3779B97F4A7C15ull) >> 20) & mask;
}

std::uint64_t edgeKeyOf(std::uint32_t node, char16_t c)
{
    // Packs the parent node above the 16-bit character. The +1 keeps every key non-zero, so an
    // empty slot (0) never matches. For example, node 2 with character 0x41 gives 0x20041 + 1 =
    // 0x20042.
    return ((static_cast<std::uint64_t>(node) << 16) | c) + 1;
}

// One key found in the text: its table index, and the start and length of its span in characters.
struct Match {
    std::uint32_t key;
    std::uint32_t pos;
    std::uint32_t length;
};

} // namespace

KeyIndex::KeyIndex(const Table& keys, std::int32_t lastIndex)
{
    // Indexes keys[0..lastIndex], bounded by keys.size(). A negative lastIndex indexes no keys.
    const std::size_t count =
        std::min<std::size_t>(lastIndex < 0 ? 0 : static_cast<std::size_t>(lastIndex) + 1, keys.size());
    std::size_t edgesNeeded = 0;
    for (std::size_t i = 0; i < count; ++i)
        edgesNeeded += keys[i].empty() ? 0 : keys[i].size() - 1;
    // Each key needs at most one root node plus one edge per further character. Every node number
    // must therefore fit in the kTargetBits low bits of an edge word.
    if (count + edgesNeeded >= (std::size_t{1} << kTargetBits))
        throw TableError("dictionary table too large to index");
    std::vector<std::uint64_t> pairBits((std::size_t{1} << kPairBitsLog2) / 64, 0);
    std::vector<std::uint32_t> rootChild(0x10000, kNone);
    // Sized a third larger than the edges and rounded up to a power of two. For example, 300 edges
    // give 401, rounded up to 512. The table is never full, so every probe in childIn reaches an
    // empty slot.
    std::vector<std::uint64_t> edges(std::bit_ceil(std::max<std::size_t>(16, edgesNeeded * 4 / 3 + 1)), 0);
    std::vector<std::uint32_t> nodeKey;
    nodeKey.reserve(count + edgesNeeded);
    std::vector<std::uint32_t> keyLengths(count, 0);

    // Linear probing to the first empty slot. The stored word holds the edge key above the new
    // node's number, and the new node starts with no key.
    const auto addChild = [&](std::uint32_t node, char16_t c) {
        const std::uint64_t edgeKey = edgeKeyOf(node, c);
        const std::size_t mask = edges.size() - 1;
        std::size_t slot = slotOf(edgeKey, mask);
        while (edges[slot] != 0)
            slot = (slot + 1) & mask;
        const auto target = static_cast<std::uint32_t>(nodeKey.size());
        nodeKey.push_back(kNone);
        edges[slot] = edgeKey << kTargetBits | target;
        ++edgeCount_;
        return target;
    };
    for (std::size_t i = 0; i < count; ++i) {
        const std::u16string_view key = keys[i];
        if (key.empty())
            continue;
        std::uint32_t node = rootChild[key[0]];
        if (node == kNone) {
            node = static_cast<std::uint32_t>(nodeKey.size());
            nodeKey.push_back(kNone);
            rootChild[key[0]] = node;
        }
        if (key.size() >= 2) {
            // Records that some key begins with these two characters, for mayBegin.
            const std::uint32_t bit = pairBit(key[0], key[1]);
            pairBits[bit >> 6] |= std::uint64_t{1} << (bit & 63);
        }
        for (std::size_t j = 1; j < key.size(); ++j) {
            const std::uint32_t next = childIn(edges, node, key[j]);
            node = next != kNone ? next : addChild(node, key[j]);
        }
        // When two keys are equal, the node keeps the first index, so the earlier table entry
        // wins.
        if (nodeKey[node] == kNone)
            nodeKey[node] = static_cast<std::uint32_t>(i);
        keyLengths[i] = static_cast<std::uint32_t>(key.size());
        longestKey_ = std::max(longestKey_, key.size());
        hasSingleCharacterKey_ = hasSingleCharacterKey_ || key.size() == 1;
    }
    pairBits_ = FrozenArray(std::move(pairBits));
    rootChild_ = FrozenArray(std::move(rootChild));
    nodeKey_ = FrozenArray(std::move(nodeKey));
    edges_ = FrozenArray(std::move(edges));
    keyLengths_ = FrozenArray(std::move(keyLengths));
}

// Reads the fields in exactly the order save writes them. Any change to one of the two must be
// made to the other.
KeyIndex::KeyIndex(ImageReader& image)
    : pairBits_(FrozenArray<std::uint64_t>::borrowing(image.array<std::uint64_t>()))
    , rootChild_(FrozenArray<std::uint32_t>::borrowing(image.array<std::uint32_t>()))
    , nodeKey_(FrozenArray<std::uint32_t>::borrowing(image.array<std::uint32_t>()))
    , edges_(FrozenArray<std::uint64_t>::borrowing(image.array<std::uint64_t>()))
    , edgeCount_(image.value())
    , keyLengths_(FrozenArray<std::uint32_t>::borrowing(image.array<std::uint32_t>()))
    , longestKey_(image.value())
    , hasSingleCharacterKey_(image.value() != 0)
{
    // Checks the shapes that lookups depend on: the fixed sizes of the pair bits and the root
    // table, and a power-of-two edge table for masking.
    if (pairBits_.size() != (std::size_t{1} << kPairBitsLog2) / 64 || rootChild_.size() != 0x10000 ||
        edges_.size() < 16 || !std::has_single_bit(edges_.size()))
        throw ImageError("converter image: a key index of the wrong shape");
}

void KeyIndex::save(ImageWriter& image) const
{
    image.array(pairBits_.span());
    image.array(rootChild_.span());
    image.array(nodeKey_.span());
    image.array(edges_.span());
    image.value(edgeCount_);
    image.array(keyLengths_.span());
    image.value(longestKey_);
    image.value(hasSingleCharacterKey_ ? 1 : 0);
}

// Probes from the hashed slot until the stored edge key matches, or until an empty slot (0) ends
// the chain with kNone.
std::uint32_t KeyIndex::childIn(std::span<const std::uint64_t> edges, std::uint32_t node, char16_t c)
{
    const std::uint64_t edgeKey = edgeKeyOf(node, c);
    const std::size_t mask = edges.size() - 1;
    for (std::size_t slot = slotOf(edgeKey, mask);; slot = (slot + 1) & mask) {
        const std::uint64_t edge = edges[slot];
        if (edge >> kTargetBits == edgeKey)
            return static_cast<std::uint32_t>(edge & ((std::uint64_t{1} << kTargetBits) - 1));
        if (edge == 0)
            return kNone;
    }
}

ReplacementPass::ReplacementPass(std::shared_ptr<const KeyIndex> keys, const Table& replacements,
                                 std::u16string_view suffix)
    : keys_(std::move(keys))
{
    const std::span<const std::uint32_t> lengths = keys_->keyLengths();
    // Only keys that have both an index entry and a replacement get text laid out.
    replacementCount_ = static_cast<std::uint32_t>(std::min(lengths.size(), replacements.size()));
    std::size_t total = 0;
    for (std::uint32_t i = 0; i < replacementCount_; ++i)
        total += replacements[i].size() + suffix.size();
    std::vector<char16_t> text;
    std::vector<std::uint32_t> starts;
    text.reserve(total + TextBuilder::kShortCopy);
    starts.reserve(replacementCount_ + 1);
    for (std::uint32_t i = 0; i < replacementCount_; ++i) {
        starts.push_back(static_cast<std::uint32_t>(text.size()));
        text.insert(text.end(), replacements[i].begin(), replacements[i].end());
        text.insert(text.end(), suffix.begin(), suffix.end());
        if (lengths[i] > 0) {
            const std::size_t size = replacements[i].size() + suffix.size();
            // The largest number of output characters per key character, rounded up. For example,
            // a 2-character key whose replacement plus suffix is 6 characters gives (6 + 2 − 1) /
            // 2 = 3.
            maxGrowth_ = std::max<std::size_t>(maxGrowth_, (size + lengths[i] - 1) / lengths[i]);
        }
    }
    // The closing offset makes each entry's length start[i + 1] − start[i].
    starts.push_back(static_cast<std::uint32_t>(text.size()));
    text.insert(text.end(), TextBuilder::kShortCopy, u'\0'); // lets appendShort copy from any start
    // The direct table needs single-character keys, and offsets that fit in the 24 bits above the
    // 8-bit length.
    const bool charsOnly = keys_->singleCharacterKeys() && text.size() < (1u << 24);
    replacementText_ = FrozenArray(std::move(text));
    replacementStart_ = FrozenArray(std::move(starts));
    if (!charsOnly)
        return;
    std::vector<std::uint32_t> charEntry(0x10000, kNoEntry);
    for (std::uint32_t c = 0; c < 0x10000; ++c) {
        const std::uint32_t node = keys_->root(static_cast<char16_t>(c));
        if (node == KeyIndex::kNone || !replaces(keys_->keyAt(node)))
            continue;
        const std::uint32_t key = keys_->keyAt(node);
        const std::uint32_t length = replacementStart_[key + 1] - replacementStart_[key];
        if (length > 8)
            return; // long replacements take the general path
        // Packs the start above the length: start 300 with length 3 gives (300 << 8) | 3 = 76803.
        // An early return above leaves charEntry_ empty.
        charEntry[c] = replacementStart_[key] << 8 | length;
    }
    charEntry_ = FrozenArray(std::move(charEntry));
}

ReplacementPass::ReplacementPass(std::shared_ptr<const KeyIndex> keys, ImageReader& image)
    : keys_(std::move(keys))
    , charEntry_(FrozenArray<std::uint32_t>::borrowing(image.array<std::uint32_t>()))
    , replacementText_(FrozenArray<char16_t>::borrowing(image.array<char16_t>()))
    , replacementStart_(FrozenArray<std::uint32_t>::borrowing(image.array<std::uint32_t>()))
    , replacementCount_(static_cast<std::uint32_t>(image.value()))
    , maxGrowth_(image.value())
{
    // Rejects an image whose offsets run past the text plus the kShortCopy padding, or whose
    // direct table is neither absent nor full size.
    if (replacementStart_.size() != std::size_t{replacementCount_} + 1 ||
        replacementStart_[replacementCount_] + TextBuilder::kShortCopy > replacementText_.size() ||
        (!charEntry_.empty() && charEntry_.size() != 0x10000))
        throw ImageError("converter image: a replacement pass of the wrong shape");
}

void ReplacementPass::save(ImageWriter& image) const
{
    image.array(charEntry_.span());
    image.array(replacementText_.span());
    image.array(replacementStart_.span());
    image.value(replacementCount_);
    image.value(maxGrowth_);
}

ReplacementPass::ReplacementPass(const Table& keys, const Table& replacements, std::int32_t lastIndex,
                                 std::u16string_view suffix)
    : ReplacementPass(std::make_shared<const KeyIndex>(keys, lastIndex), replacements, suffix)
{
}

WideString ReplacementPass::apply(std::u16string_view text) const
{
    // Reserves maxLength(text.size()) characters up front for the result.
    TextBuilder out(maxLength(text.size()));
    applyTo(text, out);
    return WideString(out.view());
}

// Text between replacements is copied, or passed through then when it is given, so a second pass
// sees only the unreplaced stretches. There are three paths: the direct table, a root lookup per
// character, and otherwise clusters of overlapping matches.
void ReplacementPass::applyTo(std::u16string_view text, TextBuilder& out, const ReplacementPass* then) const
{
    const KeyIndex& index = *keys_;
    const std::size_t n = text.size();
    const auto copyUnmatched = [&](std::size_t from, std::size_t to) {
        if (then)
            then->applyTo(text.substr(from, to - from), out);
        else
            out.append(text.substr(from, to - from));
    };

    // The direct table cannot hand gaps to then, so it is used only without one.
    if (!charEntry_.empty() && !then) {
        for (const char16_t c : text) {
            const std::uint32_t entry = charEntry_[c];
            if (entry == kNoEntry)
                out.push(c);
            else
                out.appendShort(replacementText_.data() + (entry >> 8), entry & 0xFF);
        }
        return;
    }

    if (index.singleCharacterKeys()) {
        // Single-character keys never overlap: each character is looked up alone.
        std::size_t copied = 0;
        for (std::size_t p = 0; p < n; ++p) {
            const std::uint32_t node = index.root(text[p]);
            if (node == KeyIndex::kNone || !replaces(index.keyAt(node)))
                continue;
            copyUnmatched(copied, p);
            appendReplacement(index.keyAt(node), out);
            // copied marks where the unreplaced text resumes.
            copied = p + 1;
        }
        copyUnmatched(copied, n);
        return;
    }

    // cluster gathers matches that chain together by overlap. clusterEnd is the furthest end among
    // them.
    std::vector<Match> cluster;
    std::vector<Match> accepted;
    std::vector<bool> taken;
    std::size_t clusterEnd = 0;
    std::size_t copied = 0;

    const auto flush = [&] {
        if (cluster.size() == 1) {
            accepted.assign(cluster.begin(), cluster.end());
        } else {
            // Settle the cluster as the literal passes would: lower key index
            // first, and within one key from left to right.
            const std::size_t start = cluster.front().pos;
            std::sort(cluster.begin(), cluster.end(),
                      [](const Match& a, const Match& b) { return a.key != b.key ? a.key < b.key : a.pos < b.pos; });
            // taken marks the characters already claimed, and a match touching any of them is
            // dropped. For example, over "abc" with key 0 "ab" and key 1 "bc", "ab" wins and "c"
            // is copied.
            taken.assign(clusterEnd - start, false);
            accepted.clear();
            for (const Match& m : cluster) {
                const auto first = taken.begin() + (m.pos - start);
                if (std::find(first, first + m.length, true) != first + m.length)
                    continue;
                std::fill(first, first + m.length, true);
                accepted.push_back(m);
            }
            // Put back in text order so the output runs left to right.
            std::sort(accepted.begin(), accepted.end(), [](const Match& a, const Match& b) { return a.pos < b.pos; });
        }
        for (const Match& m : accepted) {
            copyUnmatched(copied, m.pos);
            appendReplacement(m.key, out);
            copied = m.pos + m.length;
        }
        cluster.clear();
    };

    // Most places begin no key. Without single-character keys, the small bit
    // set of pairs rules them out before the larger trie is touched.
    const bool pairsDecide = !index.hasSingleCharacterKey();
    for (std::size_t p = 0; p < n; ++p) {
        // Every key here has at least two characters, so the last position cannot begin one.
        if (pairsDecide && (p + 1 == n || !index.mayBegin(text[p], text[p + 1])))
            continue;
        std::uint32_t node = index.root(text[p]);
        if (node == KeyIndex::kNone)
            continue;
        // A match starting at or after clusterEnd overlaps nothing gathered so far, so the cluster
        // is settled first.
        if (!cluster.empty() && p >= clusterEnd)
            flush();
        // Walks the trie along the text from p and records every key ending on the way, so each
        // prefix that is a key becomes a candidate.
        for (std::size_t q = p;;) {
            const std::uint32_t key = index.keyAt(node);
            if (replaces(key)) {
                const auto length = static_cast<std::uint32_t>(q - p + 1);
                cluster.push_back({key, static_cast<std::uint32_t>(p), length});
                clusterEnd = std::max(clusterEnd, p + length);
            }
            // Stops at the end of the text or, on the first step, when no key begins with that
            // pair.
            if (++q == n || (q == p + 1 && !index.mayBegin(text[p], text[q])))
                break;
            node = index.child(node, text[q]);
            if (node == KeyIndex::kNone)
                break;
        }
    }
    if (!cluster.empty())
        flush();
    // Copies whatever follows the last replacement.
    copyUnmatched(copied, n);
}

} // namespace convert
