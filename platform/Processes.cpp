/*
 * Looks for a process of the current effective user whose program is the file at a given path, by
 * walking the numeric entries of /proc. Each entry is first matched by device and inode of its exe
 * link against a stat of the path. If that fails, the text of the link is matched instead: the
 * kernel marks a replaced or removed file with " (deleted)", and the rest is compared with the
 * path rewritten the way the kernel shows it. The first match found returns its id.
 */
#include "platform/Processes.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The path as the kernel shows it in /proc/PID/exe: absolute, with the links
// of its folder resolved.
QString kernelPath(const QString& path)
{
    // Only the folder is made canonical, because the file itself may be gone; if the folder is
    // gone too, canonicalFilePath() is empty and the plain absolute path is used.
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
}

QString linkTarget(const QByteArray& link)
{
    char target[PATH_MAX];
    // readlink() writes no terminating zero, so only `length` bytes are taken; on error (-1) or an
    // empty link the result is empty.
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    return length > 0 ? QFile::decodeName(QByteArray(target, length)) : QString();
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

std::optional<qint64> processRunning(const QString& path)
{
    struct stat wanted {};
    // When the path no longer exists, only the " (deleted)" comparison below can match.
    const bool exists = ::stat(QFile::encodeName(path).constData(), &wanted) == 0;
    const QString wantedPath = kernelPath(path);
    const QString deleted = QStringLiteral(" (deleted)");
    const uid_t me = ::geteuid();

    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        const QByteArray folder = QFile::encodeName(proc.filePath(entry));
        struct stat owner {};
        // An entry is skipped if it is not a number (e.g. "self"), if its process has already
        // exited so stat fails, or if it belongs to another user.
        if (!isNumber || ::stat(folder.constData(), &owner) != 0 || owner.st_uid != me) {
            continue;
        }
        const QByteArray exe = folder + "/exe";
        struct stat program {};
        if (exists && ::stat(exe.constData(), &program) == 0 && sameFile(program, wanted)) {
            return pid;
        }
        // A client still running from a file that an update has since replaced.
        QString target = linkTarget(exe);
        if (target.endsWith(deleted)) {
            target.chop(deleted.size());
            if (target == wantedPath) {
                return pid;
            }
        }
    }
    return std::nullopt;
}

} // namespace platform
