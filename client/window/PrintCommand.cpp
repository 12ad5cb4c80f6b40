#include "client/window/PrintCommand.hpp"

#include "client/window/Dialogs.hpp"
#include "client/window/MainWindow.hpp"
#include "client/window/RichText.hpp"
#include "client/window/WorksheetDialog.hpp"

#include "client/meta/MessageSink.hpp"
#include "client/preview/PrintPreview.hpp"
#include "platform/Printer.hpp"

#include <QFontInfo>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QSettings>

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

sheet::SheetSource sheetSourceOf(const QPlainTextEdit& pane, sheet::SheetContent content, bool printGrid,
                                 ColorRef gridLineColor)
{
    sheet::SheetSource source;
    source.content = content;
    source.text = pane.toPlainText();
    source.text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QFont font = pane.font();
    source.fontPoints = font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
    source.fontName = font.family();
    source.printGrid = printGrid;
    source.gridLineColor = std::int32_t(gridLineColor);
    return source;
}

void Form1::printPreview()
{
    // The sheet is written with the message loop running; a second run would
    // write into the same page files.
    const auto* pane = activePaneWidget();
    if (!pane || printing_)
        return;

    sheet::SheetContent content = sheet::SheetContent::PinyinOnly;
    if (ActivePane_ == Pane::Input)
        content = sheet::SheetContent::InputPane;
    else if (layout() == convert::Layout::PinyinAbove)
        content = sheet::SheetContent::PinyinAboveCharacters;
    sheet::SheetSource source = sheetSourceOf(*pane, content, printGrid(), GridLineColor_);
    source.worksheet = loadWorksheetOptions(*openWindowSettings());
    // A title asks for the header it stands in.
    if (!source.worksheet.title.isEmpty() && !source.worksheet.header)
        source.worksheet.header = true;
    // The worksheet styles set the input pane's text as pinyin above its
    // characters, converted with the window's options, whichever pane was
    // right-clicked: the output pane may hold the pinyin alone.
    if (source.worksheet.style != sheet::WorksheetStyle::Seed)
        source.text = sheet::worksheetText(*converter_, paneText(text4), convertOptions());

    // Cleared however the run ends, so that a failed one does not block the next.
    const QScopedValueRollback<bool> printing(printing_, true);
    const std::unique_ptr<platform::Printer> printer = platform::openDefaultPrinter();
    DialogMessages messages(dialogs_, this);
    preview::PreviewContext context;
    context.parent = this;
    context.messages = &messages;
    context.dialogs = &dialogs_;
    context.skin = Skn_;
    context.showBusy = [this](bool busy) { ShowBusy(busy); };
    preview::runPrintPreview(source, resourceFolder_, *printer, context);
}

} // namespace client
