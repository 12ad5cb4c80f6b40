// Pictures on a page: their size on paper, the pixels of a bitmap, a page
// file and a Windows metafile made by another program played into their
// boxes, and the files that cannot be placed.

#include "tests/meta/PageFixture.hpp"
#include "tests/meta/RecordedPages.hpp"

#include "client/meta/device/EmfDump.hpp"

#include <QTemporaryDir>

#include <functional>

namespace meta::test {
namespace {

using Points = std::vector<Point>;

const QString kForeignWmf = kTestData + QStringLiteral("/wmf/foreign/libreoffice-shapes.wmf");

// A bitmap of 100 x 100 pixels stored at 100 per inch: one inch square.
// Each pixel has a colour of its own.
QImage inchBitmap()
{
    QImage image(100, 100, QImage::Format_RGB32);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x)
            image.setPixel(x, y, qRgb(2 * x, 2 * y, (x + y) % 2 ? 255 : 0));
    }
    image.setDotsPerMeterX(3937);
    image.setDotsPerMeterY(3937);
    return image;
}

class Pictures : public PageTest {
protected:
    QTemporaryDir dir;
    QString inch = dir.filePath(QStringLiteral("inch.bmp"));

    void SetUp() override { ASSERT_TRUE(inchBitmap().save(inch)); }
};

TEST_F(Pictures, OneInchBitmapCoversItsInchDividedBySc)
{
    Recorded& page = openPage();
    for (const int sc : {1, 2, 3})
        meta.Bitmap(inch, 254, 508, sc);
    const auto copies = page.named("stretchImage");
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[0].points, (Points{{600, 1200}, {1200, 1800}}));
    EXPECT_EQ(copies[1].points, (Points{{600, 1200}, {900, 1500}}));
    EXPECT_EQ(copies[2].points, (Points{{600, 1200}, {800, 1400}}));
    EXPECT_EQ(copies[0].args, (std::vector<std::int64_t>{100, 100}));
    expectToolsReleased(page);
}

struct RefusedCase {
    const char* name;
    std::function<void(EnhMeta&, const QString& folder)> call;
    const char* reason;
};

TEST_F(Pictures, WhatCannotBePlacedThrowsAfterTheReportLine)
{
    // A page file cut short: its header is whole, its records are not.
    const QString golden = kTestData + QStringLiteral("/golden_page.emf");
    ASSERT_TRUE(QFile::copy(golden, dir.filePath(QStringLiteral("damaged.emf"))));
    ASSERT_TRUE(QFile::resize(dir.filePath(QStringLiteral("damaged.emf")), 400));
    const RefusedCase cases[] = {
        {"missing file", [](EnhMeta& m, const QString& d) { m.Bitmap(d + "/none.bmp", 0, 0); }, "no such file"},
        {"sc 0", [this](EnhMeta& m, const QString&) { m.Bitmap(inch, 0, 0, 0); }, "the size divisor 0"},
        {"negative sc", [](EnhMeta& m, const QString&) { m.Emf(kTestData + "/golden_page.emf", 0, 0, -2); },
         "the size divisor -2"},
        {"bitmap as EMF", [this](EnhMeta& m, const QString&) { m.Emf(inch, 0, 0); }, "not an enhanced metafile"},
        {"EMF as WMF", [golden](EnhMeta& m, const QString&) { m.Wmf(golden, 0, 0); }, "not a Windows metafile"},
        {"WMF as bitmap", [](EnhMeta& m, const QString&) { m.Bitmap(kForeignWmf, 0, 0); }, "not a bitmap"},
        {"damaged EMF", [](EnhMeta& m, const QString& d) { m.Emf(d + "/damaged.emf", 0, 0); },
         "damaged enhanced metafile"},
    };
    const QString report = dir.filePath(QStringLiteral("r.epr"));
    meta.WithReport(report);
    Recorded& page = openPage();
    const std::size_t before = page.calls.size();
    for (const RefusedCase& c : cases) {
        try {
            c.call(meta, dir.path());
            ADD_FAILURE() << c.name << ": no error";
        } catch (const PictureError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << c.name << ": " << error.what();
        }
    }
    EXPECT_EQ(page.calls.size(), before);
    expectToolsReleased(page);
    meta.CloseMeta();
    EXPECT_EQ(readLines(report).size(), 2u + std::size(cases));
}

