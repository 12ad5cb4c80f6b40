#include "platform/Fonts.hpp"

#include <QFontDatabase>
#include <QRawFont>

#include <fontconfig/fontconfig.h>

#include <gtest/gtest.h>

namespace {

bool installed(const char* family)
{
    return QFontDatabase::families().contains(QString::fromUtf8(family));
}

// A Windows face name and the installed face that stands for it (see
// docs/fonts.md).
struct Alias {
    const char* label;
    const char* name;
    const char* family;
};

std::ostream& operator<<(std::ostream& out, const Alias& a)
{
    return out << a.name;
}

class WindowsName : public ::testing::TestWithParam<Alias> {
protected:
    void SetUp() override
    {
        platform::installFontAliases();
        if (!installed(GetParam().family))
            GTEST_SKIP() << GetParam().family << " is not installed (scripts/setup installs it)";
    }
};

TEST_P(WindowsName, QtResolvesItToItsFace)
{
    EXPECT_EQ(platform::resolvedFamily(QString::fromUtf8(GetParam().name)), QString::fromUtf8(GetParam().family));
}

TEST_P(WindowsName, FontconfigMatchesItToItsFace)
{
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(GetParam().name));
    ASSERT_NE(pattern, nullptr);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    ASSERT_NE(match, nullptr);
    FcChar8* family = nullptr;
    ASSERT_EQ(FcPatternGetString(match, FC_FAMILY, 0, &family), FcResultMatch);
    EXPECT_STREQ(reinterpret_cast<const char*>(family), GetParam().family);
    FcPatternDestroy(match);
    FcPatternDestroy(pattern);
}

INSTANTIATE_TEST_SUITE_P(
    Aliases, WindowsName,
    ::testing::Values(Alias{"Song", "宋体", "AR PL UMing CN"}, Alias{"SimSun", "SimSun", "AR PL UMing CN"},
                      Alias{"NewSong", "新宋体", "AR PL UMing CN"}, Alias{"NSimSun", "NSimSun", "AR PL UMing CN"},
                      Alias{"Hei", "黑体", "WenQuanYi Micro Hei"}, Alias{"SimHei", "SimHei", "WenQuanYi Micro Hei"},
                      Alias{"YaHei", "微软雅黑", "WenQuanYi Micro Hei"},
                      Alias{"MicrosoftYaHei", "Microsoft YaHei", "WenQuanYi Micro Hei"},
                      Alias{"Kai", "楷体", "AR PL UKai CN"}, Alias{"KaiGB2312", "楷体_GB2312", "AR PL UKai CN"},
                      Alias{"FangSong", "仿宋", "AR PL UKai CN"}, Alias{"FangSongLatin", "FangSong", "AR PL UKai CN"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Fonts, EveryNameOfTheAliasFileIsKnown)
{
    const QStringList names = platform::aliasedFaceNames();
    EXPECT_TRUE(names.contains(QStringLiteral("宋体")));
    EXPECT_TRUE(names.contains(QStringLiteral("微软雅黑")));
    EXPECT_EQ(names.size(), 16);
}

TEST(Fonts, OtherNamesAreLeftToTheSystem)
{
    platform::installFontAliases();
    EXPECT_EQ(platform::resolvedFamily(QStringLiteral("DejaVu Sans")), QStringLiteral("DejaVu Sans"));
}

TEST(Fonts, CharactersAFaceLacksFallBackToAFaceThatHasThem)
{
    for (const char* face : {"DejaVu Sans", "Arial", "No Such Face", ""}) {
        const QString family = platform::fallbackFamily(QString::fromUtf8(face), U'汉');
        ASSERT_FALSE(family.isEmpty()) << face;
        QFont font(family);
        EXPECT_TRUE(QRawFont::fromFont(font).supportsCharacter(U'汉')) << face << " -> " << family.toStdString();
    }
    EXPECT_EQ(platform::fallbackFamily(QStringLiteral("DejaVu Sans"), U'a'), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(platform::fallbackFamily(QStringLiteral("DejaVu Sans"), 0x10FFFD).isEmpty()); // a private-use code
}

} // namespace
