#pragma once
// The popup menu `file` that both panes share, and the rule that fits the
// characters-per-line list to the output pane's font.

#include "client/ui/Author.hpp"
#include "client/sheet/SheetLayout.hpp"

#include <QString>

namespace client {

/// The author's web site, opened by the menu entry `http`.
inline constexpr auto kAuthorSite = report::kAuthorSite;

/// The type list of the import and export dialogs.
QString textFileFilter();

using report::charactersPerLine;

} // namespace client
