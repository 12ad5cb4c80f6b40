#include "platform/PagedPrinter.hpp"

#include "platform/Folders.hpp"
#include "platform/Logging.hpp"

#include <QDateTime>
#include <QFile>
#include <QPrinterInfo>

namespace platform {

namespace {

constexpr int kPdfResolution = 600;

// Creates an empty file named stem.pdf in folder, or stem-2.pdf, stem-3.pdf,
// ... where the name is taken, and returns its path. Creating it exclusively
// keeps a file of the same name, made meanwhile by anyone, from being
// replaced. Empty when no file can be made there.
QString createFreePdfFile(const QString& folder, const QString& stem)
{
    constexpr int kMostTries = 1000;
    for (int n = 1; n <= kMostTries; ++n) {
        const QString suffix = n == 1 ? QString() : QStringLiteral("-%1").arg(n);
        const QString path = QStringLiteral("%1/%2%3.pdf").arg(folder, stem, suffix);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            return path;
        }
        if (!file.exists()) {
            qCWarning(lcPlatform) << "cannot create" << path << file.errorString();
            return {};
        }
    }
    return {};
}

} // namespace

PagedPrinter::PagedPrinter(std::unique_ptr<QPrinter> device, bool toPdf, const QString& pdfFolder)
    : Printer(device->resolution(), device->resolution(), device->pageLayout())
    , device_(std::move(device))
    , toPdf_(toPdf)
    , pdfFolder_(pdfFolder)
{
}

std::unique_ptr<PagedPrinter> PagedPrinter::defaultCupsPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        return nullptr;
    }
    auto device = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (!device->isValid()) {
        qCWarning(lcPlatform) << "default printer" << info.printerName() << "is not usable";
        return nullptr;
    }
    device->setFullPage(false);
    return std::unique_ptr<PagedPrinter>(new PagedPrinter(std::move(device), false, QString()));
}

std::unique_ptr<PagedPrinter> PagedPrinter::pdfPrinter(const QString& folder)
{
    auto device = std::make_unique<QPrinter>(QPrinter::HighResolution);
    device->setOutputFormat(QPrinter::PdfFormat);
    device->setResolution(kPdfResolution);
    device->setFullPage(false);
    // Paper printers cannot print to the edge; keep a margin like theirs so
    // that pages laid out for the printable area look the same in the PDF.
    device->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(4.23, 4.23, 4.23, 4.23), QPageLayout::Millimeter));
    return std::unique_ptr<PagedPrinter>(new PagedPrinter(std::move(device), true, folder));
}

std::unique_ptr<PagedPrinter> PagedPrinter::pdfFilePrinter(const QString& file)
{
    std::unique_ptr<PagedPrinter> printer = pdfPrinter(QString());
    printer->pdfFile_ = file;
    return printer;
}

QString PagedPrinter::description() const
{
    if (!toPdf_) {
        return device_->printerName();
    }
    if (!pdfFile_.isEmpty()) {
        return QStringLiteral("PDF file %1").arg(pdfFile_);
    }
    return QStringLiteral("PDF file in %1").arg(pdfFolder_);
}

bool PagedPrinter::applyLayout(QPageLayout& layout)
{
    // During a document the new layout takes effect from the next page.
    if (!device_->setPageLayout(layout)) {
        return false;
    }
    layout = device_->pageLayout();
    return true;
}

bool PagedPrinter::beginDocument()
{
    if (toPdf_) {
        if (!pdfFile_.isEmpty()) {
            lastOutputFile_ = pdfFile_;
        } else if (pdfFolder_.isEmpty()) {
            return false; // no private folder to write into
        } else {
            const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
            lastOutputFile_ = createFreePdfFile(pdfFolder_, QStringLiteral("Marvisten-") + stamp);
            if (lastOutputFile_.isEmpty()) {
                return false;
            }
        }
        device_->setOutputFileName(lastOutputFile_);
    }
    device_->setDocName(QStringLiteral("Marvisten"));
    if (painter_.begin(device_.get())) {
        return true;
    }
    if (toPdf_ && pdfFile_.isEmpty()) {
        QFile::remove(lastOutputFile_); // the empty file that held the name
    }
    return false;
}

void PagedPrinter::drawPicture(const Picture& picture, const QRectF& target)
{
    painter_.save();
    picture.render(painter_, target);
    painter_.restore();
}

void PagedPrinter::drawText(const QString& text, const QPointF& topLeft, const QFont& font)
{
    painter_.save();
    painter_.setFont(font);
    painter_.setPen(Qt::black);
    painter_.drawText(QRectF(topLeft, QSizeF(device_->width(), device_->height())),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    painter_.restore();
}

void PagedPrinter::startNextPage()
{
    if (!device_->newPage()) {
        qCDebug(lcPlatform) << "printer refused a new page";
    }
}

void PagedPrinter::finishDocument()
{
    painter_.end();
}

std::unique_ptr<Printer> openDefaultPrinter()
{
    if (auto cups = PagedPrinter::defaultCupsPrinter()) {
        return cups;
    }
    const QString folder = documentsFolder();
    qCInfo(lcPlatform) << "no printer configured; printing to PDF files in" << folder;
    return PagedPrinter::pdfPrinter(folder);
}

} // namespace platform
