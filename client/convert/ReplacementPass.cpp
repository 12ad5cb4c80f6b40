#include "ReplacementPass.hpp"

#include <algorithm>
#include <bit>

namespace convert {
namespace {

std::size_t slotOf(std::uint64_t edgeKey, std::size_t mask)
{
    return static_cast<std::size_t>((edgeKey * 0x9E3779B97F4A7C15ull) >> 20) & mask;
}

std::uint64_t edgeKeyOf(std::uint32_t node, char16_t c)
{
    return ((static_cast<std::uint64_t>(node) << 16) | c) + 1;
}

struct Match {
    std::uint32_t key;
    std::uint32_t pos;
    std::uint32_t length;
};

}  // namespace

ReplacementPass::ReplacementPass(const std::vector<WideString>& keys,
                                 const std::vector<WideString>& replacements, std::int32_t lastIndex,
                                 std::u16string_view suffix)
    : rootChild_(0x10000, kNone)
{
    const std::size_t count = std::min<std::size_t>(
        {lastIndex < 0 ? 0 : static_cast<std::size_t>(lastIndex) + 1, keys.size(), replacements.size()});
    std::size_t edgesNeeded = 0;
    for (std::size_t i = 0; i < count; ++i)
        edgesNeeded += keys[i].empty() ? 0 : keys[i].size() - 1;
    const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(16, edgesNeeded * 2));
    edgeKeys_.assign(capacity, 0);
    edgeTargets_.assign(capacity, kNone);

    replacements_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        replacements_.push_back(replacements[i]);
        replacements_.back().append(suffix);
        const WideString& key = keys[i];
        if (key.empty())
            continue;
        std::uint32_t node = rootChild_[key[0]];
        if (node == kNone) {
            node = static_cast<std::uint32_t>(nodes_.size());
            nodes_.emplace_back();
            rootChild_[key[0]] = node;
        }
        for (std::size_t j = 1; j < key.size(); ++j) {
            const std::uint32_t next = child(node, key[j]);
            node = next != kNone ? next : addChild(node, key[j]);
        }
        if (nodes_[node].key == kNone)
            nodes_[node].key = static_cast<std::uint32_t>(i);
        maxKeyLength_ = std::max(maxKeyLength_, key.size());
    }
}

std::uint32_t ReplacementPass::child(std::uint32_t node, char16_t c) const
{
    const std::uint64_t edgeKey = edgeKeyOf(node, c);
    const std::size_t mask = edgeKeys_.size() - 1;
    for (std::size_t slot = slotOf(edgeKey, mask);; slot = (slot + 1) & mask) {
        if (edgeKeys_[slot] == edgeKey)
            return edgeTargets_[slot];
        if (edgeKeys_[slot] == 0)
            return kNone;
    }
}

std::uint32_t ReplacementPass::addChild(std::uint32_t node, char16_t c)
{
    const std::uint64_t edgeKey = edgeKeyOf(node, c);
    const std::size_t mask = edgeKeys_.size() - 1;
    std::size_t slot = slotOf(edgeKey, mask);
    while (edgeKeys_[slot] != 0)
        slot = (slot + 1) & mask;
    const auto target = static_cast<std::uint32_t>(nodes_.size());
    nodes_.emplace_back();
    edgeKeys_[slot] = edgeKey;
    edgeTargets_[slot] = target;
    ++edgeCount_;
    return target;
}

void ReplacementPass::appendReplacement(std::uint32_t key, WideString& out) const
{
    out.append(replacements_[key]);
}

WideString ReplacementPass::apply(std::u16string_view text) const
{
    WideString out;
    applyTo(text, out);
    return out;
}

void ReplacementPass::applyTo(std::u16string_view text, WideString& out) const
{
    const std::size_t n = text.size();
    out.reserve(out.size() + n + n / 2);

    if (maxKeyLength_ <= 1) {
        // Single-character keys never overlap: each character is looked up alone.
        std::size_t copied = 0;
        for (std::size_t p = 0; p < n; ++p) {
            const std::uint32_t node = rootChild_[text[p]];
            if (node == kNone || nodes_[node].key == kNone)
                continue;
            out.append(text.substr(copied, p - copied));
            appendReplacement(nodes_[node].key, out);
            copied = p + 1;
        }
        out.append(text.substr(copied));
        return;
    }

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
            std::sort(cluster.begin(), cluster.end(), [](const Match& a, const Match& b) {
                return a.key != b.key ? a.key < b.key : a.pos < b.pos;
            });
            taken.assign(clusterEnd - start, false);
            accepted.clear();
            for (const Match& m : cluster) {
                const auto first = taken.begin() + (m.pos - start);
                if (std::find(first, first + m.length, true) != first + m.length)
                    continue;
                std::fill(first, first + m.length, true);
                accepted.push_back(m);
            }
            std::sort(accepted.begin(), accepted.end(),
                      [](const Match& a, const Match& b) { return a.pos < b.pos; });
        }
        for (const Match& m : accepted) {
            out.append(text.substr(copied, m.pos - copied));
            appendReplacement(m.key, out);
            copied = m.pos + m.length;
        }
        cluster.clear();
    };

    for (std::size_t p = 0; p < n; ++p) {
        std::uint32_t node = rootChild_[text[p]];
        if (node == kNone)
            continue;
        if (!cluster.empty() && p >= clusterEnd)
            flush();
        for (std::size_t q = p;;) {
            if (nodes_[node].key != kNone) {
                const auto length = static_cast<std::uint32_t>(q - p + 1);
                cluster.push_back({nodes_[node].key, static_cast<std::uint32_t>(p), length});
                clusterEnd = std::max(clusterEnd, p + length);
            }
            if (++q == n || edgeCount_ == 0)
                break;
            node = child(node, text[q]);
            if (node == kNone)
                break;
        }
    }
    if (!cluster.empty())
        flush();
    out.append(text.substr(copied));
}

}  // namespace convert
