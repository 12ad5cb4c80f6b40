/*
 * Locates the program's folders from /proc and the XDG variables, falling back in chains:
 * workFolder() to cacheFolder(), writableAppFolder() to workFolder(), documentsFolder() to the
 * home folder. Folders the program makes for itself pass through ensurePrivateFolder(), which
 * creates or checks them and tightens them to mode 0700, so callers get either a folder private to
 * this user or an empty string.
 */
#include "platform/Folders.hpp"

#include "platform/Logging.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString envFolder(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value != '/') {
        return {}; // unset, empty or relative: the XDG rules say to ignore it
    }
    // cleanPath drops a trailing slash and "." or ".." parts, e.g. "/home/u/" becomes "/home/u".
    return QDir::cleanPath(QFile::decodeName(value));
}

} // namespace

QString applicationFolder()
{
    // The link names the running executable; empty when it cannot be read, and then the current
    // folder stands in.
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (exe.isEmpty()) {
        return QDir::currentPath();
    }
    return QFileInfo(exe).absolutePath();
}

bool ensurePrivateFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // EEXIST is accepted so that an existing folder goes on to the checks below; the umask may
    // have narrowed the 0700 given here.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        qCWarning(lcPlatform) << "cannot create folder" << path << std::strerror(errno);
        return false;
    }
    struct stat info {};
    // lstat does not follow a symbolic link, so a link at the path fails S_ISDIR instead of
    // lending its target.
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
        qCWarning(lcPlatform) << "refusing folder that is not a private directory of this user:" << path;
        return false;
    }
    // Only the permission bits count: a folder at 0755 is changed to 0700, one already at 0700 is
    // left.
    if ((info.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0) {
        qCWarning(lcPlatform) << "cannot make folder private:" << path << std::strerror(errno);
        return false;
    }
    return true;
}

QString cacheFolder()
{
    QString base = envFolder("XDG_CACHE_HOME");
    if (base.isEmpty()) {
        const QString home = envFolder("HOME");
        if (home.isEmpty()) {
            return {};
        }
        base = home + QStringLiteral("/.cache");
        // The result is not checked; a missing ~/.cache makes the mkdir in ensurePrivateFolder()
        // fail instead.
        QDir().mkpath(base);
    }
    const QString folder = base + QStringLiteral("/marvisten");
    return ensurePrivateFolder(folder) ? folder : QString();
}

QString workFolder()
{
    const QString runtime = envFolder("XDG_RUNTIME_DIR");
    // A runtime folder that is missing, or whose subfolder cannot be made private, falls back to
    // the cache folder.
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) {
        const QString folder = runtime + QStringLiteral("/marvisten");
        if (ensurePrivateFolder(folder)) {
            return folder;
        }
    }
    return cacheFolder();
}

QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) {
        return documents;
    }
    return QDir::homePath();
}

QString writableAppFolder()
{
    const QString folder = applicationFolder();
    // Write and search permission are both needed to create files in the folder.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0) {
        return folder;
    }
    return workFolder();
}

} // namespace platform
