#include "Folders.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcFolders, "marvisten.platform.folders", QtWarningMsg)

namespace platform {

namespace {

// An absolute folder from the environment; the XDG rules ignore relative ones.
QString folderFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/')
        return {};
    return QDir::cleanPath(QFile::decodeName(value));
}

// Creates path with mode 0700, or accepts an existing real folder (not a link)
// of this user and narrows its mode to 0700.
bool makePrivateFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        qCDebug(lcFolders) << "cannot create" << path;
        return false;
    }
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
        qCDebug(lcFolders) << "not a private folder of this user:" << path;
        return false;
    }
    if ((info.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0) {
        qCDebug(lcFolders) << "cannot narrow the mode of" << path;
        return false;
    }
    return true;
}

} // namespace

QString applicationFolder()
{
    const QString executable = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (!executable.isEmpty())
        return QFileInfo(executable).absolutePath();
    return QCoreApplication::applicationDirPath();
}

QString workFolder()
{
    const QString runtime = folderFromEnvironment("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        const QString folder = runtime + QStringLiteral("/marvisten");
        if (makePrivateFolder(folder))
            return folder;
    }
    QString cache = folderFromEnvironment("XDG_CACHE_HOME");
    if (cache.isEmpty()) {
        const QString home = folderFromEnvironment("HOME");
        if (home.isEmpty())
            return {};
        cache = home + QStringLiteral("/.cache");
        QDir().mkpath(cache);
    }
    const QString folder = cache + QStringLiteral("/marvisten");
    return makePrivateFolder(folder) ? folder : QString();
}

} // namespace platform
