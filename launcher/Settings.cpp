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

PublicKey publisherKey()
{
    // CMake accepts only a well-formed key, so this always parses.
    return parsePublicKey(build::kPublisherKey).value_or(PublicKey{});
}

LaunchSettings launchSettings()
{
    return {announcementUrl(), platform::applicationFolder(), platform::cacheFolder()};
}

} // namespace launcher
