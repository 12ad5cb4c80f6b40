#pragma once
// Tiny dictionary tables in memory, the delivered ones, and the literal
// sequence of replacements that the fast passes must reproduce.

#include "client/convert/Converter.hpp"

#include <string>

namespace convert::testing {

/// A few characters and phrases with the readings of the delivered tables;
/// 爱国 stands before 国人, so 爱国人 reads ài Guó Rén.
inline DictionaryTables smallTables()
{
    DictionaryTables t;
    t.DistinctWord = {u"吖", u"爱", u"的", u"女", u"国", u"人", u"行", u"银", u"我", u"好",
                      u"中", u"文", u"你", u"阿", u"爸", u"祖", u"辈", u"绿", u"咗"};
    t.OnlyWordPY = {u"A",     u"Ai",  u"De", u"Nü", u"Guo", u"Ren", u"Hang", u"Yin", u"Wo", u"Hao",
                    u"Zhong", u"Wen", u"Ni", u"A",  u"Ba",  u"Zu",  u"Bei",  u"Lü",  u"Zuo"};
    t.OnlyWordPYSD = {u"ā",     u"ài",  u"De", u"Nǚ", u"Guó", u"Rén", u"Háng", u"Yín", u"Wǒ", u"Hǎo",
                      u"Zhōng", u"Wén", u"Nǐ", u"ā",  u"Bà",  u"Zǔ",  u"Bèi",  u"Lǜ",  u"Zuo"};
    t.MuchWord = {u"阿爸", u"爱国", u"国人", u"行人", u"银行", u"祖祖辈辈"};
    t.MuchWordPY = {u"A@$Ba@$", u"Ai@$Guo@$", u"Guo@$Ren@$", u"Xing@$Ren@$", u"Yin@$Hang@$", u"Zu@$Zu@$Bei@$Bei@$"};
    t.MuchWordPYSD = {u"A@$Bà@$", u"ài@$Guó@$", u"Guó@$Rén@$", u"Xíng@$Rén@$", u"Yín@$Háng@$", u"Zǔ@$Zǔ@$Bèi@$Bèi@$"};
    t.lastDistinctWord = static_cast<std::int32_t>(t.DistinctWord.size()) - 1;
    t.lastMuchWord = static_cast<std::int32_t>(t.MuchWord.size()) - 1;
    return t;
}

/// The delivered tables, loaded once for every test that reads them.
inline const DictionaryTables& deliveredTables()
{
    static const DictionaryTables tables = DictionaryTables::loadEmbedded();
    return tables;
}

/// One replacement step: every occurrence of key, left to right, not overlapping.
inline WideString replaceAll(const WideString& text, std::u16string_view key, const WideString& replacement)
{
    if (key.empty() || text.empty())
        return text;
    WideString out;
    std::size_t pos = 0;
    for (std::size_t hit; (hit = text.find(key, pos)) != WideString::npos; pos = hit + key.size()) {
        out.append(text, pos, hit - pos);
        out.append(replacement);
    }
    out.append(text, pos);
    return out;
}

/// A pass done literally: one replacement step per table entry, in table order.
inline WideString literalPass(WideString text, const Table& keys, const Table& readings, std::int32_t last,
                              const WideString& suffix)
{
    for (std::int32_t i = 0; i <= last; ++i)
        text = replaceAll(text, keys[i], WideString(readings[i]) + suffix);
    return text;
}

} // namespace convert::testing
