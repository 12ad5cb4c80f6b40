/*
 * Implements a printer that paints every document with one QPainter onto a PDF-writing QPrinter
 * held in device_. For a CUPS queue, a second QPrinter bound to the queue (model_) supplies the
 * resolution and margins that the device copies. The queue's document is spooled to a temporary
 * PDF and submitted as a job when it ends. The base class drives the order: beginDocument when
 * drawing first happens, then drawPicture, drawText and startNextPage, then finishDocument. A
 * printer made by defaultPrinter looks up the default queue again at each beginDocument. It may
 * rebind to another queue or to PDF files, reporting the new resolution and layout to the base
 * through adoptDevice.
 */
#include "platform/PagedPrinter.hpp"

#include "platform/CupsScheduler.hpp"
#include "platform/Folders.hpp"
#include "platform/Logging.hpp"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPrinterInfo>
#include <QTemporaryFile>

namespace platform {

namespace {

// Resolution of every PDF-folder and PDF-file device; a queue's device takes the queue's own
// resolution instead.
constexpr int kPdfResolution = 600;
// Used as the PDF title, the CUPS job name and the first part of generated file names.
const QString kDocumentName = QStringLiteral("Marvisten");

// Paper printers cannot print to the edge; PDF files keep a margin like
// theirs so that pages laid out for the printable area look the same there.
QPageLayout pdfLayout(const QPageSize& paper, QPageLayout::Orientation orientation)
{
    // The margin is 4.23 mm on each side, so A4 portrait leaves a printable area of 201.54 by
    // 288.54 mm.
    return QPageLayout(paper, orientation, QMarginsF(4.23, 4.23, 4.23, 4.23), QPageLayout::Millimeter);
}

std::unique_ptr<QPrinter> pdfDevice(int resolution, const QPageLayout& layout)
{
    auto device = std::make_unique<QPrinter>(QPrinter::HighResolution);
    device->setOutputFormat(QPrinter::PdfFormat);
    device->setResolution(resolution);
    // With full page off, the painter's origin is the printable area's corner, which is where the
    // base class's toDevice measures from.
    device->setFullPage(false);
    device->setPageLayout(layout);
    return device;
}

// What CUPS says of a queue: its resolution and, for each paper, its
// printable area. Null when Qt does not know the queue.
std::unique_ptr<QPrinter> queueModel(const QString& queue)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(queue);
    if (info.isNull()) {
        return nullptr;
    }
    // Built from the queue's info, so resolution and page layout, margins included, are what Qt
    // reports for that queue.
    auto model = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (!model->isValid()) {
        qCWarning(lcPlatform) << "printer" << queue << "is not usable";
        return nullptr;
    }
    model->setFullPage(false);
    return model;
}

// Creates an empty file named stem.pdf in folder, or stem-2.pdf, stem-3.pdf,
// ... where the name is taken, and returns its path. Creating it exclusively
// keeps a file of the same name, made meanwhile by anyone, from being
// replaced. Empty when no file can be made there.
QString createFreePdfFile(const QString& folder, const QString& stem)
{
    constexpr int kMostTries = 1000;
    // Example: with stem.pdf and stem-2.pdf already present, tries 1 and 2 fail on an existing
    // file and try 3 creates stem-3.pdf.
    for (int n = 1; n <= kMostTries; ++n) {
        const QString suffix = n == 1 ? QString() : QStringLiteral("-%1").arg(n);
        const QString path = QStringLiteral("%1/%2%3.pdf").arg(folder, stem, suffix);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            return path;
        }
        // The open failed with no file of that name there, so the cause is not a taken name and
        // further names would fail too.
        if (!file.exists()) {
            qCWarning(lcPlatform) << "cannot create" << path << file.errorString();
            return {};
        }
    }
    // Every one of the 1000 names was taken.
    return {};
}

} // namespace

