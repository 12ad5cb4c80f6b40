#pragma once
// Printing pages as pictures: each page file is painted at the printer's
// scale origin in its own size, one printer page per page file.

#include "client/sheet/Worksheet.hpp"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace meta {
class PagePicture;
}

namespace platform {
class Picture;
class Printer;
} // namespace platform

namespace sheet {

/// The settings a practice sheet is made and printed with, in this order: the
/// paper (A4 unless a worksheet asks for Letter), a millimetre scale, the bold font, then a user scale whose origin
/// lies 5 units right of and 20 units below the printable area's top-left
/// corner, 210 units across and 297 down; current position 0, 0; line width 5.
/// They stay on the printer for the printing that follows.
void preparePrinter(platform::Printer& printer, PaperSize paper = PaperSize::A4);

/// Prints picture at (0, 0) in its own size as a print document of its own.
/// False when the document did not reach the printer (the printer's
/// lastFailure() says why).
bool printPicture(platform::Printer& printer, const platform::Picture& picture);

using ShowPage = std::function<void(const std::shared_ptr<const meta::PagePicture>&)>;

/// Prints the page files t0.emf to t<count - 1>.emf of folder as one print
/// document, in order, each on a printer page of its own at (0, 0) in its own
/// size. showPage, when given, gets every page just before it is painted; a
/// page file that cannot be read comes as null and leaves its printer page
/// empty. False when the document did not reach the printer (the printer's
/// lastFailure() says why).
bool printPageFiles(platform::Printer& printer, const QString& folder, std::int32_t count,
                    const ShowPage& showPage = {});

/// The file a PDF printer wrote its last document to; empty for other printers.
QString pdfOutputFile(const platform::Printer& printer);

} // namespace sheet
