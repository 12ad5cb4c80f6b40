// The page object's way out of the page engine: the preview and printing.

#include "client/meta/EnhMeta.hpp"

#include "client/meta/Logging.hpp"
#include "client/meta/PagePicture.hpp"
#include "platform/Printer.hpp"

namespace meta {

void EnhMeta::Preview(std::int32_t h)
{
    // With no preview the request is only logged, and nothing is shown.
    if (!preview_) {
        qCDebug(lcMeta) << "no preview to show" << h << "pages in";
        return;
    }
    preview_->showPages(h, MetaFile);
}

void EnhMeta::PrintMeta()
{
    const QString title = QStringLiteral("PrintMeta");
    if (MetaFile.isEmpty()) {
        messages_->showMessage(QStringLiteral("No Printfile !"), title);
        return;
    }
    // The page is closed first, so that the file loaded below holds the finished page.
    if (!pageClosed_)
        CloseMeta();

    const std::shared_ptr<const PagePicture> picture = PagePicture::load(MetaFile);
    // The preview is handed the result before the null test, so it receives a null picture when
    // the file does not read.
    if (preview_)
        preview_->setPagePicture(picture);
    if (!picture) {
        messages_->showMessage(QStringLiteral("Cannot read the page file %1").arg(MetaFile), title);
        return;
    }
    printer_.printText(QString());
    printer_.paintPicture(*picture, 0, 0);
    printer_.endDoc();
}

} // namespace meta
