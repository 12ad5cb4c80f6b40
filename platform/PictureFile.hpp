#pragma once

// The picture loader: turns a bitmap or metafile file into a picture with
// its kind, its physical size in hundredths of a millimetre and its content.
// Bitmaps (BMP, GIF, JPEG, PNG, ICO) are decoded with QImage; enhanced and
// Windows metafiles are recognised by their headers and kept as bytes for
// the page engine's players, which check every record as they play it.
//
// Physical sizes: an enhanced metafile's frame (a page file of 200 mm by
// 250 mm gives 20000 x 25000); a Windows metafile's placeable header (its
// box in units of 1/inch of an inch); a bitmap's pixels at the resolution
// stored in the file, or at 96 per inch when it stores none (a 96-pixel
// square without one gives 2540 x 2540).

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace platform {

struct PictureFile {
    enum class Kind { Bitmap, EnhancedMetafile, WindowsMetafile };

    Kind kind = Kind::Bitmap;
    QSize sizeHimetric; // hundredths of a millimetre, both at least 1
    QImage image;       // bitmaps
    QByteArray bytes;   // metafiles: the whole file
};

// The most bytes a picture file may have.
inline constexpr qint64 kMaxPictureFileBytes = qint64(256) << 20;

// Loads the picture in the file at path. On failure returns nothing and
// puts the reason into error, e.g. "not a picture file" or "a Windows
// metafile without a placeable header has no size".
std::optional<PictureFile> loadPicture(const QString& path, QString* error = nullptr);

} // namespace platform
