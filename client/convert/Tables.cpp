#include "Tables.hpp"

#include "Log.hpp"
#include "Resources.hpp"

#include <string>

namespace convert {

std::string_view withoutPadding(std::string_view bytes)
{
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

Table splitTableText(std::u16string_view text)
{
    Table entries;
    std::size_t start = 0;
    for (;;) {
        const std::size_t crlf = text.find(u"\r\n", start);
        if (crlf == std::u16string_view::npos) {
            entries.emplace_back(text.substr(start));
            return entries;
        }
        entries.emplace_back(text.substr(start, crlf - start));
        start = crlf + 2;
    }
}

Table LoadTable(std::string_view name)
{
    return splitTableText(LoadTableText(name));
}

DictionaryTables DictionaryTables::loadEmbedded()
{
    DictionaryTables tables;
    const auto load = [](std::string_view name, Table& table) {
        try {
            table = LoadTable(name);
        } catch (const TableError& error) {
            logWarning(error.what());
        }
    };
    load("DistinctWord", tables.DistinctWord);
    load("MuchWord", tables.MuchWord);
    load("MuchWordPY", tables.MuchWordPY);
    load("MuchWordPYSD", tables.MuchWordPYSD);
    load("OnlyWordPY", tables.OnlyWordPY);
    load("OnlyWordPYSD", tables.OnlyWordPYSD);
    tables.lastDistinctWord = static_cast<std::int32_t>(tables.DistinctWord.size()) - 1;
    tables.lastMuchWord = static_cast<std::int32_t>(tables.MuchWord.size()) - 1;
    return tables;
}

}  // namespace convert
