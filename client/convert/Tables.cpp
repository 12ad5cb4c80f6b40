/*
 * Loads embedded GBK resources as tables whose entries are split at CR LF, fills the six
 * dictionary tables, and collects the distinct syllables of the reading tables. A Table holds its
 * text through a shared pointer, and each entry is a view into that text.
 */
#include "client/convert/Tables.hpp"

#include "client/convert/Log.hpp"
#include "client/convert/Resources.hpp"

#include <algorithm>
#include <future>
#include <string>
#include <unordered_set>

namespace convert {

std::string_view withoutPadding(std::string_view bytes)
{
    // Only trailing NULs are removed, so an empty or all-NUL resource becomes an empty view.
    while (!bytes.empty() && bytes.back() == '\0')
        bytes.remove_suffix(1);
    return bytes;
}

WideString LoadTableText(std::string_view name)
{
    const auto bytes = findResource(name);
    if (!bytes)
        throw TableError("dictionary table " + std::string(name) + ": no such resource");
    auto text = decodeGbkStrict(withoutPadding(*bytes));
    if (!text)
        throw TableError("dictionary table " + std::string(name) + ": not GBK text");
    return std::move(*text);
}

Table::Table(WideString text)
    : text_(std::make_shared<const WideString>(std::move(text)))
{
    const std::u16string_view all = *text_;
    entries_.reserve(all.size() / 4);
    std::size_t start = 0;
    // Only a CR followed directly by LF ends an entry; a lone CR stays inside one. For example,
    // u"a\r\nb\rc" gives "a" and "b\rc". The text after the last CR LF is always pushed, so an
    // empty text gives one empty entry.
    for (std::size_t i = 0; (i = all.find(u'\r', i)) != std::u16string_view::npos; ++i) {
        if (i + 1 < all.size() && all[i + 1] == u'\n') {
            entries_.push_back(all.substr(start, i - start));
            start = i + 2;
            ++i;
        }
    }
    entries_.push_back(all.substr(start));
}

Table::Table(std::initializer_list<std::u16string_view> entries)
{
    // The entries are concatenated before any view is taken, so the shared text no longer changes
    // once views point into it.
    WideString text;
    for (const auto entry : entries)
        text.append(entry);
    text_ = std::make_shared<const WideString>(std::move(text));
    std::size_t start = 0;
    for (const auto entry : entries) {
        entries_.push_back(std::u16string_view(*text_).substr(start, entry.size()));
        start += entry.size();
    }
}

Table splitTableText(WideString text)
{
    return Table(std::move(text));
}

Table LoadTable(std::string_view name)
{
    return splitTableText(LoadTableText(name));
}

DictionaryTables DictionaryTables::loadEmbedded()
{
    DictionaryTables tables;
    const auto load = [](std::string_view name, Table& table) {
        // Only TableError is caught, so a missing or non-GBK table is logged and left as it was,
        // and the other tables still load.
        try {
            table = LoadTable(name);
        } catch (const TableError& error) {
            logWarning(error.what());
        }
    };
    // The phrase tables, the larger half, load on a second core.
    auto phrases = std::async(std::launch::async, [&] {
        load("MuchWord", tables.MuchWord);
        load("MuchWordPY", tables.MuchWordPY);
        load("MuchWordPYSD", tables.MuchWordPYSD);
    });
    load("DistinctWord", tables.DistinctWord);
    load("OnlyWordPY", tables.OnlyWordPY);
    load("OnlyWordPYSD", tables.OnlyWordPYSD);
    // get() waits for the phrase thread before tables is read or returned, and rethrows anything
    // that thread threw.
    phrases.get();
    // An empty table gives -1.
    tables.lastDistinctWord = static_cast<std::int32_t>(tables.DistinctWord.size()) - 1;
    tables.lastMuchWord = static_cast<std::int32_t>(tables.MuchWord.size()) - 1;
    return tables;
}

std::vector<std::u16string_view> DictionaryTables::syllables() const
{
    std::unordered_set<std::u16string_view> seen;
    std::vector<std::u16string_view> found;
    for (const Table* table : {&OnlyWordPY, &OnlyWordPYSD, &MuchWordPY, &MuchWordPYSD}) {
        for (const std::u16string_view reading : *table) {
            for (std::size_t from = 0; from < reading.size();) {
                // std::min turns npos into the reading's end. Moving past it then ends the loop,
                // and empty pieces between adjacent marks are skipped, with the first appearance
                // kept in table order.
                const std::size_t mark = std::min(reading.find(kSyllableMark, from), reading.size());
                const std::u16string_view syllable = reading.substr(from, mark - from);
                if (!syllable.empty() && seen.insert(syllable).second)
                    found.push_back(syllable);
                from = mark + kSyllableMark.size();
            }
        }
    }
    return found;
}

} // namespace convert
