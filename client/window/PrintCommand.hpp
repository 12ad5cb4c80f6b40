#pragma once
// The popup command `Print` ("打印预览") takes the right-clicked pane as a
// practice sheet; Form1::printPreview runs it (PrintCommand.cpp).

#include "client/window/ColorRef.hpp"

#include "client/sheet/SheetLayout.hpp"

class QPlainTextEdit;

namespace client {

/// The sheet of pane: its text with CR LF line breaks, its font's size and
/// face, laid out as content, with the window's grid settings.
sheet::SheetSource sheetSourceOf(const QPlainTextEdit& pane, sheet::SheetContent content, bool printGrid,
                                 ColorRef gridLineColor);

} // namespace client
