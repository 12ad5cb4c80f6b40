// The popup command `Print` ("打印预览"): the right-clicked pane as practice
// sheets in the print preview.

#include "client/window/Dialogs.hpp"
#include "client/window/MainWindow.hpp"

#include "client/meta/MessageSink.hpp"
#include "client/preview/PrintPreview.hpp"
#include "platform/Printer.hpp"

#include <QFontInfo>
#include <QPlainTextEdit>

namespace client {

namespace {

/// The page engine's and the preview's messages, in message boxes over a window.
class DialogMessages final : public meta::MessageSink {
public:
    DialogMessages(DialogHost& dialogs, QWidget* owner)
        : dialogs_(dialogs)
        , owner_(owner)
    {
    }

    void showMessage(const QString& text, const QString& title) override
    {
        dialogs_.messageBox(owner_, MessageIcon::Information, title.isEmpty() ? windowCaption() : title, text);
    }

private:
    DialogHost& dialogs_;
    QWidget* owner_;
};

} // namespace

void Form1::printPreview()
{
    // The sheet is written with the message loop running; a second run would
    // write into the same page files.
    static bool running = false;
    const auto* pane = activePaneWidget();
    if (!pane || running)
        return;

    sheet::SheetSource source;
    if (ActivePane_ == Pane::Input)
        source.content = sheet::SheetContent::InputPane;
    else if (layout() == convert::Layout::PinyinAbove)
        source.content = sheet::SheetContent::PinyinAboveCharacters;
    else
        source.content = sheet::SheetContent::PinyinOnly;
    source.text = pane->toPlainText();
    source.text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QFont font = pane->font();
    source.fontPoints = font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
    source.fontName = font.family();
    source.printGrid = printGrid();
    source.gridLineColor = std::int32_t(GridLineColor_);

    running = true;
    const std::unique_ptr<platform::Printer> printer = platform::openDefaultPrinter();
    DialogMessages messages(dialogs_, this);
    preview::PreviewContext context;
    context.parent = this;
    context.messages = &messages;
    context.skin = Skn_;
    context.showBusy = [this](bool busy) { ShowBusy(busy); };
    preview::runPrintPreview(source, resourceFolder_, *printer, context);
    running = false;
}

} // namespace client
