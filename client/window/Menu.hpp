#pragma once
// The popup menu `file` that both panes share.

#include <QString>

namespace client {

/// The type list of the import and export dialogs.
QString textFileFilter();

} // namespace client
