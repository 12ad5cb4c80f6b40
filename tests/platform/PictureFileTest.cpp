// The picture loader: kinds recognised by content, physical sizes, and the
// files it refuses.

#include "platform/PictureFile.hpp"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace platform {
namespace {

// The test data root, compiled in through MARVISTEN_TEST_DATA.
const QString kData = QStringLiteral(MARVISTEN_TEST_DATA);

// Every file a test writes goes into a fresh temporary folder, removed with the fixture.
class PictureFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // Returns the path even if opening failed, after recording that failure. The file is closed
    // when it goes out of scope, before the caller reads it.
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    QByteArray read(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }

    // A dotsPerMetre of zero keeps whatever resolution QImage starts with, so the image is saved
    // without a chosen resolution.
    static QImage square(int pixels, int dotsPerMetre)
    {
        QImage image(pixels, pixels, QImage::Format_RGB32);
        image.fill(Qt::red);
        if (dotsPerMetre > 0) {
            image.setDotsPerMeterX(dotsPerMetre);
            image.setDotsPerMeterY(dotsPerMetre);
        }
        return image;
    }
};

TEST_F(PictureFileTest, BitmapsTakeTheirStoredResolutionOr96PerInch)
{
    struct Case {
        const char* name;
        QImage image;
        QSize himetric;
    };
    // 11811 per metre is 300 per inch, so 300 pixels make one inch, 2540 himetric. 150 pixels make
    // half an inch, 1270.
    const Case cases[] = {
        // 100 pixels at 100 per inch (3937 per metre) are one inch.
        {"inch.bmp", square(100, 3937), {2540, 2540}},
        {"inch.png", square(300, 11811), {2540, 2540}},
        {"half-inch.jpg", square(150, 11811), {1270, 1270}},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(c.image.save(path)) << c.name;
        QString error;
        const std::optional<PictureFile> picture = loadPicture(path, &error);
        ASSERT_TRUE(picture) << c.name << ": " << error.toStdString();
        EXPECT_EQ(picture->kind, PictureFile::Kind::Bitmap) << c.name;
        EXPECT_EQ(picture->sizeHimetric, c.himetric) << c.name;
        EXPECT_EQ(picture->image.size(), c.image.size()) << c.name;
    }

    // A PNG without a stored resolution: 96 pixels make an inch.
    QByteArray png = read(dir.filePath(QStringLiteral("inch.png")));
    // indexOf finds the chunk type, and the chunk begins 4 length bytes earlier. Removing length,
    // type, 9 data bytes and CRC leaves the other chunks intact. The PNG then falls to 96 per
    // inch: 300 / 96 × 2540 = 7937.5, expected as 7938.
    const qsizetype phys = png.indexOf("pHYs");
    ASSERT_GT(phys, 4);
    png.remove(phys - 4, 4 + 4 + 9 + 4); // length, type, data, CRC
    const std::optional<PictureFile> plain = loadPicture(write(QStringLiteral("plain.png"), png));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->sizeHimetric, QSize(7938, 7938)); // 300 / 96 inches
}

TEST_F(PictureFileTest, MetafilesAreSizedByTheirHeaders)
{
    const std::optional<PictureFile> emf = loadPicture(kData + QStringLiteral("/golden_page.emf"));
    ASSERT_TRUE(emf);
    EXPECT_EQ(emf->kind, PictureFile::Kind::EnhancedMetafile);
    // 20000 × 25000 himetric is a 200 mm × 250 mm frame. The bytes are kept unchanged for later
    // playback.
    EXPECT_EQ(emf->sizeHimetric, QSize(20000, 25000));
    EXPECT_EQ(emf->bytes, read(kData + QStringLiteral("/golden_page.emf")));

    // Box 0..3740 x 0..2740 at 2540 units per inch.
    const std::optional<PictureFile> wmf = loadPicture(kData + QStringLiteral("/wmf/foreign/libreoffice-shapes.wmf"));
    ASSERT_TRUE(wmf);
    EXPECT_EQ(wmf->kind, PictureFile::Kind::WindowsMetafile);
    EXPECT_EQ(wmf->sizeHimetric, QSize(3740, 2740));
}

TEST_F(PictureFileTest, RefusesWhatIsNoPictureWithAReason)
{
    // Dropping the 22-byte placeable header leaves a bare metafile, which records no physical
    // size.
    QByteArray bareWmf = read(kData + QStringLiteral("/wmf/shapes.wmf")).mid(22);
    QByteArray flatEmf = read(kData + QStringLiteral("/golden_page.emf"));
    flatEmf.replace(32, 4, QByteArray(4, '\0')); // frame right = left
    const QString png = dir.filePath(QStringLiteral("whole.png"));
    ASSERT_TRUE(square(40, 0).save(png));
    // The first 60 bytes still look like a PNG but cannot be decoded.
    const QByteArray truncatedPng = read(png).left(60);
    QByteArray noInch = read(kData + QStringLiteral("/wmf/shapes.wmf"));
    // Offset 14 of the placeable header holds its units per inch; at zero, no size can be derived.
    noInch.replace(14, 2, QByteArray(2, '\0'));

    struct Case {
        QString path;
        const char* reason;
    };
    const Case cases[] = {
        {dir.filePath(QStringLiteral("missing.png")), "no such file"},
        {dir.path(), "not a regular file"},
        {QStringLiteral("/dev/zero"), "not a regular file"},
        {write(QStringLiteral("notes.txt"), "just some text\n"), "not a picture file"},
        {write(QStringLiteral("broken.png"), truncatedPng), "cannot decode the png bitmap"},
        {write(QStringLiteral("bare.wmf"), bareWmf), "a Windows metafile without a placeable header has no size"},
        {write(QStringLiteral("flat.emf"), flatEmf), "the enhanced metafile has no size"},
        {write(QStringLiteral("no-inch.wmf"), noInch), "the Windows metafile has no size"},
        {write(QStringLiteral("short.emf"), read(kData + QStringLiteral("/golden_page.emf")).left(60)),
         "damaged enhanced metafile header"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(loadPicture(c.path, &error)) << c.path.toStdString();
        // Only the start of the message is matched, so a reason may carry more detail after it.
        EXPECT_TRUE(error.startsWith(QString::fromLatin1(c.reason)))
            << c.path.toStdString() << ": " << error.toStdString();
    }
}

} // namespace
} // namespace platform
