/*
 * Builds the popup menu the two panes share and carries out its commands. openFileMenu records the
 * right-clicked pane in ActivePane_ and shows the export entry only for the output pane and the
 * import entry only for the input pane; the editing commands act on activePaneWidget and do
 * nothing before the first right-click. Import runs between beginWork and endWork: a
 * TextFileReader decodes the file on its own thread while the window waits with its events flowing
 * and writes each piece into the input pane. A font chosen for the output pane is then copied to
 * the input pane.
 */
#include "client/window/Menu.hpp"

#include "client/window/Dialogs.hpp"
#include "client/window/MainWindow.hpp"
#include "client/window/RichText.hpp"
#include "client/window/TextFile.hpp"
#include "client/window/WorksheetDialog.hpp"

#include "client/sheet/SheetLayout.hpp"
#include "client/ui/Author.hpp"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QUrl>

#include <optional>

namespace client {

QString textFileFilter()
{
    // The caption and the pattern each end with a NUL character, making one caption and pattern
    // pair.
    return QStringLiteral("文本文件(*.txt)") + QChar(u'\0') + QStringLiteral("*.txt") + QChar(u'\0');
}

void Form1::createFileMenu()
{
    file = new QMenu(QStringLiteral("文件"), this);
    file->setObjectName(QStringLiteral("file"));

    auto addEntry = [this](const char* name, const QString& caption) {
        QAction* entry = file->addAction(caption);
        entry->setObjectName(QLatin1String(name));
        return entry;
    };
    auto addSeparator = [this](const char* name) { file->addSeparator()->setObjectName(QLatin1String(name)); };

    ToTxt = addEntry("ToTxt", QStringLiteral("导出Txt"));
    ImpTxt = addEntry("ImpTxt", QStringLiteral("导入Txt"));
    addSeparator("mnuFileBar0");
    QAction* all = addEntry("all", QStringLiteral("全选"));
    QAction* copy = addEntry("copy", QStringLiteral("复制"));
    QAction* cut = addEntry("cut", QStringLiteral("剪切"));
    QAction* seltext = addEntry("seltext", QStringLiteral("粘贴"));
    addSeparator("mnuFileBar1");
    QAction* FontSize = addEntry("FontSize", QStringLiteral("设置字体"));
    // Starts ticked; printGrid() returns its check state.
    PrintGrid = addEntry("PrintGrid", QStringLiteral("打印网格"));
    PrintGrid->setCheckable(true);
    PrintGrid->setChecked(true);
    QAction* GridColor = addEntry("GridColor", QStringLiteral("网格颜色"));
    QAction* Print = addEntry("Print", QStringLiteral("打印预览"));
    QAction* SheetStyle = addEntry("SheetStyle", QStringLiteral("练习纸样式…"));
    addSeparator("mnuFileBar2");
    QAction* http = addEntry("http", QStringLiteral("作者网站"));

    connect(ToTxt, &QAction::triggered, this, &Form1::exportOutputPane);
    connect(ImpTxt, &QAction::triggered, this, &Form1::importIntoInputPane);
    connect(all, &QAction::triggered, this, &Form1::selectAll);
    connect(copy, &QAction::triggered, this, &Form1::copySelection);
    connect(cut, &QAction::triggered, this, &Form1::cutSelection);
    connect(seltext, &QAction::triggered, this, &Form1::pasteClipboard);
    connect(FontSize, &QAction::triggered, this, &Form1::chooseFont);
    connect(GridColor, &QAction::triggered, this, &Form1::chooseGridColor);
    connect(Print, &QAction::triggered, this, &Form1::printPreview);
    connect(SheetStyle, &QAction::triggered, this, &Form1::chooseSheetStyle);
    connect(http, &QAction::triggered, this, &Form1::openAuthorSite);
}

void Form1::openFileMenu(QPlainTextEdit* pane, const QPoint& position)
{
    if (busy_)
        return; // its commands would act on a pane that is being written
    // Any pane other than text4 counts as the output pane.
    ActivePane_ = pane == text4 ? Pane::Input : Pane::Output;
    // Only the output pane can be exported and only the input pane imported, so the other entry is
    // hidden.
    ToTxt->setVisible(ActivePane_ == Pane::Output);
    ImpTxt->setVisible(ActivePane_ == Pane::Input);
    // QPlainTextEdit reports context-menu positions in viewport coordinates, so the position is
    // mapped from the viewport.
    file->popup(pane->viewport()->mapToGlobal(position));
}

void Form1::exportOutputPane()
{
    const QString path =
        Mdl_comdialog::ShowFileDialog(dialogs_, this, Mdl_comdialog::kSaveMode, QStringLiteral("导出Txt"),
                                      QStringLiteral("转换成果"), textFileFilter(), QString(), QStringLiteral("txt"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    QString error;
    // writeTextFile fills error when it fails, and the message box shows that text.
    if (!writeTextFile(path, encodeExportedText(paneText(text5)), error))
        dialogs_.messageBox(this, MessageIcon::Warning, QStringLiteral("导出Txt"), error);
}

void Form1::importIntoInputPane()
{
    const QString path =
        Mdl_comdialog::ShowFileDialog(dialogs_, this, Mdl_comdialog::kOpenMode, QStringLiteral("导入Txt"), QString(),
                                      textFileFilter(), QString(), QStringLiteral("txt"));
    if (path.isEmpty())
        return;
    // busy_ and the disabled controls keep a conversion or this menu from starting while the pane
    // is written.
    beginWork();
    TextFileReader::Step step;
    // The file is read and decoded on the reader's thread; the window waits
    // for its pieces with its messages flowing, and writes each into the pane.
    TextFileReader reader(path, [this] { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); });
    {
        std::optional<PaneWriter> writer; // made once the file is read: one that cannot be leaves the pane as it was
        // The loop also ends if the window is closed meanwhile, since processEvents can deliver
        // the close.
        for (step = reader.take(); !unloaded_; step = reader.take()) {
            if (step.kind == TextFileReader::Step::Kind::Waiting) {
                // Blocks until an event arrives, such as the one the reader posts; the timer
                // restarts so the next yield is counted from here.
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                sinceYield_.start();
                continue;
            }
            // A failure before any text leaves the pane untouched, since no writer has been made
            // yet.
            if (step.kind == TextFileReader::Step::Kind::Failed)
                break;
            // The writer is made on the first piece or on End, so an empty file still passes
            // through a PaneWriter.
            if (!writer)
                writer.emplace(text4, [this] { yieldToWindow(); });
            if (step.kind == TextFileReader::Step::Kind::End)
                break;
            writer->append(step.text);
            yieldToWindow();
        }
    }
    endWork();
    if (unloaded_)
        return; // closed meanwhile: the reader stops, and nobody is left to tell
    // step outlives the loop so the failure it holds can be reported after endWork.
    if (step.kind == TextFileReader::Step::Kind::Failed)
        dialogs_.messageBox(this, MessageIcon::Warning, QStringLiteral("导入Txt"), step.error);
    else if (reader.replacedBytes() > 0)
        dialogs_.messageBox(this, MessageIcon::Warning, QStringLiteral("导入Txt"),
                            replacedBytesMessage(path, reader.replacedBytes(), reader.encoding()));
}

void Form1::selectAll()
{
    if (QPlainTextEdit* pane = activePaneWidget())
        selectAllText(pane);
}

void Form1::copySelection()
{
    QPlainTextEdit* pane = activePaneWidget();
    if (!pane)
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Clearing first means copying an empty selection leaves the clipboard empty rather than
    // holding older text.
    clipboard->clear();
    const QString text = selectedText(pane);
    if (!text.isEmpty())
        clipboard->setText(text);
}

void Form1::cutSelection()
{
    QPlainTextEdit* pane = activePaneWidget();
    if (!pane)
        return;
    // Copying first puts exactly the removed text on the clipboard; setTextCursor then moves the
    // widget's cursor to where the removal left it.
    copySelection();
    QTextCursor cursor = pane->textCursor();
    cursor.removeSelectedText();
    pane->setTextCursor(cursor);
}

void Form1::pasteClipboard()
{
    QPlainTextEdit* pane = activePaneWidget();
    if (!pane)
        return;
    QTextCursor cursor = pane->textCursor();
    // insertText replaces any selection with the clipboard text.
    cursor.insertText(QGuiApplication::clipboard()->text());
    pane->setTextCursor(cursor);
}

void Form1::chooseFont()
{
    const double sizeBefore = text5->font().pointSizeF();
    Mdl_comdialog::ShowFontDialog(dialogs_, this, text5);
    const double sizeAfter = text5->font().pointSizeF();
    // Only a change of size refills the characters-per-line list from sheet::charactersPerLine and
    // reconverts; a face or style change alone does not.
    if (sizeAfter != sizeBefore) {
        fillCharactersPerLine(sheet::charactersPerLine(sizeAfter));
        Convert();
    }

    const QFont output = text5->font();
    // The input pane takes the output pane's face, size, bold, italic, underline and strike-out,
    // and keeps the rest of its own font.
    QFont input = text4->font();
    input.setBold(output.bold());
    input.setItalic(output.italic());
    input.setUnderline(output.underline());
    input.setFamily(output.family());
    input.setPointSizeF(output.pointSizeF());
    input.setStrikeOut(output.strikeOut());
    text4->setFont(input);
    // Remeasures both panes' tab stops now that their fonts match.
    setTabStops();

    // The output pane's selection colour is set on the input pane with all its text selected; both
    // selections are then collapsed.
    selectAllText(text4);
    setSelectionColor(text4, selectionColor(text5));
    collapseSelection(text4);
    collapseSelection(text5);
}

void Form1::chooseGridColor()
{
    Mdl_comdialog::ShowColorDialog(dialogs_, this, GridLineColor_);
}

void Form1::chooseSheetStyle()
{
    const std::unique_ptr<QSettings> settings = openWindowSettings();
    WorksheetDialog dialog(loadWorksheetOptions(*settings), this);
    // The options are saved only when the dialog is accepted; cancelling leaves the settings as
    // they were.
    if (dialog.exec() == QDialog::Accepted)
        saveWorksheetOptions(*settings, dialog.options());
}

void Form1::openAuthorSite()
{
    QDesktopServices::openUrl(QUrl(QString::fromUtf16(ui::kAuthorSite)));
}

} // namespace client
