/*
 * A test printer that records instead of drawing: beginDocument() starts running_ with one empty
 * page, drawPicture() and drawText() append items to its last page, startNextPage() adds a page
 * and finishDocument() moves the document into documents_. Drawing needs beginDocument() first,
 * since items go to running_.last().
 */
#include "platform/FixedPrinter.hpp"

#include <QPageSize>

namespace platform {

namespace {

QMarginsF borderMillimetres()
{
    // 100 pixels at 600 dpi are 100 × 25.4 / 600 ≈ 4.23 mm, the border in the page layout's unit.
    const double border = 100 * 25.4 / FixedPrinter::kResolution;
    return {border, border, border, border};
}

} // namespace

FixedPrinter::FixedPrinter()
    : Printer(kResolution, kResolution,
              QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, borderMillimetres(), QPageLayout::Millimeter,
                          borderMillimetres()))
{
}

QString FixedPrinter::description() const
{
    return QStringLiteral("fixed 600-dpi A4 test printer");
}

bool FixedPrinter::applyLayout(QPageLayout& layout)
{
    // Whatever margins are asked for, the fixed border replaces them; the rest of the layout
    // stays, and it is always accepted.
    layout.setMargins(borderMillimetres());
    return true;
}

bool FixedPrinter::beginDocument()
{
    running_ = Document{Page{}};
    return true;
}

void FixedPrinter::drawPicture(const Picture& picture, const QRectF& target)
{
    running_.last().append(Item{target, picture.sizeHimetric(), QString()});
}

void FixedPrinter::drawText(const QString& text, const QPointF& topLeft, const QFont&)
{
    // A text is recorded by its top-left corner with an empty size; the font is not kept.
    running_.last().append(Item{QRectF(topLeft, QSizeF()), QSize(), text});
}

void FixedPrinter::startNextPage()
{
    running_.append(Page{});
}

bool FixedPrinter::finishDocument()
{
    documents_.append(running_);
    running_.clear();
    return true;
}

} // namespace platform
