#pragma once
// The six dictionary tables: characters and phrases with their readings,
// without and with tone marks, as GBK text resources of CR LF separated entries.

#include "Encoding.hpp"

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace convert {

using Table = std::vector<WideString>;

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
Table splitTableText(std::u16string_view text);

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

    /// Loads the embedded tables in the program's order: DistinctWord, MuchWord,
    /// MuchWordPY, MuchWordPYSD, OnlyWordPY, OnlyWordPYSD, then the two last indexes.
    static DictionaryTables loadEmbedded();
};

}  // namespace convert
