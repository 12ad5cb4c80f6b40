#pragma once
// The launcher's settings as this build and its environment give them.

#include "launcher/Loader.hpp"

namespace launcher {

// The announcement page's address: the environment variable
// MARVISTEN_ANNOUNCEMENT_URL when it is set, else the build's
// MARVISTEN_ANNOUNCEMENT_URL.
QByteArray announcementUrl();

// The announcement address, the folder of the running program and the
// per-user cache folder.
LaunchSettings launchSettings();

} // namespace launcher
