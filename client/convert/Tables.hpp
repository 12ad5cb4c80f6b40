#pragma once
// The six dictionary tables: characters and phrases with their readings,
// without and with tone marks, as GBK text resources of CR LF separated entries.

#include "client/convert/Encoding.hpp"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace convert {

/// The syllable mark that ends every syllable of a reading, and so follows
/// every converted character in the marked text.
inline constexpr std::u16string_view kSyllableMark = u"@$";

/// A zero-based array of the entries of one table. The entries are views into
/// one shared text, so a table of 28,657 phrases costs two allocations, not
/// 28,657; copies share that text.
class Table {
public:
    using const_iterator = std::vector<std::u16string_view>::const_iterator;

    Table() = default;
    /// The entries of text cut at every CR LF (see splitTableText).
    explicit Table(WideString text);
    /// A table of the given entries, e.g. Table{u"吖", u"爱"}.
    Table(std::initializer_list<std::u16string_view> entries);

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::u16string_view operator[](std::size_t i) const { return entries_[i]; }
    std::u16string_view at(std::size_t i) const { return entries_.at(i); }
    std::u16string_view front() const { return entries_.front(); }
    std::u16string_view back() const { return entries_.back(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    void clear() { *this = Table(); }

    friend bool operator==(const Table& a, const Table& b) { return a.entries_ == b.entries_; }

private:
    std::shared_ptr<const WideString> text_;
    std::vector<std::u16string_view> entries_;
};

/// A table resource that is missing or not GBK text.
class TableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The whole resource `name` decoded from GBK, without the zero bytes that pad it
/// to a multiple of four: LoadTableText("DistinctWord") begins with u"吖\r\n".
/// Throws TableError when the resource is missing or not GBK.
WideString LoadTableText(std::string_view name);

/// LoadTableText(name) cut at every CR LF, in resource order:
/// LoadTable("MuchWord")[11] == u"爱国". Throws as LoadTableText.
Table LoadTable(std::string_view name);

/// Cuts a table text at every CR LF: u"a\r\nb" gives {u"a", u"b"}; a text that
/// ends with CR LF gives a last, empty entry; an empty text gives one empty entry.
Table splitTableText(WideString text);

/// Drops the zero bytes at the end of a resource: the padding after the last entry.
std::string_view withoutPadding(std::string_view bytes);

/// The six tables and the last index of each key table. A table that could not be
/// loaded stays empty (its last index is then -1) and the rest still load.
struct DictionaryTables {
    Table DistinctWord;
    Table MuchWord;
    Table MuchWordPY;
    Table MuchWordPYSD;
    Table OnlyWordPY;
    Table OnlyWordPYSD;
    std::int32_t lastDistinctWord = -1;
    std::int32_t lastMuchWord = -1;

    /// Loads the embedded tables (the phrase tables on a second thread), then
    /// sets the two last indexes.
    static DictionaryTables loadEmbedded();

    /// Every syllable the reading tables hold, each once, in the order first
    /// met (the characters' readings before the phrases'); views into the tables.
    std::vector<std::u16string_view> syllables() const;
};

} // namespace convert
