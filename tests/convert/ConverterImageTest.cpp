/*
 * Checks that a Converter written out with image() and read back by Converter::fromImage converts,
 * cuts and counts syllables as the Converter it came from. It also checks that the linked
 * converter's image equals one built from the embedded tables, and that fromImage throws
 * ImageError on damaged or misaligned bytes. ImageBytes copies bytes into 64-bit words, so each
 * view starts on an 8-byte boundary unless an offset is given.
 */
#include "client/convert/LinkedConverter.hpp"
#include "tests/convert/Fixtures.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace convert {
namespace {

// An image's arrays are used where they lie, so its bytes must stay put and be
// aligned as the linked image is.
class ImageBytes {
public:
    // Allocates one word more than (size + offset) / 8, so the copy always fits; for 13 bytes at
    // offset 4 that is 17 / 8 + 1 = 3 words, 24 bytes.
    explicit ImageBytes(std::string_view bytes, std::size_t offset = 0)
        : words_((bytes.size() + offset) / 8 + 1)
        , size_(bytes.size())
        , offset_(offset)
    {
        std::memcpy(reinterpret_cast<char*>(words_.data()) + offset, bytes.data(), bytes.size());
    }
    std::string_view view() const { return {reinterpret_cast<const char*>(words_.data()) + offset_, size_}; }

private:
    std::vector<std::uint64_t> words_;
    std::size_t size_;
    std::size_t offset_;
};

TEST(ConverterImage, ConvertsAndCutsAsTheConverterItWasWrittenFrom)
{
    const DictionaryTables tables = testing::smallTables();
    const Converter built(tables);
    const ImageBytes bytes(built.image());
    // The loaded converter reads from bytes, so bytes must outlive it, as it does here.
    const auto loaded = Converter::fromImage(bytes.view());
    EXPECT_EQ(loaded->image(), built.image());

    std::mt19937 rng(5);
    std::vector<std::u16string_view> pieces(tables.MuchWord.begin(), tables.MuchWord.end());
    pieces.insert(pieces.end(), tables.DistinctWord.begin(), tables.DistinctWord.end());
    for (const std::u16string_view extra : {u"，", u"\r\n", u"@$", u"x", u"龘"})
        pieces.push_back(extra);
    for (int round = 0; round < 100; ++round) {
        WideString text;
        for (int j = static_cast<int>(rng() % 40); j > 0; --j)
            text += pieces[rng() % pieces.size()];
        // Each text runs under 2 layouts × 2 tones × 2 filter settings, eight option sets per
        // round.
        for (const Layout layout : {Layout::PinyinOnly, Layout::PinyinAbove}) {
            for (const Tone tone : {Tone::Marks, Tone::None}) {
                for (const bool hanziOnly : {true, false}) {
                    const ConvertOptions options{tone, layout, 3, LetterCase::FirstUpper, hanziOnly};
                    // Separate states, so nothing left from one converter's run can reach the
                    // other's.
                    ConversionState a, b;
                    ASSERT_EQ(convertInput(*loaded, a, text, options), convertInput(built, b, text, options));
                    const WideString source = removeSyllableMarks(text);
                    const auto cut = built.nextCut(source, 1, options);
                    const auto cutOfImage = loaded->nextCut(source, 1, options);
                    ASSERT_EQ(cutOfImage.cut, cut.cut);
                    ASSERT_EQ(loaded->syllablesIn(source), built.syllablesIn(source));
                }
            }
        }
    }
}

TEST(ConverterImage, LinkedImageHoldsTheDeliveredTables)
{
    EXPECT_EQ(linkedConverter()->image(), Converter(DictionaryTables::loadEmbedded()).image());
}

TEST(ConverterImage, RejectsBytesItDidNotWrite)
{
    const std::string image = Converter(testing::smallTables()).image();
    std::string otherMagic = image;
    otherMagic[0] = 'X';
    // Empty input, a changed first byte, the first 8 bytes, half, all but the last 8, and 8
    // trailing zero bytes must each throw ImageError.
    const std::string cases[] = {
        "",
        otherMagic,
        image.substr(0, 8),
        image.substr(0, image.size() / 2),
        image.substr(0, image.size() - 8),
        image + std::string(8, '\0'),
    };
    for (const std::string& bytes : cases) {
        const ImageBytes aligned(bytes);
        EXPECT_THROW(Converter::fromImage(aligned.view()), ImageError) << bytes.size() << " bytes";
    }
    // An offset of 4 moves the view off the 8-byte boundary, so otherwise valid bytes must be
    // refused.
    const ImageBytes misaligned(image, 4);
    EXPECT_THROW(Converter::fromImage(misaligned.view()), ImageError);
}

} // namespace
} // namespace convert
