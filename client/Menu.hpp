#pragma once
// The popup menu `file` that both panes share, and the rule that fits the
// characters-per-line list to the output pane's font.

#include <QString>

namespace client {

/// The author's web site, opened by the menu entry `http`.
inline constexpr auto kAuthorSite = u"https://marvisten.example.org/";

/// The type list of the import and export dialogs.
QString textFileFilter();

/// How many characters fit on a line of the practice sheet for an output font
/// of pointSize points: the integer part of 2000 / size / 1.7 / 6, but at
/// least 1. 10.5 gives 18, 12 gives 16, 16 gives 12, 72 gives 2, 300 gives 1.
int charactersPerLine(double pointSize);

}  // namespace client
