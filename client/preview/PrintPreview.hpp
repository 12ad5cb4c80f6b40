#pragma once
// The popup command "打印预览": a pane's text laid out into practice sheets,
// shown in the preview, from which they are printed.

#include "client/sheet/SheetLayout.hpp"

#include <QString>

#include <functional>

class QWidget;

namespace meta {
class MessageSink;
}

namespace platform {
class MessageHost;
class Printer;
} // namespace platform

namespace ui {
class WindowSkin;
}

namespace preview {

/// What the print command takes from the window that runs it.
struct PreviewContext {
    QWidget* parent = nullptr;             ///< the preview is modal over it
    meta::MessageSink* messages = nullptr; ///< the page engine's messages (the log when null)
    platform::MessageHost* dialogs = nullptr; ///< the preview's message boxes, shown over it (Qt's when null)
    const ui::WindowSkin* skin = nullptr;  ///< the about box's look (none when null)
    std::function<void(bool)> showBusy;    ///< the window's busy indicators
};

/// Sets the printer up for practice sheets, writes the sheet of source into
/// folder (page files t0.emf ... and the report file of the first page) with
/// the busy indicators on and the mouse pointer as an hourglass, then opens
/// the preview on the pages and returns once it has been closed; closing
/// deletes the files again. The printer keeps the sheet's settings.
void runPrintPreview(const sheet::SheetSource& source, const QString& folder, platform::Printer& printer,
                     const PreviewContext& context);

} // namespace preview
