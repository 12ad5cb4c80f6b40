#pragma once

#include "platform/Printer.hpp"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

namespace platform {

// A 600-dpi A4 printer with a 100-pixel unprintable border that keeps what is
// printed on it as a list of documents, pages and items. Tests use it to see
// what would have reached paper, on any machine.
class FixedPrinter final : public Printer {
public:
    static constexpr int kResolution = 600;

    struct Item {
        QRectF target;         // device pixels from the printable area's corner
        QSize pictureHimetric; // the picture's size; empty for a text
        QString text;          // the printed text; empty for a picture
    };
    using Page = QList<Item>;
    using Document = QList<Page>;

    FixedPrinter();

    QString description() const override;

    // Finished documents, oldest first.
    const QList<Document>& documents() const { return documents_; }

private:
    bool applyLayout(QPageLayout& layout) override;
    bool beginDocument() override;
    void drawPicture(const Picture& picture, const QRectF& target) override;
    void drawText(const QString& text, const QPointF& topLeft, const QFont& font) override;
    void startNextPage() override;
    bool finishDocument() override;

    QList<Document> documents_;
    Document running_;
};

} // namespace platform
