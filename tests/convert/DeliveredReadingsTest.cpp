// Readings a teacher checks first, converted with the delivered tables through
// the real Converter: the neutral tones of the most common words, of
// directional complements, locatives and repeated verbs, the particles 地, 着
// and 得, 不 in A-not-A questions and potential complements, the tone sandhi
// of 一 and 不, and characters whose reading the word around them decides.

#include "client/convert/Converter.hpp"
#include "client/convert/Encoding.hpp"
#include "client/convert/Tables.hpp"

#include <gtest/gtest.h>

namespace convert {
namespace {

struct ReadingCase {
    std::u16string_view input;
    std::u16string_view syllables; // blank-separated, as the output pane shows them
};

// Pinyin only, toned, filter on: every syllable is followed by a tab.
WideString paneText(std::u16string_view syllables)
{
    WideString text;
    for (const char16_t c : syllables)
        text.push_back(c == u' ' ? u'\t' : c);
    return text + u'\t';
}

void expectReadings(const std::vector<ReadingCase>& cases)
{
    static const Converter converter(DictionaryTables::loadEmbedded());
    ConversionState state;
    const ConvertOptions options;
    for (const auto& c : cases) {
        EXPECT_EQ(utf16ToUtf8(convertInput(converter, state, c.input, options)), utf16ToUtf8(paneText(c.syllables)))
            << utf16ToUtf8(c.input);
    }
}

TEST(DeliveredReadings, NeutralTonesOfCommonWords)
{
    expectReadings({
        {u"他是我的朋友", u"Tā Shì Wǒ De Péng You"},
        {u"那个时候", u"Nà Ge Shí Hou"},
        {u"这件事情", u"Zhè Jiàn Shì Qing"},
        {u"王先生", u"Wáng Xiān Sheng"},
        {u"不好意思", u"Bù Hǎo Yì Si"},
        {u"很舒服", u"Hěn Shū Fu"},
        {u"太麻烦了", u"Tài Má Fan Le"},
        {u"很热闹", u"Hěn Rè Nao"},
        {u"那个姑娘", u"Nà Ge Gū Niang"},
        {u"她的眼睛", u"Tā De Yǎn Jing"},
        {u"别客气", u"Bié Kè Qi"},
        {u"打开窗户", u"Dǎ Kāi Chuāng Hu"},
    });
}

// Forms the word list reads with full tones and the tables now read as the
// dictionaries do.
TEST(DeliveredReadings, ComplementsLocativesAndRepeatedVerbs)
{
    expectReadings({
        {u"他站起来", u"Tā Zhàn Qǐ Lai"},
        {u"她坐下来", u"Tā Zuò Xià Lai"},
        {u"妈妈回来了", u"Mā Ma Huí Lai Le"},
        {u"今天晚上", u"Jīn Tiān Wǎn Shang"},
        {u"每天早上", u"Měi Tiān Zǎo Shang"},
        {u"买东西", u"Mǎi Dōng Xi"},
        {u"这个地方", u"Zhè Ge Dì Fang"},
        {u"我心里想", u"Wǒ Xīn Li Xiǎng"},
        {u"我看看", u"Wǒ Kàn Kan"},
        {u"你问问他", u"Nǐ Wèn Wen Tā"},
    });
}

TEST(DeliveredReadings, Particles)
{
    expectReadings({
        {u"他慢慢地走", u"Tā Màn Màn De Zǒu"},
        {u"她认真地写字", u"Tā Rèn Zhēn De Xiě Zì"},
        {u"他看着窗外", u"Tā Kàn Zhe Chuāng Wài"},
        {u"她笑着说", u"Tā Xiào Zhe Shuō"},
        {u"他跑得很快", u"Tā Pǎo De Hěn Kuài"},
    });
}

TEST(DeliveredReadings, AnotAQuestions)
{
    expectReadings({
        {u"对不对", u"Duì Bu Duì"},
        {u"是不是", u"Shì Bu Shì"},
        {u"要不要", u"Yào Bu Yào"},
    });
}

// 来不及 and 离不开 still lose 不 to the sandhi phrases 不及 and 不开, which come
// first in table order.
TEST(DeliveredReadings, PotentialComplements)
{
    expectReadings({
        {u"我看不见", u"Wǒ Kàn Bu Jiàn"},
    });
}

TEST(DeliveredReadings, ToneSandhiOfYiAndBu)
{
    expectReadings({
        {u"一天", u"Yì Tiān"},
        {u"一个", u"Yí Gè"},
        {u"一样", u"Yí Yàng"},
        {u"第一", u"Dì Yī"},
        {u"不去", u"Bú Qù"},
        {u"不要", u"Bú Yào"},
        {u"不好", u"Bù Hǎo"},
    });
}

TEST(DeliveredReadings, ReadingsDecidedByTheWord)
{
    expectReadings({
        {u"她背着孩子", u"Tā Bēi Zhe Hái Zi"},
        {u"一个新背包", u"Yí Gè Xīn Bēi Bāo"},
        {u"背书", u"Bèi Shū"},
        {u"行人", u"Xíng Rén"},
        {u"银行", u"Yín Háng"},
    });
}

} // namespace
} // namespace convert
