/*
 * Small helpers over QTextEdit for reading and replacing plain text, selecting the whole text or
 * none of it, and reading or setting the foreground colour of the selection. Each helper works
 * through the pane's current text cursor. A selection made by selectAllText is therefore the one
 * that the colour helpers then read and change.
 */
#include "RichText.hpp"

#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace client {

void MdlRichText::SetWordWrap(QTextEdit* pane)
{
    pane->setLineWrapMode(QTextEdit::NoWrap);
}

QString paneText(const QTextEdit* pane)
{
    QString text = pane->toPlainText();
    // toPlainText breaks lines with "\n" alone, so "a\nb" becomes "a\r\nb".
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

void setPaneText(QTextEdit* pane, const QString& text)
{
    pane->setPlainText(text);
}

void selectAllText(QTextEdit* pane)
{
    // A new cursor stands at position 0, which becomes the anchor; moving to End with KeepAnchor
    // selects everything.
    QTextCursor cursor(pane->document());
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    pane->setTextCursor(cursor);
}

void collapseSelection(QTextEdit* pane)
{
    QTextCursor cursor = pane->textCursor();
    // setPosition without KeepAnchor moves the anchor and the position together, which empties the
    // selection.
    cursor.setPosition(cursor.selectionStart());
    pane->setTextCursor(cursor);
}

QColor selectionColor(const QTextEdit* pane)
{
    const QTextCursor selection = pane->textCursor();
    QTextCharFormat format = pane->currentCharFormat();
    if (selection.hasSelection()) {
        QTextCursor probe(pane->document());
        // A cursor's format is that of the character just before it; for a selection starting at
        // 5, position 6 reads character 5, the first selected one.
        probe.setPosition(selection.selectionStart() + 1);  // reads the character before it
        format = probe.charFormat();
    }
    const QBrush brush = format.foreground();
    // A format without a foreground brush shows the palette's text colour, so that colour is
    // returned.
    return brush.style() == Qt::NoBrush ? pane->palette().color(QPalette::Text) : brush.color();
}

void setSelectionColor(QTextEdit* pane, const QColor& color)
{
    QTextCursor cursor = pane->textCursor();
    if (!cursor.hasSelection()) {
        pane->setTextColor(color);  // nothing to colour yet: text typed from here on takes it
        return;
    }
    // The merged format carries only the foreground, so the font and weight of the selected text
    // are kept.
    QTextCharFormat format;
    format.setForeground(color);
    cursor.mergeCharFormat(format);
}

QString selectedText(const QTextEdit* pane)
{
    return pane->textCursor().selection().toPlainText();
}

}  // namespace client
