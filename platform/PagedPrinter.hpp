#pragma once

#include "platform/Printer.hpp"

#include <QPainter>
#include <QPrinter>

#include <memory>

class QTemporaryFile;

namespace platform {

// A printer that paints through QPrinter into PDF: into PDF files, or into a
// document that goes to a CUPS queue as a job of its own, where the
// scheduler's answer decides whether it printed.
class PagedPrinter final : public Printer {
public:
    // The CUPS queue named queue, at its own resolution and with its own
    // printable area; null when CUPS has no such queue or it is unusable.
    static std::unique_ptr<PagedPrinter> cupsPrinter(const QString& queue);

    // The user's default CUPS queue, looked up again whenever a document
    // starts: a queue made the default after this printer was made gets the
    // next document, and while none is configured documents go to PDF files
    // in pdfFolder as pdfPrinter's do. A scheduler that stops answering after
    // a queue was found fails the document rather than turning it into a
    // file nobody asked for.
    static std::unique_ptr<PagedPrinter> defaultPrinter(const QString& pdfFolder);

    // A 600-dpi A4 printer whose every document becomes a new PDF file in
    // `folder`, named "Marvisten-<date>-<time>.pdf", or with "-2", "-3", ...
    // before ".pdf" where that name is taken: a file already there is never
    // replaced.
    static std::unique_ptr<PagedPrinter> pdfPrinter(const QString& folder);

    // The same printer writing every document to `file`, replacing it.
    static std::unique_ptr<PagedPrinter> pdfFilePrinter(const QString& file);

    ~PagedPrinter() override;

    // The queue's name, or where the PDF files go.
    QString description() const override;

    // Path of the PDF file of the last document begun; empty for a queue.
    QString lastOutputFile() const { return lastOutputFile_; }

private:
    enum class Target { Queue, PdfFolder, PdfFile };

    // model describes a queue's paper and margins (null for PDF files);
    // device is the PDF device that every target paints on.
    PagedPrinter(Target target, std::unique_ptr<QPrinter> model, std::unique_ptr<QPrinter> device);

    bool applyLayout(QPageLayout& layout) override;
    bool beginDocument() override;
    void drawPicture(const Picture& picture, const QRectF& target) override;
    void drawText(const QString& text, const QPointF& topLeft, const QFont& font) override;
    void startNextPage() override;
    bool finishDocument() override;

    // Binds this printer to the default queue of the moment, or to PDF
    // files while there is none. False, with the reason set, when the
    // document cannot go anywhere the user expects.
    bool followDefault();
    bool bindQueue(const QString& queue);
    void bindPdfFolder();
    bool beginPainting();
    bool handOverToQueue(bool written);

    Target target_;
    bool followsDefault_ = false;
    QString queue_;
    std::unique_ptr<QPrinter> model_;
    std::unique_ptr<QPrinter> device_;
    std::unique_ptr<QTemporaryFile> spool_; // a queue's document until the scheduler has it
    QPainter painter_;
    QString pdfFolder_;
    QString pdfFile_;
    QString lastOutputFile_;
};

} // namespace platform
