#include "platform/Processes.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {

namespace {

// The kernel keeps the first 15 bytes of an executable's name as its command
// name, readable for every process.
constexpr qsizetype kCommandNameLength = 15;

// The base name of the process's executable, or its command name when the
// executable link cannot be read (another user's process).
QString executableName(const QString& processFolder, bool& truncated)
{
    QString target = QFile::symLinkTarget(processFolder + QStringLiteral("/exe"));
    if (!target.isEmpty()) {
        // A running program whose file was replaced or removed still counts.
        const QString deleted = QStringLiteral(" (deleted)");
        if (target.endsWith(deleted)) {
            target.chop(deleted.size());
        }
        truncated = false;
        return QFileInfo(target).fileName();
    }
    QFile comm(processFolder + QStringLiteral("/comm"));
    if (!comm.open(QIODevice::ReadOnly)) {
        return {};
    }
    truncated = true;
    return QFile::decodeName(comm.readAll().trimmed());
}

} // namespace

bool isProcessRunning(const QString& name)
{
    if (name.isEmpty()) {
        return false;
    }
    const QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isNumber = false;
        entry.toUInt(&isNumber);
        if (!isNumber) {
            continue;
        }
        bool truncated = false;
        const QString exe = executableName(proc.filePath(entry), truncated);
        const QString wanted = truncated ? name.left(kCommandNameLength) : name;
        if (!exe.isEmpty() && exe.compare(wanted, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace platform
