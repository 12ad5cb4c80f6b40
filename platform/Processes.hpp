#pragma once

#include <QString>

namespace platform {

// True when a process whose executable file name (without its folder) equals
// `name`, letter case ignored, is running: isProcessRunning("CLIENT.EXE") finds
// /opt/x/client.exe. Processes of other users count too; for those only the
// kernel's short command name can be read, its first 15 characters.
bool isProcessRunning(const QString& name);

} // namespace platform
