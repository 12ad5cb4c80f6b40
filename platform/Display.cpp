/*
 * Decides before Qt starts whether a window system can be reached, reading the platform list from
 * a "-platform" or "--platform" argument, else QT_QPA_PLATFORM. X11 is probed with an xcb
 * connection and Wayland by connecting to its Unix socket, and each probe closes its connection at
 * once, so nothing is left open for Qt. noDisplayMessage() gives the bilingual line to print when
 * the answer is false.
 */
#include "platform/Display.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <xcb/xcb.h>

namespace platform {

namespace {

std::string_view environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

// The platform list given to Qt, or empty for Qt's own choice.
std::string_view requestedPlatforms(int argc, char** argv)
{
    // Stopping at argc - 1 keeps argv[i + 1] in range; a trailing "-platform" without a value is
    // ignored and the variable decides.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return argv[i + 1];
    }
    return environment("QT_QPA_PLATFORM");
}

bool x11Reachable()
{
    // The same connection Qt's X11 plugin makes, authorisation included.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns a connection object even when it fails, so failure shows only through
    // xcb_connection_has_error, and the object must be disconnected either way.
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reached;
}

bool waylandReachable()
{
    // An unset WAYLAND_DISPLAY means the default "wayland-0"; a relative name such as "wayland-1"
    // with XDG_RUNTIME_DIR "/run/user/1000" becomes "/run/user/1000/wayland-1".
    std::string path(environment("WAYLAND_DISPLAY"));
    if (path.empty())
        path = "wayland-0";
    if (path.front() != '/') {
        const std::string_view runtime = environment("XDG_RUNTIME_DIR");
        if (runtime.empty())
            return false;
        path = std::string(runtime) + "/" + path;
    }
    sockaddr_un address{};
    // The path and its terminating NUL, copied below as size() + 1 bytes, must both fit in
    // sun_path.
    if (path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // A socket file with no compositor listening fails here, so only a live server counts.
    const bool reached = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return reached;
}

} // namespace

bool displayAvailable(int argc, char** argv)
{
    std::string_view platforms = requestedPlatforms(argc, argv);
    if (platforms.empty())
        return x11Reachable() || waylandReachable();
    while (!platforms.empty()) {
        // find returns npos when no ';' is left, so the last entry takes the rest.
        const std::size_t end = std::min(platforms.find(';'), platforms.size());
        const std::string_view entry = platforms.substr(0, end);
        // E.g. "wayland:option;xcb" gives the entry "wayland:option" and the name "wayland".
        const std::string_view name(entry.begin(), std::find(entry.begin(), entry.end(), ':')); // options follow a colon
        // end + 1 skips the ';'; min keeps the prefix within the view for the last entry.
        platforms.remove_prefix(std::min(end + 1, platforms.size()));
        if (name == "xcb") {
            if (x11Reachable())
                return true;
        } else if (name.starts_with("wayland")) {
            if (waylandReachable())
                return true;
        } else if (!name.empty()) {
            return true;
        }
    }
    return false;
}

const char* noDisplayMessage()
{
    return "需要图形界面（X11 或 Wayland 显示）才能运行本程序 / This program needs a graphical display (X11 or "
           "Wayland) to run.";
}

} // namespace platform
