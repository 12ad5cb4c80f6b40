#pragma once
// The two text panes are QPlainTextEdits used as rich edit panes: plain text
// whose line breaks read back as CR LF, no word wrap, a selection with a
// colour, and the clipboard as plain text. A plain-text pane lays out only the
// lines in view, so a text of many megabytes costs no more to show than a page.

#include <QColor>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTextCharFormat>
#include <QTextCursor>

#include <functional>

class QFont;
class QPlainTextEdit;

namespace client {

namespace MdlRichText {

/// Switches word wrap off: long lines run past the right edge and the pane
/// scrolls sideways, so tab-separated columns stay aligned.
void SetWordWrap(QPlainTextEdit* pane);

} // namespace MdlRichText

/// The pane's text with every line break as CR LF: a pane showing the lines
/// "a" and "b" gives u"a\r\nb". Every other character stays as it is.
QString paneText(const QPlainTextEdit* pane);

/// Replaces the pane's text; CR LF, lone CR and lone LF all start a new line.
/// The text keeps the colour that typing into the pane would give.
void setPaneText(QPlainTextEdit* pane, const QString& text);

/// Writes a long text into a pane in slices, so that the window can be kept
/// painted in between: the pane is emptied at the start, each append() adds
/// its text a slice of lines at a time and calls yield after every slice. The
/// pane is read-only while it is written, and keeps no undo steps for it (a
/// book's undo steps would cost more than the book). Line breaks count as in
/// setPaneText, also when a CR LF is split between two appends.
class PaneWriter {
public:
    PaneWriter(QPlainTextEdit* pane, std::function<void()> yield);
    ~PaneWriter();
    PaneWriter(const PaneWriter&) = delete;
    PaneWriter& operator=(const PaneWriter&) = delete;

    void append(QStringView text);

private:
    void insert(QStringView text);

    QPlainTextEdit* pane_;
    std::function<void()> yield_;
    QTextCursor cursor_;
    QTextCharFormat format_;
    bool wasReadOnly_;
    bool pendingCr_ = false; // a CR at the end of the last append, held back for a following LF
};

/// Selects the whole text (selection start 0, length = text length).
void selectAllText(QPlainTextEdit* pane);

/// Makes the selection empty at its start, as a selection length of 0 does.
void collapseSelection(QPlainTextEdit* pane);

/// The text colour of the selection's first character; with nothing selected,
/// the colour that typing at the cursor would give.
QColor selectionColor(const QPlainTextEdit* pane);

/// Gives the selected text the colour; with nothing selected, text typed from
/// the cursor on takes it.
void setSelectionColor(QPlainTextEdit* pane, const QColor& color);

/// The selected text, line breaks as "\n" (the clipboard's plain text).
QString selectedText(const QPlainTextEdit* pane);

/// The tab stop, in pixels, that keeps tab-separated columns of syllables
/// straight in a font: the advance of the widest syllable and of one blank
/// after it, so that the tab after the widest still reaches the next stop.
double tabStopFor(const QFont& font, const QStringList& syllables);

} // namespace client
