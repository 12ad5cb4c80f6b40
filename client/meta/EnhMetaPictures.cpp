// Pictures placed on a page: bitmaps, enhanced and Windows metafiles.

#include "client/meta/EnhMeta.hpp"

#include "client/meta/device/EmfPlayer.hpp"
#include "client/meta/device/EmfReader.hpp"
#include "client/meta/device/EmfRecorder.hpp"
#include "client/meta/device/Numbers.hpp"
#include "client/meta/device/WmfPlayer.hpp"
#include "platform/Printer.hpp"

#include <QPainter>

#include <algorithm>
#include <span>

namespace meta {

namespace {

using Kind = platform::PictureFile::Kind;

// Builds the PictureError that the picture calls throw, with the path and the reason in one
// message.
PictureError cannotPlace(const QString& path, const QString& why)
{
    return PictureError(QStringLiteral("cannot place picture %1: %2").arg(path, why).toStdString());
}

// A view of the array's bytes with no copy, so it is valid only while data lives and is unchanged.
std::span<const std::uint8_t> bytesOf(const QByteArray& data)
{
    return {reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size())};
}

// The bitmap's pixels as they show on paper: what is transparent shows the
// white of the page.
QImage onPaper(const QImage& image)
{
    // A bitmap without alpha is only converted. One with alpha is painted over a white RGB32
    // canvas, so each transparent or partly transparent pixel takes on the page's white.
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage paper(image.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, image);
    return paper;
}

} // namespace

// Checks the divisor before reading the file, so a zero or negative sc throws before pictureWidth
// or pictureHeight can divide by it. A file that does not load, or loads as another kind, also
// throws. Example: a bitmap named in Emf throws "not an enhanced metafile".
platform::PictureFile EnhMeta::loadPictureFor(const QString& path, Kind kind, std::int32_t sc) const
{
    if (sc <= 0)
        throw cannotPlace(path, QStringLiteral("the size divisor %1 is not a positive whole number").arg(sc));
    QString why;
    std::optional<platform::PictureFile> picture = platform::loadPicture(path, &why);
    if (!picture)
        throw cannotPlace(path, why);
    // The reason names the kind the call asked for, not the kind the file turned out to be.
    if (picture->kind != kind) {
        switch (kind) {
        case Kind::Bitmap:
            throw cannotPlace(path, QStringLiteral("not a bitmap"));
        case Kind::EnhancedMetafile:
            throw cannotPlace(path, QStringLiteral("not an enhanced metafile"));
        case Kind::WindowsMetafile:
            throw cannotPlace(path, QStringLiteral("not a Windows metafile"));
        }
    }
    return std::move(*picture);
}

// dpi / 254 is pixels per tenth of a millimetre, and himetric / 10 is tenths of a millimetre,
// divided once more by sc. Example: 600 dpi, 2540 himetric and sc 1 give 600 pixels; sc 2 gives
// 300. The result is capped at kCoordinateLimit.
double EnhMeta::pictureWidth(const platform::PictureFile& picture, std::int32_t sc) const
{
    return std::min(dpiX_ / 254.0 * picture.sizeHimetric.width() / (sc * 10.0), double(kCoordinateLimit));
}

double EnhMeta::pictureHeight(const platform::PictureFile& picture, std::int32_t sc) const
{
    return std::min(dpiY_ / 254.0 * picture.sizeHimetric.height() / (sc * 10.0), double(kCoordinateLimit));
}

QRectF EnhMeta::metafileBox(const platform::PictureFile& picture, std::int32_t x, std::int32_t y, std::int32_t sc) const
{
    // Each far edge is rounded once, from the unrounded position plus the
    // size.
    const double right = deviceX(x) + pictureWidth(picture, sc);
    const double bottom = deviceY(y) + pictureHeight(picture, sc);
    // The near corner is rounded by toX and toY on its own, so left and top match the other
    // shapes' placement.
    return QRectF(QPointF(toX(x), toY(y)), QPointF(roundEven(right), roundEven(bottom)));
}

