#include "client/preview/PrintPreview.hpp"

#include "client/preview/PreviewWindow.hpp"
#include "client/sheet/Printing.hpp"

#include "client/meta/EnhMeta.hpp"

#include <QApplication>

namespace preview {

void runPrintPreview(const sheet::SheetSource& source, const QString& folder, platform::Printer& printer,
                     const PreviewContext& context)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    sheet::preparePrinter(printer);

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
    QApplication::restoreOverrideCursor();

    page.Preview(pages);
}

} // namespace preview
