/*
 * Recognises a picture file by its first 44 bytes and computes its physical size in hundredths of
 * a millimetre. Enhanced metafiles and placeable Windows metafiles are read whole and sized from
 * their headers. Bare Windows metafiles are refused, and anything else goes to QImageReader, which
 * must detect one of the listed bitmap formats. Each step returns a Loaded holding either a
 * picture or a reason. Every size passes through himetric, so a picture is only produced with both
 * sides from 1 to the int maximum. loadPicture unwraps the result and logs the reason.
 */
#include "platform/PictureFile.hpp"

#include "platform/Logging.hpp"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace platform {

namespace {

// An enhanced metafile opens with its header record, whose record type is 1 and whose signature
// sits at offset 40.
constexpr std::uint32_t kEmfHeaderType = 1;
constexpr std::uint32_t kEmfSignature = 0x464D4520; // " EMF"
constexpr qint64 kEmfHeaderMinimum = 88;
// The first four bytes of a placeable header, which is 22 bytes long and comes before the 18-byte
// metafile header.
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr qint64 kPlaceableSize = 22;
constexpr qint64 kWmfHeaderSize = 18;
constexpr double kHimetricPerInch = 2540;
// Bitmaps that state no resolution are taken at the screen resolution that
// desktop systems assume for them.
constexpr double kDefaultBitmapDpi = 96;

// Formats that QImageReader may report and that are accepted; any other detected format counts as
// not a picture file.
const std::array<QByteArray, 6> kBitmapFormats{"bmp", "gif", "jpeg", "jpg", "png", "ico"};

// Little-endian, and callers ensure that at + 3 lies inside b; bytes 20 45 4D 46 give 0x464D4520.
std::uint32_t u32(const QByteArray& b, qsizetype at)
{
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}

std::uint16_t u16(const QByteArray& b, qsizetype at)
{
    return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}

// Reinterprets the bits as two's complement, so bytes FF FF FF FF give -1.
std::int32_t i32(const QByteArray& b, qsizetype at)
{
    return std::int32_t(u32(b, at));
}

std::int16_t i16(const QByteArray& b, qsizetype at)
{
    return std::int16_t(u16(b, at));
}

// A size in hundredths of a millimetre, or nothing when it is empty or
// beyond what a page could hold.
std::optional<QSize> himetric(double width, double height)
{
    const double w = std::nearbyint(width);
    const double h = std::nearbyint(height);
    constexpr double kMost = std::numeric_limits<int>::max();
    // A value of 0.4 rounds to 0 and is refused. The negated form also refuses NaN, which fails
    // every comparison.
    if (!(w >= 1 && h >= 1 && w <= kMost && h <= kMost))
        return std::nullopt;
    return QSize(int(w), int(h));
}

bool isEmf(const QByteArray& head)
{
    // 44 bytes are needed because the signature occupies offsets 40 to 43.
    return head.size() >= 44 && u32(head, 0) == kEmfHeaderType && u32(head, 40) == kEmfSignature;
}

bool isPlaceableWmf(const QByteArray& head)
{
    return head.size() >= 4 && u32(head, 0) == kPlaceableKey;
}

// The metafile header of a Windows metafile without a placeable header:
// type 1 or 2, header size 9 words, version 0x100 or 0x300.
bool isBareWmf(const QByteArray& head)
{
    // Only the first six of the 18 bytes are checked, but all 18 must be present.
    return head.size() >= kWmfHeaderSize && (u16(head, 0) == 1 || u16(head, 0) == 2) && u16(head, 2) == 9 &&
           (u16(head, 4) == 0x100 || u16(head, 4) == 0x300);
}

struct Loaded {
    std::optional<PictureFile> picture;
    QString error;
};

Loaded failed(const QString& why)
{
    return {std::nullopt, why};
}

Loaded metafile(PictureFile::Kind kind, std::optional<QSize> size, QByteArray bytes)
{
    if (!size)
        return failed(kind == PictureFile::Kind::EnhancedMetafile ? QStringLiteral("the enhanced metafile has no size")
                                                                  : QStringLiteral("the Windows metafile has no size"));
    PictureFile picture;
    picture.kind = kind;
    picture.sizeHimetric = *size;
    picture.bytes = std::move(bytes);
    return {std::move(picture), {}};
}

Loaded loadEmf(QByteArray bytes)
{
    // Bytes 4 to 7 hold the header record's size, which cannot be larger than the file.
    if (bytes.size() < kEmfHeaderMinimum || std::uint64_t(u32(bytes, 4)) > std::uint64_t(bytes.size()))
        return failed(QStringLiteral("damaged enhanced metafile header"));
    // The frame, hundredths of a millimetre: left, top, right, bottom.
    const double width = double(i32(bytes, 32)) - i32(bytes, 24);
    const double height = double(i32(bytes, 36)) - i32(bytes, 28);
    return metafile(PictureFile::Kind::EnhancedMetafile, himetric(width, height), std::move(bytes));
}

Loaded loadWmf(QByteArray bytes)
{
    // The bare metafile header must follow right after the 22-byte placeable header.
    if (bytes.size() < kPlaceableSize + kWmfHeaderSize || !isBareWmf(bytes.mid(kPlaceableSize, kWmfHeaderSize)))
        return failed(QStringLiteral("damaged Windows metafile header"));
    // The box in logical units, and how many of them make an inch.
    const std::uint16_t inch = u16(bytes, 14);
    if (inch == 0)
        return failed(QStringLiteral("the Windows metafile has no size"));
    // Example: a box of 0, 0, 1440, 720 at 1440 units per inch gives 2540 x 1270. abs accepts a
    // box given right to left or bottom to top.
    const double width = std::abs(double(i16(bytes, 10)) - i16(bytes, 6)) * kHimetricPerInch / inch;
    const double height = std::abs(double(i16(bytes, 12)) - i16(bytes, 8)) * kHimetricPerInch / inch;
    return metafile(PictureFile::Kind::WindowsMetafile, himetric(width, height), std::move(bytes));
}

Loaded loadBitmap(QFile& file)
{
    QImageReader reader(&file);
    // The content, not the file name, decides the format, so a renamed file is still recognised or
    // refused.
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (std::find(kBitmapFormats.begin(), kBitmapFormats.end(), format) == kBitmapFormats.end())
        return failed(QStringLiteral("not a picture file"));
    // A decoded image keeps this fresh-image resolution when its file states none, which is how
    // the lambda detects that case. A file stating exactly this value is therefore treated as
    // stating none.
    const int unstatedDotsPerMetre = QImage(1, 1, QImage::Format_RGB32).dotsPerMeterX();
    QImage image = reader.read();
    if (image.isNull())
        return failed(
            QStringLiteral("cannot decode the %1 bitmap: %2").arg(QString::fromLatin1(format), reader.errorString()));
    // QImage keeps its default resolution when the file states none.
    const auto inches = [&](int pixels, int dotsPerMetre) {
        if (dotsPerMetre <= 0 || dotsPerMetre == unstatedDotsPerMetre)
            return pixels / kDefaultBitmapDpi;
        // A metre is 39.37 inches. A file stating 11811 dots per metre is 300 dpi, so 300 pixels
        // make one inch, which is 2540 himetric.
        return pixels / (dotsPerMetre * 0.0254);
    };
    const std::optional<QSize> size = himetric(inches(image.width(), image.dotsPerMeterX()) * kHimetricPerInch,
                                               inches(image.height(), image.dotsPerMeterY()) * kHimetricPerInch);
    if (!size)
        return failed(QStringLiteral("the bitmap has no size"));
    PictureFile picture;
    picture.kind = PictureFile::Kind::Bitmap;
    picture.sizeHimetric = *size;
    picture.image = std::move(image);
    return {std::move(picture), {}};
}

Loaded load(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return failed(QStringLiteral("no such file"));
    // Devices and pipes could feed the loader without end.
    if (!info.isFile())
        return failed(QStringLiteral("not a regular file"));
    // Checked before opening; the read below is capped at the same limit in case the file grows
    // meanwhile.
    if (info.size() > kMaxPictureFileBytes)
        return failed(QStringLiteral("larger than %1 MB").arg(kMaxPictureFileBytes >> 20));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(file.errorString());
    // peek leaves the read position at 0, so both the metafile read and the image reader see the
    // whole file.
    const QByteArray head = file.peek(44);
    if (isEmf(head) || isPlaceableWmf(head)) {
        QByteArray bytes = file.read(std::min(file.size(), kMaxPictureFileBytes));
        if (file.error() != QFileDevice::NoError)
            return failed(file.errorString());
        return isEmf(head) ? loadEmf(std::move(bytes)) : loadWmf(std::move(bytes));
    }
    // Without a placeable header there is no box or units per inch from which to size the picture.
    if (isBareWmf(head))
        return failed(QStringLiteral("a Windows metafile without a placeable header has no size"));
    return loadBitmap(file);
}

} // namespace

std::optional<PictureFile> loadPicture(const QString& path, QString* error)
{
    Loaded loaded = load(path);
    if (!loaded.picture) {
        qCDebug(lcPlatform) << "cannot load picture" << path << loaded.error;
        // error is written only on failure and only when a pointer is given.
        if (error)
            *error = loaded.error;
    }
    return std::move(loaded.picture);
}

} // namespace platform