void EnhMeta::Bitmap(const QString& fbitmap, std::int32_t x, std::int32_t y, std::int32_t sc)
{
    record(u"Bitmap", fbitmap, x, y, sc);
    // The file is loaded and checked before the page test, so a bad picture throws even when no
    // page is open.
    const platform::PictureFile picture = loadPictureFor(fbitmap, Kind::Bitmap, sc);
    if (!hasPage())
        return;
    const QImage pixels = onPaper(picture.image);
    // RGB32 scanlines are width times four bytes, so the rows hold no padding and width * height
    // words cover every pixel. The span points into pixels, which must outlive the stretchImage
    // call.
    const ImagePixels image{pixels.width(), pixels.height(),
                            std::span(reinterpret_cast<const std::uint32_t*>(pixels.constBits()),
                                      std::size_t(pixels.width()) * std::size_t(pixels.height()))};
    const std::int32_t left = toX(x);
    const std::int32_t top = toY(y);
    // Here the far edges are the rounded near edge plus the rounded size. metafileBox instead
    // rounds each far edge from the unrounded position, so the two can differ by a pixel.
    pageDC_->stretchImage(
        {left, top, left + roundEven(pictureWidth(picture, sc)), top + roundEven(pictureHeight(picture, sc))}, image);
}

void EnhMeta::Emf(const QString& emfname, std::int32_t x, std::int32_t y, std::int32_t sc)
{
    record(u"Emf", emfname, x, y, sc);
    const platform::PictureFile picture = loadPictureFor(emfname, Kind::EnhancedMetafile, sc);
    EmfFile file;
    std::string error;
    // The parse only checks that the bytes read. file is not used again, and playEmf replays the
    // raw bytes.
    if (!parseEmf(bytesOf(picture.bytes), file, error))
        throw cannotPlace(emfname, QStringLiteral("damaged enhanced metafile (%1)").arg(QString::fromStdString(error)));
    if (!hasPage())
        return;
    playEmf(bytesOf(picture.bytes), *pageDC_, metafileBox(picture, x, y, sc));
}

void EnhMeta::Wmf(const QString& wmfname, std::int32_t x, std::int32_t y, std::int32_t sc)
{
    record(u"Wmf", wmfname, x, y, sc);
    const platform::PictureFile picture = loadPictureFor(wmfname, Kind::WindowsMetafile, sc);
    // Converted first: an enhanced metafile whose frame is the picture's
    // size, drawn in the printer's pixels, played like any other.
    const ReferenceDevice reference = printer_.referenceDevice();
    const QSize size = picture.sizeHimetric;
    EmfRecorder converted(reference, {0, 0, size.width(), size.height()});
    // Pixels per millimetre of the reference device, with each count raised to at least 1 so that
    // a zero never divides. The frame is in hundredths of a millimetre, so size * pixelsPerMm /
    // 100 gives pixels. Example: 2540 at 23.6 px/mm gives about 600.
    const double pixelsPerMmX = double(std::max(1, reference.widthPixels)) / std::max(1, reference.widthMillimetres);
    const double pixelsPerMmY = double(std::max(1, reference.heightPixels)) / std::max(1, reference.heightMillimetres);
    const PlayResult played =
        playWmf(bytesOf(picture.bytes), converted,
                QRectF(0, 0, size.width() * pixelsPerMmX / 100, size.height() * pixelsPerMmY / 100));
    // A playback failure throws with the player's own error text, and nothing is drawn.
    if (!played.ok)
        throw cannotPlace(wmfname,
                          QStringLiteral("damaged Windows metafile (%1)").arg(QString::fromStdString(played.error)));
    const std::vector<std::uint8_t> emf = converted.finish();
    // An empty result from finish is taken as a failed conversion.
    if (emf.empty())
        throw cannotPlace(wmfname, QStringLiteral("cannot convert the Windows metafile"));
    if (!hasPage())
        return;
    playEmf(emf, *pageDC_, metafileBox(picture, x, y, sc));
}

} // namespace meta
