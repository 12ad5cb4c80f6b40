#pragma once
// The two text panes are QTextEdits used as rich edit panes: plain text whose
// line breaks read back as CR LF, no word wrap, a selection with a colour, and
// the clipboard as plain text.

#include <QColor>
#include <QString>

class QTextEdit;

namespace client {

namespace MdlRichText {

/// Switches word wrap off: long lines run past the right edge and the pane
/// scrolls sideways, so tab-separated columns stay aligned.
void SetWordWrap(QTextEdit* pane);

}  // namespace MdlRichText

/// Tab stops every 720 twips (48 pixels), the rich edit's default.
inline constexpr int kPaneTabStopPixels = 48;

/// The pane's text with every line break as CR LF: a pane showing the lines
/// "a" and "b" gives u"a\r\nb".
QString paneText(const QTextEdit* pane);

/// Replaces the pane's text; CR LF, lone CR and lone LF all start a new line.
void setPaneText(QTextEdit* pane, const QString& text);

/// Selects the whole text (selection start 0, length = text length).
void selectAllText(QTextEdit* pane);

/// Makes the selection empty at its start, as a selection length of 0 does.
void collapseSelection(QTextEdit* pane);

/// The text colour of the selection's first character; with nothing selected,
/// the colour that typing at the cursor would give.
QColor selectionColor(const QTextEdit* pane);

/// Gives the selected text the colour.
void setSelectionColor(QTextEdit* pane, const QColor& color);

/// The selected text, line breaks as "\n" (the clipboard's plain text).
QString selectedText(const QTextEdit* pane);

}  // namespace client