// device must not be null, since it is dereferenced to seed the base class's resolution and
// layout; model may be null.
PagedPrinter::PagedPrinter(Target target, std::unique_ptr<QPrinter> model, std::unique_ptr<QPrinter> device)
    : Printer(device->resolution(), device->resolution(), device->pageLayout())
    , target_(target)
    , model_(std::move(model))
    , device_(std::move(device))
{
}

PagedPrinter::~PagedPrinter() = default;

std::unique_ptr<PagedPrinter> PagedPrinter::cupsPrinter(const QString& queue)
{
    std::unique_ptr<QPrinter> model = queueModel(queue);
    if (!model) {
        return nullptr;
    }
    // The PDF device copies the queue's resolution and printable area, so what is painted lines up
    // with what the queue can print.
    std::unique_ptr<QPrinter> device = pdfDevice(model->resolution(), model->pageLayout());
    std::unique_ptr<PagedPrinter> printer(new PagedPrinter(Target::Queue, std::move(model), std::move(device)));
    printer->queue_ = queue;
    return printer;
}

std::unique_ptr<PagedPrinter> PagedPrinter::defaultPrinter(const QString& pdfFolder)
{
    const cups::DefaultQueue found = cups::lookUpDefaultQueue();
    std::unique_ptr<PagedPrinter> printer;
    // Any status other than Found, or a queue Qt cannot use, falls back to PDF files below.
    if (found.status == cups::DefaultQueue::Found) {
        printer = cupsPrinter(found.queue);
    }
    if (!printer) {
        qCInfo(lcPlatform) << "no printer configured (" << found.reason << "); printing to PDF files in" << pdfFolder;
        printer = pdfPrinter(pdfFolder);
    }
    // Set on either target, so beginDocument looks up the default again. pdfFolder_ is kept even
    // for a queue, giving bindPdfFolder somewhere to write if the default goes away.
    printer->followsDefault_ = true;
    printer->pdfFolder_ = pdfFolder;
    return printer;
}

std::unique_ptr<PagedPrinter> PagedPrinter::pdfPrinter(const QString& folder)
{
    std::unique_ptr<PagedPrinter> printer(
        new PagedPrinter(Target::PdfFolder, nullptr,
                         pdfDevice(kPdfResolution, pdfLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait))));
    printer->pdfFolder_ = folder;
    return printer;
}

std::unique_ptr<PagedPrinter> PagedPrinter::pdfFilePrinter(const QString& file)
{
    // An empty folder does no harm here, because the PdfFile branch of beginDocument never reads
    // pdfFolder_.
    std::unique_ptr<PagedPrinter> printer = pdfPrinter(QString());
    printer->target_ = Target::PdfFile;
    printer->pdfFile_ = file;
    return printer;
}

QString PagedPrinter::description() const
{
    switch (target_) {
    case Target::Queue:
        return queue_;
    case Target::PdfFile:
        return QStringLiteral("PDF file %1").arg(pdfFile_);
    case Target::PdfFolder:
        // Falls through to the return after the switch.
        break;
    }
    return QStringLiteral("PDF file in %1").arg(pdfFolder_);
}

bool PagedPrinter::applyLayout(QPageLayout& layout)
{
    // A queue decides its own margins for each paper; the PDF device copies them.
    if (model_) {
        if (!model_->setPageLayout(layout)) {
            return false;
        }
        // layout is in-out: Printer::changeLayout stores whatever this leaves in it, margins
        // decided by the queue included.
        layout = model_->pageLayout();
    }
    // During a document the new layout takes effect from the next page.
    if (!device_->setPageLayout(layout)) {
        return false;
    }
    // Read back because the device may adjust the layout it was given.
    layout = device_->pageLayout();
    return true;
}

