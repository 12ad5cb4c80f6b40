#include "client/window/RichText.hpp"

#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>
#include <cmath>

namespace client {

namespace {

/// How much text one slice of PaneWriter inserts before it yields: about ten
/// milliseconds of work. Each slice also costs the pane a layout of the lines
/// at its bottom, to size its scroll bar, so slices are not made smaller.
constexpr qsizetype kSliceLength = 1 << 17;

/// Where a slice that starts at `from` ends: after the first line break past
/// kSliceLength characters, or at the end of the text; never inside a CR LF
/// or a surrogate pair.
qsizetype sliceEnd(QStringView text, qsizetype from)
{
    if (text.size() - from <= kSliceLength)
        return text.size();
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), from + kSliceLength);
    if (lineEnd >= 0 && lineEnd - from <= 4 * kSliceLength)
        return lineEnd + 1;
    qsizetype end = from + kSliceLength;
    if (text[end - 1] == QLatin1Char('\r') || text[end - 1].isHighSurrogate())
        ++end;
    return end;
}

} // namespace

void MdlRichText::SetWordWrap(QPlainTextEdit* pane)
{
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
}

QString paneText(const QPlainTextEdit* pane)
{
    // From the raw text, not toPlainText(), which also turns no-break spaces
    // into blanks. The document ends lines with paragraph separators and keeps
    // typed line separators (shift-Enter) as they are; both become CR LF.
    const QString raw = pane->document()->toRawText();
    const auto isBreak = [](QChar c) { return c == QChar::ParagraphSeparator || c == QChar::LineSeparator; };
    const qsizetype breaks = std::count_if(raw.begin(), raw.end(), isBreak);
    if (breaks == 0)
        return raw;
    QString text(raw.size() + breaks, Qt::Uninitialized);
    QChar* out = text.data();
    for (const QChar c : raw) {
        if (isBreak(c)) {
            *out++ = QLatin1Char('\r');
            *out++ = QLatin1Char('\n');
        } else {
            *out++ = c;
        }
    }
    return text;
}

void setPaneText(QPlainTextEdit* pane, const QString& text)
{
    pane->setPlainText(text);
}

PaneWriter::PaneWriter(QPlainTextEdit* pane, std::function<void()> yield)
    : pane_(pane)
    , yield_(std::move(yield))
    , wasReadOnly_(pane->isReadOnly())
{
    setPaneText(pane_, QString());
    format_ = pane_->currentCharFormat();
    pane_->setReadOnly(true);
    pane_->document()->setUndoRedoEnabled(false);
    cursor_ = QTextCursor(pane_->document());
    cursor_.movePosition(QTextCursor::End);
}

PaneWriter::~PaneWriter()
{
    if (pendingCr_)
        insert(u"\r");
    pane_->document()->setUndoRedoEnabled(true);
    pane_->setReadOnly(wasReadOnly_);
}

void PaneWriter::append(QStringView text)
{
    if (text.isEmpty())
        return;
    if (pendingCr_) {
        pendingCr_ = false;
        // A CR LF split between two appends is one line break, not two.
        insert(text.front() == QLatin1Char('\n') ? QStringView(u"\r\n") : QStringView(u"\r"));
        if (text.front() == QLatin1Char('\n'))
            text = text.mid(1);
    }
    if (text.endsWith(QLatin1Char('\r'))) {
        pendingCr_ = true;
        text.chop(1);
    }
    for (qsizetype from = 0; from < text.size();) {
        const qsizetype end = sliceEnd(text, from);
        insert(text.mid(from, end - from));
        from = end;
        yield_();
    }
}

void PaneWriter::insert(QStringView text)
{
    // The document copies the text into its own buffer; no copy is needed on the way.
    cursor_.insertText(QString::fromRawData(text.data(), text.size()), format_);
}

void selectAllText(QPlainTextEdit* pane)
{
    QTextCursor cursor(pane->document());
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    pane->setTextCursor(cursor);
}

void collapseSelection(QPlainTextEdit* pane)
{
    QTextCursor cursor = pane->textCursor();
    cursor.setPosition(cursor.selectionStart());
    pane->setTextCursor(cursor);
}

QColor selectionColor(const QPlainTextEdit* pane)
{
    const QTextCursor selection = pane->textCursor();
    QTextCharFormat format = pane->currentCharFormat();
    if (selection.hasSelection()) {
        QTextCursor probe(pane->document());
        probe.setPosition(selection.selectionStart() + 1); // reads the character before it
        format = probe.charFormat();
    }
    const QBrush brush = format.foreground();
    return brush.style() == Qt::NoBrush ? pane->palette().color(QPalette::Text) : brush.color();
}

void setSelectionColor(QPlainTextEdit* pane, const QColor& color)
{
    QTextCharFormat format;
    format.setForeground(color);
    QTextCursor cursor = pane->textCursor();
    if (!cursor.hasSelection()) {
        pane->mergeCurrentCharFormat(format);
        return;
    }
    cursor.mergeCharFormat(format);
}

QString selectedText(const QPlainTextEdit* pane)
{
    return pane->textCursor().selection().toPlainText();
}

double tabStopFor(const QFont& font, const QStringList& syllables)
{
    const QFontMetricsF metrics(font);
    double widest = 0;
    for (const QString& syllable : syllables)
        widest = std::max(widest, metrics.horizontalAdvance(syllable));
    return std::ceil(widest + metrics.horizontalAdvance(QLatin1Char(' ')));
}

} // namespace client
