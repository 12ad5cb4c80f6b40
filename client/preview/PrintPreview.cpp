#include "client/preview/PrintPreview.hpp"

#include "client/preview/PreviewWindow.hpp"
#include "client/sheet/Printing.hpp"

#include "client/meta/EnhMeta.hpp"

#include <QApplication>

#include <optional>

namespace preview {

namespace {

/// The hourglass pointer while it exists, also when the run ends in an exception.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

void runPrintPreview(const sheet::SheetSource& source, const QString& folder, platform::Printer& printer,
                     const PreviewContext& context)
{
    std::optional<WaitCursor> waiting(std::in_place);
    sheet::preparePrinter(printer, source.worksheet.paper);

    meta::LogMessageSink log;
    meta::MessageSink& messages = context.messages ? *context.messages : log;
    prForm1 preview(printer, folder, messages, context.skin, context.parent);
    // Made after the preview, so that it is released first and can empty the
    // preview's page picture.
    meta::EnhMeta page(printer, &messages);
    page.setPreviewHook(&preview);

    sheet::SheetProgress progress;
    progress.showBusy = context.showBusy;
    progress.yield = [] { QCoreApplication::processEvents(); };
    const std::int32_t pages = sheet::writeSheet(page, source, folder, progress);
    waiting.reset();

    page.Preview(pages);
}

} // namespace preview
