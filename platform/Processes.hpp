#pragma once

#include <QString>

#include <optional>

namespace platform {

// The id of a process of this user that runs the program file at `path`:
// the same file (device and inode, so a hard link or another name of it
// counts), or a file that stood at that path and has since been replaced or
// removed. Nothing when there is none. Processes of other users and programs
// of the same name elsewhere do not count.
std::optional<qint64> processRunning(const QString& path);

} // namespace platform