bool PagedPrinter::followDefault()
{
    // Looked up afresh for each document, so a default changed between documents takes effect on
    // the next one.
    const cups::DefaultQueue found = cups::lookUpDefaultQueue();
    switch (found.status) {
    case cups::DefaultQueue::Found:
        // No rebinding when already on that queue. A new default that Qt cannot use fails the
        // document instead of falling back to files.
        if ((target_ == Target::Queue && queue_ == found.queue) || bindQueue(found.queue)) {
            return true;
        }
        setFailure(QStringLiteral("默认打印机“%1”无法使用。").arg(found.queue));
        return false;
    case cups::DefaultQueue::Unreachable:
        if (target_ == Target::Queue) {
            setFailure(QStringLiteral("打印服务（CUPS）没有响应：%1").arg(found.reason));
            return false;
        }
        return true; // no printer was ever found: PDF files, as without CUPS
    // When no default is set, a queue printer switches to PDF files in pdfFolder_, and a PDF
    // printer stays as it is.
    case cups::DefaultQueue::NoneSet:
        if (target_ == Target::Queue) {
            qCInfo(lcPlatform) << "printer" << queue_ << "is no longer the default (" << found.reason
                               << "); printing to PDF files in" << pdfFolder_;
            bindPdfFolder();
        }
        return true;
    }
    // Reached only for a status value outside the three cases.
    return true;
}

bool PagedPrinter::bindQueue(const QString& queue)
{
    std::unique_ptr<QPrinter> model = queueModel(queue);
    if (!model) {
        return false;
    }
    // Carries the current paper and orientation over. The queue's model decides the margins, and
    // both the new device and the base class take the model's resulting layout.
    const QPageLayout wanted = pageLayout();
    model->setPageOrientation(wanted.orientation());
    model->setPageSize(wanted.pageSize());
    const QPageLayout taken = model->pageLayout();
    // bindQueue is called only from followDefault inside beginDocument, before the painter begins
    // on the device being replaced.
    device_ = pdfDevice(model->resolution(), taken);
    model_ = std::move(model);
    target_ = Target::Queue;
    queue_ = queue;
    // adoptDevice also recomputes the scale unless the user set one.
    adoptDevice(model_->resolution(), model_->resolution(), taken);
    return true;
}

void PagedPrinter::bindPdfFolder()
{
    const QPageLayout wanted = pageLayout();
    // Keeps paper and orientation but moves to 600 dpi and the PDF margins; the base class is
    // updated as in bindQueue.
    device_ = pdfDevice(kPdfResolution, pdfLayout(wanted.pageSize(), wanted.orientation()));
    model_.reset();
    target_ = Target::PdfFolder;
    queue_.clear();
    adoptDevice(kPdfResolution, kPdfResolution, device_->pageLayout());
}

bool PagedPrinter::beginDocument()
{
    // Cleared first so that a failure leaves no stale path; a queue never sets it.
    lastOutputFile_.clear();
    // Only defaultPrinter sets followsDefault_, so printers from the other factories keep their
    // target for life.
    if (followsDefault_ && !followDefault()) {
        return false;
    }
    switch (target_) {
    case Target::Queue: {
        // The document is written beside and handed to the scheduler whole
        // when it ends.
        spool_ = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/marvisten-XXXXXX.pdf"));
        if (!spool_->open()) {
            setFailure(QStringLiteral("无法写入临时文件：%1").arg(spool_->errorString()));
            spool_.reset();
            return false;
        }
        spool_->close(); // kept, and removed once the scheduler has the document
        // The painter writes to the temporary file's path while QTemporaryFile still owns the file
        // and deletes it when destroyed.
        device_->setOutputFileName(spool_->fileName());
        return beginPainting();
    }
    case Target::PdfFile:
        // The same file is replaced by every document.
        lastOutputFile_ = pdfFile_;
        break;
    case Target::PdfFolder: {
        if (pdfFolder_.isEmpty()) {
            setFailure(QStringLiteral("没有可以写入PDF文件的文件夹。"));
            return false;
        }
        // The stamp has a resolution of one second; two documents in the same second get "-2",
        // "-3", ... from createFreePdfFile.
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        lastOutputFile_ = createFreePdfFile(pdfFolder_, kDocumentName + QLatin1Char('-') + stamp);
        if (lastOutputFile_.isEmpty()) {
            setFailure(QStringLiteral("无法在文件夹 %1 中建立PDF文件。").arg(pdfFolder_));
            return false;
        }
        break;
    }
    }
    // Only the PDF targets get here; the Queue case returned above.
    device_->setOutputFileName(lastOutputFile_);
    if (beginPainting()) {
        return true;
    }
    // A PdfFile target's file is left as it is.
    if (target_ == Target::PdfFolder) {
        QFile::remove(lastOutputFile_); // the empty file that held the name
    }
    return false;
}

