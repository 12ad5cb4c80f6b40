#pragma once

#include "platform/Picture.hpp"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace meta {

// A page file loaded as a picture: its size is the frame the page was opened
// with, and it paints itself through the EMF player. The preview shows it and
// the printer prints it with the same render().
class PagePicture final : public platform::Picture {
public:
    // Page files larger than this are refused; a practice-sheet page is
    // about 100 KB.
    static constexpr qint64 kMaxBytes = 256LL << 20;

    // The picture of the page file at path; null when the file cannot be
    // read, is too large or is no EMF file (why goes to the log).
    static std::shared_ptr<const PagePicture> load(const QString& path);

    QSize sizeHimetric() const override { return size_; }
    void render(QPainter& painter, const QRectF& target) const override;

private:
    PagePicture(std::vector<std::uint8_t> bytes, QSize size);

    std::vector<std::uint8_t> bytes_;
    QSize size_;
};

} // namespace meta
