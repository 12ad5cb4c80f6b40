#include "platform/Fonts.hpp"

#include <QFontDatabase>
#include <QGuiApplication>

#include <fontconfig/fontconfig.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

bool songFontInstalled()
{
    return QFontDatabase::families().contains(QStringLiteral("AR PL UMing CN"));
}

class SongAlias : public ::testing::TestWithParam<const char*> {};

TEST_P(SongAlias, QtResolvesTheWindowsNameToTheSongFont)
{
    if (!songFontInstalled())
        GTEST_SKIP() << "fonts-arphic-uming is not installed";
    ASSERT_TRUE(platform::installFontAliases());
    EXPECT_EQ(platform::resolvedFamily(QString::fromUtf8(GetParam())), QStringLiteral("AR PL UMing CN"));
}

TEST_P(SongAlias, FontconfigMatchesTheWindowsNameToTheSongFont)
{
    if (!songFontInstalled())
        GTEST_SKIP() << "fonts-arphic-uming is not installed";
    ASSERT_TRUE(platform::installFontAliases());
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(GetParam()));
    ASSERT_NE(pattern, nullptr);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    ASSERT_NE(match, nullptr);
    FcChar8* family = nullptr;
    ASSERT_EQ(FcPatternGetString(match, FC_FAMILY, 0, &family), FcResultMatch);
    EXPECT_STREQ(reinterpret_cast<const char*>(family), "AR PL UMing CN");
    FcPatternDestroy(match);
    FcPatternDestroy(pattern);
}

INSTANTIATE_TEST_SUITE_P(WindowsNames, SongAlias, ::testing::Values("宋体", "SimSun", "新宋体", "NSimSun"));

TEST(Fonts, OtherNamesAreLeftToTheSystem)
{
    platform::installFontAliases();
    EXPECT_NE(platform::resolvedFamily(QStringLiteral("DejaVu Sans")), QStringLiteral("AR PL UMing CN"));
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
