#include "cli/PageFolder.hpp"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/statvfs.h>
#include <system_error>
#include <unistd.h>

namespace cli {
namespace {

// Why the folder takes no file, as the system says it; empty when it takes a
// trial file of a page's size.
QString whyNoFileFits(const QString& folder)
{
    std::string trial = QFile::encodeName(folder).toStdString() + "/.marvisten-trial-XXXXXX";
    const int fd = mkostemp(trial.data(), O_CLOEXEC);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    const std::string page(64 * 1024, '\0');
    int error = 0;
    if (write(fd, page.data(), page.size()) != ssize_t(page.size()) || fsync(fd) != 0)
        error = errno != 0 ? errno : ENOSPC;
    close(fd);
    unlink(trial.c_str());
    if (error == 0) {
        // A page larger than the trial may still not have fitted.
        struct statvfs space {};
        if (statvfs(QFile::encodeName(folder).constData(), &space) == 0 && space.f_bavail == 0)
            error = ENOSPC;
    }
    return error == 0 ? QString() : QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

std::optional<QString> makePageFolder(const QString& folder)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), error);
    if (!error)
        return std::nullopt;
    return QStringLiteral("cannot make the folder '%1': %2").arg(folder, QString::fromLocal8Bit(error.message()));
}

QString pagesNotWritten(const QString& folder)
{
    const QString why = whyNoFileFits(folder);
    if (why.isEmpty())
        return QStringLiteral("not every page could be written into '%1'").arg(folder);
    return QStringLiteral("cannot write the pages into '%1': %2").arg(folder, why);
}

} // namespace cli
