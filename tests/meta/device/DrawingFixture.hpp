#pragma once

// What the device tests draw with and compare: the 宋体 test font, a blank
// page, a drawing painted straight through the painter device, and a
// metafile played by one of the players.

#include "client/meta/device/DeviceContext.hpp"
#include "client/meta/device/EmfPlayer.hpp"
#include "client/meta/device/PainterDevice.hpp"

#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <vector>

namespace meta::test {

using Drawing = std::function<void(DeviceContext&)>;

// renderEmf or renderWmf.
using Render = PlayResult (*)(std::span<const std::uint8_t>, QPainter&, const QRectF&);

// 宋体 of the given height (negative: character height), turned by
// escapement tenths of a degree.
inline LogFont songFont(std::int32_t height, std::int32_t escapement = 0)
{
    LogFont f;
    f.height = height;
    f.escapement = escapement;
    f.orientation = escapement;
    f.faceName = u"宋体";
    return f;
}

// White paper, one pixel a device pixel.
inline QImage blankPage(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// draw painted straight onto blank paper through the painter device.
inline QImage drawnDirectly(QSize size, const Drawing& draw)
{
    QImage image = blankPage(size);
    QPainter painter(&image);
    {
        PainterDevice dc(painter);
        draw(dc);
    }
    return image;
}

// The metafile in bytes played onto blank paper by render, its picture
// filling target (the whole paper when target is empty).
inline QImage played(Render render, std::span<const std::uint8_t> bytes, QSize size, PlayResult& result,
                     QRectF target = QRectF())
{
    QImage image = blankPage(size);
    QPainter painter(&image);
    result = render(bytes, painter, target.isEmpty() ? QRectF(QPointF(0, 0), size) : target);
    return image;
}

// The paper the players' tests play their pictures onto, in pixels.
inline const QSize kPictureSize(200, 150);

// Little-endian fields written into a file's bytes, to damage or extend it.
inline void put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value)
{
    std::memcpy(bytes.data() + at, &value, 2);
}

inline void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

// A way to damage a metafile, and what its player makes of it.
struct Damage {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> apply;
    bool parses; // false: the whole file is refused; true: the damaged record is skipped
};

// How many pixels of two images of the same size differ.
inline int differingPixels(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    }
    return n;
}

} // namespace meta::test