bool PagedPrinter::beginPainting()
{
    // Becomes the title of the PDF.
    device_->setDocName(kDocumentName);
    if (painter_.begin(device_.get())) {
        return true;
    }
    setFailure(QStringLiteral("无法写入文件 %1。").arg(device_->outputFileName()));
    // Deletes a queue document's temporary file; for PDF targets spool_ is already null.
    spool_.reset();
    return false;
}

void PagedPrinter::drawPicture(const Picture& picture, const QRectF& target)
{
    // Save and restore keep the picture's own pen, transform or clipping from leaking into later
    // drawing.
    painter_.save();
    picture.render(painter_, target);
    painter_.restore();
}

void PagedPrinter::drawText(const QString& text, const QPointF& topLeft, const QFont& font)
{
    painter_.save();
    painter_.setFont(font);
    painter_.setPen(Qt::black);
    // The box spans the device's size from topLeft, and TextDontClip lets text that runs past the
    // box still be drawn.
    painter_.drawText(QRectF(topLeft, QSizeF(device_->width(), device_->height())),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    painter_.restore();
}

void PagedPrinter::startNextPage()
{
    // A refused page is only logged; the document goes on, and finishDocument reports the outcome.
    if (!device_->newPage()) {
        qCDebug(lcPlatform) << "printer refused a new page";
    }
}

bool PagedPrinter::finishDocument()
{
    // Ending the painter completes the PDF; false means the file could not be finished.
    const bool written = painter_.end();
    if (target_ == Target::Queue) {
        return handOverToQueue(written);
    }
    if (!written) {
        setFailure(QStringLiteral("无法写入PDF文件 %1。").arg(lastOutputFile_));
    }
    return written;
}

bool PagedPrinter::handOverToQueue(bool written)
{
    // Moving spool_ into a local removes the temporary file on every return path, after submitJob
    // on the success path.
    const std::unique_ptr<QTemporaryFile> spool = std::move(spool_);
    if (!written || !spool) {
        setFailure(QStringLiteral("无法写入临时文件。"));
        return false;
    }
    // The media option carries Qt's key for the page size, and landscape is sent as an option with
    // no value.
    cups::JobOptions options{{"media", model_->pageLayout().pageSize().key().toUtf8()}};
    if (model_->pageLayout().orientation() == QPageLayout::Landscape) {
        options.emplace_back("landscape", QByteArray());
    }
    const cups::Job job = cups::submitJob(queue_, spool->fileName(), kDocumentName, options);
    // An id of 0 marks a refused job, with the scheduler's reason in refusal.
    if (job.id == 0) {
        setFailure(QStringLiteral("打印机“%1”没有接受打印任务：%2").arg(queue_, job.refusal));
        return false;
    }
    // A held job still counts as printed; the notice tells the user that it waits in the queue.
    if (job.held) {
        setNotice(QStringLiteral("打印机“%1”已暂停：任务在队列中等待，打印机恢复后才会打印。").arg(queue_));
    }
    return true;
}

std::unique_ptr<Printer> openDefaultPrinter()
{
    return PagedPrinter::defaultPrinter(documentsFolder());
}

} // namespace platform
