#pragma once
// The folder the page commands (sheet, play) write their pages into, and what
// they say when the page engine could not write there: the engine itself only
// says "Metafile creation failed", so the command names the folder and why.

#include <QString>

#include <optional>

namespace cli {

/// Makes the folder, and any folder above it, when missing. The message for
/// the user when that fails: "cannot make the folder '/a/b': Permission
/// denied"; nothing when the folder is there.
std::optional<QString> makePageFolder(const QString& folder);

/// Said after the page engine's messages when pages could not be written into
/// folder: "cannot write the pages into '/out': Permission denied" (or "No
/// space left on device", "Read-only file system"), as the system answers a
/// trial file of 64 KiB there; without a reason found, "not every page could
/// be written into '/out'".
QString pagesNotWritten(const QString& folder);

} // namespace cli
