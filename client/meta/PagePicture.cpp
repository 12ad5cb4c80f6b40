/*
 * Loads a page file whole into memory and parses it as EMF, keeping the bytes and a size taken
 * from the header's frame; rendering replays those bytes through the EMF player each time. Loading
 * checks readability, size, a complete read and parsing in turn, and the first check that fails
 * gives null and a debug log line.
 */
#include "client/meta/PagePicture.hpp"

#include "client/meta/Logging.hpp"
#include "client/meta/device/EmfPlayer.hpp"
#include "client/meta/device/EmfReader.hpp"

#include <QFile>

#include <algorithm>
#include <limits>

namespace meta {

PagePicture::PagePicture(std::vector<std::uint8_t> bytes, QSize size)
    : bytes_(std::move(bytes))
    , size_(size)
{
}

std::shared_ptr<const PagePicture> PagePicture::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcMeta) << "page file not readable:" << path << file.errorString();
        return nullptr;
    }
    // The size is checked before the buffer is made, so an oversized file never gets one.
    if (file.size() > kMaxBytes) {
        qCDebug(lcMeta) << "page file too large:" << path << file.size();
        return nullptr;
    }
    std::vector<std::uint8_t> bytes(std::size_t(file.size()));
    if (file.read(reinterpret_cast<char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size())) {
        qCDebug(lcMeta) << "page file not read whole:" << path << file.errorString();
        return nullptr;
    }
    EmfFile parsed;
    std::string error;
    if (!parseEmf(bytes, parsed, error)) {
        qCDebug(lcMeta) << "not a page file:" << path << error.c_str();
        return nullptr;
    }
    const Rect& frame = parsed.header.frame;
    // Each side is the far edge minus the near one, taken in 64 bits and clamped to 0..INT32_MAX:
    // a frame from -10 to 2000 gives 2010, and a reversed frame gives 0.
    const auto extent = [](std::int32_t from, std::int32_t to) {
        return int(std::clamp<std::int64_t>(std::int64_t(to) - from, 0, std::numeric_limits<std::int32_t>::max()));
    };
    const QSize size(extent(frame.left, frame.right), extent(frame.top, frame.bottom));
    return std::shared_ptr<const PagePicture>(new PagePicture(std::move(bytes), size));
}

void PagePicture::render(QPainter& painter, const QRectF& target) const
{
    renderEmf(bytes_, painter, target);
}

} // namespace meta
