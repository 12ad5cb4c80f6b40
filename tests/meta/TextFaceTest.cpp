// Chinese text shows whatever face it is set in: the Windows Chinese names
// map to installed faces, and a Latin or unknown face borrows the glyphs it
// lacks from a Chinese one. Checked through the page object on both
// devices: the recorder (page file read back and rendered) and the QPainter
// device.

#include "tests/meta/ImagePages.hpp"
#include "tests/meta/PageFixture.hpp"
#include "tests/meta/device/DrawingFixture.hpp"

#include "client/meta/device/EmfPlayer.hpp"
#include "client/meta/device/EmfReader.hpp"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace meta::test {
namespace {

struct FaceCase {
    const char* label;
    const char* face;
    const char16_t* text; // four full-width characters
};

std::ostream& operator<<(std::ostream& out, const FaceCase& c)
{
    return out << c.face;
}

const FaceCase kFaces[] = {
    {"Song", "宋体", u"汉字拼音"},
    {"NewSong", "新宋体", u"练习写字"},
    {"Hei", "黑体", u"汉字拼音"},
    {"HeiLatinName", "SimHei", u"汉字拼音"},
    {"Kai", "楷体", u"练习写字"},
    {"FangSong", "仿宋", u"汉字拼音"},
    {"YaHei", "微软雅黑", u"练习写字"},
    {"InstalledLatinFace", "DejaVu Sans", u"汉字拼音"},
    {"WindowsLatinFace", "Arial", u"练习写字"},
    {"UnknownFace", "No Such Face", u"汉字拼音"},
};

// Whether each of count cells, cell wide and height high from origin (in
// pixels of image), holds some ink: every character was drawn.
::testing::AssertionResult inkInEveryCell(const QImage& image, QPointF origin, double cell, double height, int count)
{
    for (int k = 0; k < count; ++k) {
        int dark = 0;
        const int left = int(origin.x() + cell * k + cell * 0.1);
        const int right = int(origin.x() + cell * (k + 1) - cell * 0.1);
        for (int y = int(origin.y()); y < int(origin.y() + height); ++y) {
            for (int x = left; x < right; ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        }
        if (dark < 20)
            return ::testing::AssertionFailure() << "character " << k << " has " << dark << " dark pixels";
    }
    return ::testing::AssertionSuccess();
}

class TextFace : public ::testing::TestWithParam<FaceCase> {
protected:
    platform::FixedPrinter printer;
    RecordingMessages messages;
    QString face() const { return QString::fromUtf8(GetParam().face); }
    QString text() const { return QString::fromUtf16(GetParam().text); }
};

TEST_P(TextFace, RecordedPageShowsEveryCharacterAndNamesTheFaceAsked)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t0.emf"));
    {
        EnhMeta meta(printer, &messages);
        meta.OpenMeta(path, 0, 0, 20000, 25000);
        meta.SetText(text(), 100, 100, 0, 24, face()); // an em of 84.7 page units
        meta.CloseMeta();
    }
    ASSERT_TRUE(messages.shown.isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                             std::size_t(bytes.size()));

    EmfFile emf;
    std::string error;
    ASSERT_TRUE(parseEmf(data, emf, error)) << error;
    std::u16string recordedFace;
    for (const RecordView& r : emf.records) {
        if (r.type() == 82) { // EMR_EXTCREATEFONTINDIRECTW: the face after 28 bytes of LOGFONTW
            ASSERT_TRUE(r.utf16(40, 32, recordedFace));
            recordedFace.resize(std::min(recordedFace.size(), recordedFace.find(u'\0')));
        }
    }
    EXPECT_EQ(QString::fromStdU16String(recordedFace), face());

    // One pixel a page unit.
    PlayResult result;
    const QImage image = played(renderEmf, data, QSize(500, 250), result, QRectF(0, 0, 2000, 2500));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(inkInEveryCell(image, QPointF(100, 100), 24 * 254 / 72.0, 100, 4));
}

TEST_P(TextFace, PaintedPageShowsEveryCharacter)
{
    ImagePages images(600, 250);
    {
        EnhMeta meta(printer, &messages, std::make_unique<PagesProxy>(images));
        meta.OpenMeta(QStringLiteral("page"), 0, 0, 20000, 25000);
        meta.SetText(text(), 25, 25, 0, 12, face()); // at pixel 59, an em of 100 pixels
        meta.CloseMeta();
    }
    EXPECT_TRUE(inkInEveryCell(images.picture(), QPointF(59, 59), 100, 110, 4));
}

INSTANTIATE_TEST_SUITE_P(Faces, TextFace, ::testing::ValuesIn(kFaces),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace meta::test
