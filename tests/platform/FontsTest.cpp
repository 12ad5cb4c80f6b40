/*
 * Tests the font aliases and measures. Each Windows face name must resolve, both through Qt and
 * through a direct fontconfig match, to the installed face that stands in for it, while names
 * outside the alias list pass through unchanged. Characters a face lacks fall back to a face that
 * has them, and the pinyin face covers every pinyin letter, with exactly one warning when it is
 * missing. The ink box of a character matches the pixels actually drawn. Tests whose face is not
 * installed are skipped, not failed.
 */
#include "platform/Fonts.hpp"

#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTemporaryDir>

#include <fontconfig/fontconfig.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Exact family names only, as Qt's font database lists them.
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

// Lets GoogleTest print the parameter by its face name in messages.
std::ostream& operator<<(std::ostream& out, const Alias& a)
{
    return out << a.name;
}

class WindowsName : public ::testing::TestWithParam<Alias> {
protected:
    void SetUp() override
    {
        // The aliases are installed before each parameter, so repeated calls must be harmless; the
        // death test below counts its warning across two calls.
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
    // Asks fontconfig directly, without Qt, so the alias also holds for anything else that matches
    // through fontconfig. The two substitute steps apply the configuration's rules, the aliases
    // among them, before matching.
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

// The last argument names each instance by its ASCII label, because GoogleTest test names may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Aliases, WindowsName,
    ::testing::Values(Alias{"Song", "宋体", "AR PL UMing CN"}, Alias{"SimSun", "SimSun", "AR PL UMing CN"},
                      Alias{"NewSong", "新宋体", "AR PL UMing CN"}, Alias{"NSimSun", "NSimSun", "AR PL UMing CN"},
                      Alias{"Hei", "黑体", "WenQuanYi Micro Hei"}, Alias{"SimHei", "SimHei", "WenQuanYi Micro Hei"},
                      Alias{"YaHei", "微软雅黑", "WenQuanYi Micro Hei"},
                      Alias{"MicrosoftYaHei", "Microsoft YaHei", "WenQuanYi Micro Hei"},
                      Alias{"Kai", "楷体", "AR PL UKai CN"}, Alias{"KaiGB2312", "楷体_GB2312", "AR PL UKai CN"},
                      Alias{"FangSong", "仿宋", "AR PL UKai CN"}, Alias{"FangSongLatin", "FangSong", "AR PL UKai CN"},
                      Alias{"Pinyin", "Andika", "Andika"}, Alias{"PinyinOldName", "Andika New Basic", "Andika"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Fonts, EveryNameOfTheAliasFileIsKnown)
{
    const QStringList names = platform::aliasedFaceNames();
    EXPECT_TRUE(names.contains(QStringLiteral("宋体")));
    EXPECT_TRUE(names.contains(QStringLiteral("微软雅黑")));
    EXPECT_TRUE(names.contains(QString::fromUtf16(platform::kPinyinFace)));
    // This is the exact count of names in the alias file, so adding or removing an alias must
    // change it.
    EXPECT_EQ(names.size(), 18);
}

TEST(Fonts, OtherNamesAreLeftToTheSystem)
{
    platform::installFontAliases();
    EXPECT_EQ(platform::resolvedFamily(QStringLiteral("DejaVu Sans")), QStringLiteral("DejaVu Sans"));
}

TEST(Fonts, CharactersAFaceLacksFallBackToAFaceThatHasThem)
{
    // Covers a Latin face, a face that may not be installed, a name no face has, and the empty
    // name. Each must yield a face whose raw font really has 汉.
    for (const char* face : {"DejaVu Sans", "Arial", "No Such Face", ""}) {
        const QString family = platform::fallbackFamily(QString::fromUtf8(face), U'汉');
        ASSERT_FALSE(family.isEmpty()) << face;
        QFont font(family);
        EXPECT_TRUE(QRawFont::fromFont(font).supportsCharacter(U'汉')) << face << " -> " << family.toStdString();
    }
    // A face that already has the character comes back unchanged. A code that no face covers
    // yields an empty name.
    EXPECT_EQ(platform::fallbackFamily(QStringLiteral("DejaVu Sans"), U'a'), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(platform::fallbackFamily(QStringLiteral("DejaVu Sans"), 0x10FFFD).isEmpty()); // a private-use code
}

// Every letter pinyin is written with, in both cases (a sentence may start
// with a toned vowel: Ài, Ān, Ěr).
TEST(Fonts, PinyinFaceHasEveryPinyinLetter)
{
    platform::installFontAliases();
    // The pinyin face name goes through the aliases like any Windows name; only Andika counts as
    // installed here.
    const QString family = platform::resolvedFamily(QString::fromUtf16(platform::kPinyinFace));
    if (family != QStringLiteral("Andika"))
        GTEST_SKIP() << "Andika is not installed (scripts/setup installs fonts-sil-andika)";
    const QRawFont font = QRawFont::fromFont(QFont(family));
    const QString letters = QStringLiteral(
        "āáǎàōóǒòēéěèīíǐìūúǔùüǖǘǚǜêĀÁǍÀŌÓǑÒĒÉĚÈĪÍǏÌŪÚǓÙÜǕǗǙǛÊ"
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // Checks one code point at a time, so the message names the missing letter.
    for (const char32_t c : letters.toUcs4())
        EXPECT_TRUE(font.supportsCharacter(c)) << QString::fromUcs4(&c, 1).toStdString();
}

// Without fonts-sil-andika pinyin falls back to a face with every tone mark,
// and the program says so once. Run in a process of its own whose fontconfig
// knows DejaVu and the Arphic faces only.
TEST(FontsDeathTest, MissingPinyinFaceFallsBackWithOneWarning)
{
    // The configuration lists only the DejaVu and Arphic font folders and keeps its cache in the
    // temporary folder.
    QTemporaryDir dir;
    QFile conf(dir.filePath(QStringLiteral("fonts.conf")));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write(QStringLiteral("<?xml version=\"1.0\"?><fontconfig>"
                              "<dir>/usr/share/fonts/truetype/dejavu</dir><dir>/usr/share/fonts/truetype/arphic</dir>"
                              "<cachedir>%1</cachedir></fontconfig>")
                   .arg(dir.filePath(QStringLiteral("cache")))
                   .toUtf8());
    conf.close();
    // Only the child reads it (this process's fontconfig is set up by then);
    // the child, which runs this test up to here again, has it already.
    const bool child = qEnvironmentVariableIsSet("FONTCONFIG_FILE");
    if (!child)
        qputenv("FONTCONFIG_FILE", QFile::encodeName(conf.fileName()));
    // Threadsafe makes the child a fresh process, so its fontconfig reads the reduced
    // configuration on first use.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In the child, a static counter is raised by a message handler for each warning naming
    // fonts-sil-andika, across two installFontAliases calls. _Exit skips destructors and exit
    // handlers. The exit code and the stderr line, matched by the regex below, carry the verdict
    // back to the parent.
    EXPECT_EXIT(
        {
            static int warnings = 0;
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
                if (type == QtWarningMsg && text.contains(QStringLiteral("fonts-sil-andika")))
                    ++warnings;
            });
            platform::installFontAliases();
            platform::installFontAliases();
            const QString family = platform::resolvedFamily(QString::fromUtf16(platform::kPinyinFace));
            std::fprintf(stderr, "pinyin in %s after %d warnings\n", qPrintable(family), warnings);
            std::_Exit(family == QStringLiteral("DejaVu Sans") && warnings == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "pinyin in DejaVu Sans after 1 warnings");
    // Only the parent set the variable, so only the parent removes it.
    if (!child)
        qunsetenv("FONTCONFIG_FILE");
}

// Characters measured as they are drawn: a character rendered with its face
// at the cell's top-left (the baseline the face's ascent below it) covers
// the box characterInk gives, to a pixel.
TEST(Fonts, CharacterInkIsTheDrawnInk)
{
    platform::installFontAliases();
    struct Case {
        const char16_t* face;
        char32_t c;
        QFont::Weight weight;
    };
    const Case cases[] = {{platform::kKaiFace, U'国', QFont::Normal},
                          {platform::kKaiFace, U'口', QFont::Normal},
                          {platform::kKaiFace, U'一', QFont::Normal},
                          {platform::kSongFace, U'田', QFont::Bold},
                          {u"黑体", U'国', QFont::Normal},
                          {platform::kPinyinFace, U'ǎ', QFont::Normal},
                          {platform::kPinyinFace, U'g', QFont::Normal}};
    // At 200 pixels per em the image is 400 pixels square, and the cell at (100, 100) leaves room
    // for ink that reaches left of or above the cell.
    constexpr int em = 200;
    for (const Case& test : cases) {
        const QString face = QString::fromUtf16(test.face);
        const std::string label = face.toStdString() + " " + QString::fromUcs4(&test.c, 1).toStdString();
        const platform::CharacterInk ink = platform::characterInk(face, test.c, em, test.weight);
        ASSERT_FALSE(ink.box.isEmpty()) << label;

        QFont font(face);
        font.setWeight(test.weight);
        // No hinting, so the drawn outline is not snapped to the pixel grid and stays comparable
        // with the measured box.
        font.setHintingPreference(QFont::PreferNoHinting);
        font.setPixelSize(em);
        QImage image(2 * em, 2 * em, QImage::Format_ARGB32);
        image.fill(Qt::white);
        const QPointF cell(em / 2.0, em / 2.0);
        {
            QPainter painter(&image);
            painter.setFont(font);
            painter.setPen(Qt::black);
            // drawText takes a baseline point, so the ascent is added to put the top of the face
            // at the cell's top.
            painter.drawText(cell + QPointF(0, QRawFont::fromFont(font).ascent()), QString::fromUcs4(&test.c, 1));
        }
        QRect drawn;
        // The bounding box of every pixel darker than mid-grey, built from 1×1 rects. QRect's
        // right() and bottom() are inclusive, hence the +1 below.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    drawn |= QRect(x, y, 1, 1);
        const QRectF expected = ink.box.translated(cell);
        EXPECT_NEAR(drawn.left(), expected.left(), 1.5) << label;
        EXPECT_NEAR(drawn.right() + 1, expected.right(), 1.5) << label;
        EXPECT_NEAR(drawn.top(), expected.top(), 1.5) << label;
        EXPECT_NEAR(drawn.bottom() + 1, expected.bottom(), 1.5) << label;
        // The advance must reach at least 90% of the way to the ink's right edge, so the next
        // character does not overprint this one.
        EXPECT_GT(ink.advance, ink.box.right() * 0.9) << label;
    }
}

TEST(Fonts, CharacterInkOfCharactersAFaceLacksAndOfBlanks)
{
    platform::installFontAliases();
    // 国 in a Latin face is measured in the face it falls back to, at the
    // same size; only the cell's top, the Latin face's ascent, differs.
    const QString latin = QStringLiteral("DejaVu Sans");
    // 国 is not in DejaVu Sans, so it is measured in the fallback face; own measures that same face
    // directly.
    const platform::CharacterInk borrowed = platform::characterInk(latin, U'国', 100);
    const platform::CharacterInk own = platform::characterInk(platform::fallbackFamily(latin, U'国'), U'国', 100);
    ASSERT_FALSE(own.box.isEmpty());
    EXPECT_DOUBLE_EQ(borrowed.box.width(), own.box.width());
    EXPECT_DOUBLE_EQ(borrowed.box.height(), own.box.height());
    EXPECT_DOUBLE_EQ(borrowed.box.left(), own.box.left());
    EXPECT_DOUBLE_EQ(borrowed.advance, own.advance);
    // Sizes scale the measure.
    const platform::CharacterInk twice = platform::characterInk(latin, U'国', 200);
    // 100 to 200 pixels per em doubles the height. The tolerance is floating-point noise only, so
    // the box is not rounded to pixels.
    EXPECT_NEAR(twice.box.height(), 2 * borrowed.box.height(), 1e-9);

    // A space draws no ink but still moves the pen.
    const platform::CharacterInk blank = platform::characterInk(QString::fromUtf16(platform::kKaiFace), U' ', 100);
    EXPECT_TRUE(blank.box.isEmpty());
    EXPECT_GT(blank.advance, 0);
    // Empty is enough for the space. A code no face has must give a null box, zero in every field,
    // and no advance.
    const platform::CharacterInk none = platform::characterInk(latin, 0x10FFFD, 100); // a private-use code
    EXPECT_TRUE(none.box.isNull());
    EXPECT_EQ(none.advance, 0);
}

} // namespace
