/*
 * Sets a printer up for practice sheets and prints pictures or page files through it. Success
 * means the printer recorded no failure once the document ended.
 */
#include "client/sheet/Printing.hpp"

#include "client/sheet/PageFiles.hpp"

#include "client/meta/PagePicture.hpp"
#include "platform/PagedPrinter.hpp"

namespace sheet {

void preparePrinter(platform::Printer& printer, PaperSize paper)
{
    // Any paper other than Letter gets A4.
    printer.setPaperSize(paper == PaperSize::Letter ? platform::Printer::Letter : platform::Printer::A4);
    printer.setScaleMode(platform::Printer::Millimetres);
    printer.setFontBold(true);
    printer.setScaleLeft(-5);
    printer.setScaleTop(-20);
    printer.setScaleWidth(210);
    printer.setScaleHeight(297);
    printer.setCurrentX(0);
    printer.setCurrentY(0);
    printer.setDrawWidth(5);
}

bool printPicture(platform::Printer& printer, const platform::Picture& picture)
{
    printer.paintPicture(picture, 0, 0);
    printer.endDoc();
    return printer.lastFailure().isEmpty();
}

bool printPageFiles(platform::Printer& printer, const QString& folder, std::int32_t count, const ShowPage& showPage)
{
    for (std::int32_t i = 0; i < count; ++i) {
        const std::shared_ptr<const meta::PagePicture> picture = meta::PagePicture::load(pageFilePath(folder, i));
        if (showPage)
            showPage(picture);
        // The first page is begun by printing empty text and each later one by newPage, so count
        // files give count printer pages.
        if (i == 0)
            printer.printText(QString());
        else
            printer.newPage();
        // An unreadable file still takes its printer page, left empty.
        if (picture)
            printer.paintPicture(*picture, 0, 0);
    }
    printer.endDoc();
    return printer.lastFailure().isEmpty();
}

QString pdfOutputFile(const platform::Printer& printer)
{
    // Only a PagedPrinter can report an output file, so other printers give an empty path.
    const auto* paged = dynamic_cast<const platform::PagedPrinter*>(&printer);
    return paged ? paged->lastOutputFile() : QString();
}

} // namespace sheet
