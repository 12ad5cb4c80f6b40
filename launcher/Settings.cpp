/*
 * Picks the announcement address, which is the environment variable when it is set (even to an
 * empty value) or else the build's, and bundles it with the program and cache folders.
 */
#include "launcher/Settings.hpp"

#include "BuildSettings.hpp"

#include "platform/Folders.hpp"

#include <QtGlobal>

namespace launcher {

QByteArray announcementUrl()
{
    if (qEnvironmentVariableIsSet("MARVISTEN_ANNOUNCEMENT_URL")) {
        return qgetenv("MARVISTEN_ANNOUNCEMENT_URL");
    }
    return build::kAnnouncementUrl;
}

LaunchSettings launchSettings()
{
    return {announcementUrl(), platform::applicationFolder(), platform::cacheFolder()};
}

} // namespace launcher
