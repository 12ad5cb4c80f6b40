#pragma once

#include "platform/Printer.hpp"

#include <QPainter>
#include <QPrinter>

#include <memory>

namespace platform {

// A printer that paints through QPrinter: either a CUPS queue or PDF files.
class PagedPrinter final : public Printer {
public:
    // The system's default CUPS printer at its own resolution; null when no
    // printer is configured.
    static std::unique_ptr<PagedPrinter> defaultCupsPrinter();

    // A 600-dpi A4 printer whose every document becomes a new PDF file in
    // `folder`, named "Marvisten-<date>-<time>.pdf", or with "-2", "-3", ...
    // before ".pdf" where that name is taken: a file already there is never
    // replaced.
    static std::unique_ptr<PagedPrinter> pdfPrinter(const QString& folder);

    // The same printer writing every document to `file`, replacing it.
    static std::unique_ptr<PagedPrinter> pdfFilePrinter(const QString& file);

    QString description() const override;

    // Path of the PDF file of the last document begun; empty for CUPS.
    QString lastOutputFile() const { return lastOutputFile_; }

private:
    PagedPrinter(std::unique_ptr<QPrinter> device, bool toPdf, const QString& pdfFolder);

    bool applyLayout(QPageLayout& layout) override;
    bool beginDocument() override;
    void drawPicture(const Picture& picture, const QRectF& target) override;
    void drawText(const QString& text, const QPointF& topLeft, const QFont& font) override;
    void startNextPage() override;
    void finishDocument() override;

    std::unique_ptr<QPrinter> device_;
    QPainter painter_;
    bool toPdf_;
    QString pdfFolder_;
    QString pdfFile_;
    QString lastOutputFile_;
};

} // namespace platform