class PicturePages : public RecordedPages {};

TEST_F(PicturePages, BitmapPixelsArrivedUnchanged)
{
    QImage transparent(2, 1, QImage::Format_ARGB32);
    transparent.setPixel(0, 0, qRgba(0, 0, 255, 255));
    transparent.setPixel(1, 0, qRgba(0, 0, 0, 0));
    ASSERT_TRUE(transparent.save(file(QStringLiteral("see-through.png"))));
    ASSERT_TRUE(inchBitmap().save(file(QStringLiteral("inch.bmp"))));

    // A one-inch page drawn at one image pixel per printer pixel: each
    // bitmap pixel covers 6 x 6.
    const QString page = file(QStringLiteral("bitmap.emf"));
    meta.OpenMeta(page, 0, 0, 2540, 2540);
    meta.F_Box(0, 0, 254, 254, int(rgb(0, 255, 0)));
    meta.Bitmap(file(QStringLiteral("inch.bmp")), 0, 0);
    meta.Bitmap(file(QStringLiteral("see-through.png")), 0, 0);
    meta.CloseMeta();

    const QByteArray bytes = read(page);
    EXPECT_NE(dumpEmf({reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())})
                  .find("EMR_STRETCHDIBITS"),
              std::string::npos);
    const QImage image = render(page, QSize(600, 600));
    const QImage source = inchBitmap();
    int differing = 0;
    for (int y = 10; y < 100; ++y) {
        for (int x = 0; x < 100; ++x)
            differing += image.pixel(6 * x + 3, 6 * y + 3) != source.pixel(x, y);
    }
    EXPECT_EQ(differing, 0);
    // 2 x 1 pixels at 96 per inch: 13 x 6 printer pixels. The transparent
    // one shows white paper.
    EXPECT_EQ(image.pixel(3, 2), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(10, 2), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(15, 2), source.pixel(2, 0));
}

TEST_F(PicturePages, PageFilePlacedAtHalfSizeCoversHalfItsSize)
{
    // A 200 mm x 250 mm page file filled with red.
    const QString sheet = file(QStringLiteral("sheet.emf"));
    meta.OpenMeta(sheet, 0, 0, 20000, 25000);
    meta.F_Box(0, 0, 2000, 2500, int(rgb(255, 0, 0)));
    meta.CloseMeta();

    const QString page = file(QStringLiteral("page.emf"));
    meta.OpenMeta(page, 0, 0, 20000, 25000);
    meta.Emf(sheet, 100, 100, 2);
    meta.CloseMeta();
    // One image pixel a millimetre: 100 mm x 125 mm from (10 mm, 10 mm).
    const QImage image = render(page, QSize(200, 250));
    const QRgb red = qRgb(255, 0, 0), white = qRgb(255, 255, 255);
    EXPECT_EQ(image.pixel(11, 11), red);
    EXPECT_EQ(image.pixel(108, 133), red);
    EXPECT_EQ(image.pixel(8, 60), white);
    EXPECT_EQ(image.pixel(112, 60), white);
    EXPECT_EQ(image.pixel(60, 8), white);
    EXPECT_EQ(image.pixel(60, 137), white);
}

TEST_F(PicturePages, WindowsMetafileFromAnotherProgramFillsItsBox)
{
    // The picture is 37.4 mm x 27.4 mm; a page of that frame shows all of it.
    const QString page = file(QStringLiteral("wmf.emf"));
    meta.OpenMeta(page, 0, 0, 3740, 2740);
    meta.Wmf(kForeignWmf, 0, 0);
    meta.CloseMeta();
    const QImage image = render(page, QSize(374, 274));
    EXPECT_EQ(image.pixel(106, 105), qRgb(255, 0, 0));    // the ellipse
    EXPECT_EQ(image.pixel(260, 140), qRgb(0, 160, 0));    // the triangle
    EXPECT_EQ(image.pixel(56, 219), qRgb(255, 255, 223)); // the ground
    EXPECT_EQ(image.pixel(190, 241), qRgb(0, 0, 255));    // the line
}

} // namespace
} // namespace meta::test
