#pragma once

// The folders the programs keep their files in on Linux.

#include <QString>

namespace platform {

// The folder of the running executable, without a trailing slash:
// "/opt/marvisten" for /opt/marvisten/CLIENT.EXE.
QString applicationFolder();

// A folder only this user can enter, for files that would go beside the
// program when that folder is not writable: "$XDG_RUNTIME_DIR/marvisten", or
// "$XDG_CACHE_HOME/marvisten" (by default "~/.cache/marvisten") without a
// runtime folder. Created with mode 0700; empty when no such folder can be had.
QString workFolder();

} // namespace platform
