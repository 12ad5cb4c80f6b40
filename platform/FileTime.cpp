/*
 * Converts between calendar fields, Unix timestamps and 100-nanosecond ticks since 1601, all
 * through kEpochDifference and kTicksPerSecond. currentFileTime() and lastWriteTime() read POSIX
 * times and pass them through fileTimeFromUnix(); setLastWriteTime() goes the other way through
 * unixFromFileTime().
 */
#include "platform/FileTime.hpp"

#include "platform/Logging.hpp"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kEpochDifference = 11'644'473'600;

} // namespace

std::optional<FileTime> fileTimeFromSystemTime(const SystemTime& time)
{
    using namespace std::chrono;
    // The same range the Windows conversion accepts.
    if (time.year < 1601 || time.year > 30827 || time.month < 1 || time.month > 12 || time.day < 1 || time.hour < 0 ||
        time.hour > 23 || time.minute < 0 || time.minute > 59 || time.second < 0 || time.second > 59 ||
        time.milliseconds < 0 || time.milliseconds > 999) {
        return std::nullopt;
    }
    const year_month_day date{year(time.year), month(unsigned(time.month)), day(unsigned(time.day))};
    // The range check leaves the length of the month to ok(), which rejects 31 April or 29
    // February in a common year.
    if (!date.ok()) {
        return std::nullopt;
    }
    // sys_days counts days from 1970-01-01, negative before it: 1601-01-01 gives -134774 days,
    // -11644473600 seconds, which kEpochDifference cancels to 0.
    const std::int64_t unixDays = sys_days(date).time_since_epoch().count();
    const std::int64_t seconds = unixDays * 86'400 + time.hour * 3'600 + time.minute * 60 + time.second;
    return FileTime(seconds + kEpochDifference) * kTicksPerSecond + FileTime(time.milliseconds) * 10'000;
}

FileTime fileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds)
{
    const std::int64_t since1601 = seconds + kEpochDifference;
    // A time before 1601 cannot be held in ticks and becomes 0, the value for "no time found".
    if (since1601 < 0) {
        return 0;
    }
    // Nanoseconds are truncated to whole ticks: 1234567 ns gives 12345.
    return FileTime(since1601) * kTicksPerSecond + FileTime(nanoseconds / 100);
}

UnixTime unixFromFileTime(FileTime time)
{
    // E.g. 116444736000000000 ticks give 11644473600 whole seconds, Unix second 0; the remainder
    // times 100 gives nanoseconds at 100-ns resolution.
    const auto wholeSeconds = std::int64_t(time / kTicksPerSecond);
    return {wholeSeconds - kEpochDifference, std::int64_t(time % kTicksPerSecond) * 100};
}

FileTime currentFileTime()
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return fileTimeFromUnix(now.tv_sec, now.tv_nsec);
}

FileTime lastWriteTime(const QString& path)
{
    // Opening for reading is what makes an unreadable file report 0; fstat then describes the
    // opened file itself.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    struct stat info {};
    // S_ISREG turns folders and devices into 0.
    const bool known = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return known ? fileTimeFromUnix(info.st_mtim.tv_sec, info.st_mtim.tv_nsec) : 0;
}

bool setLastWriteTime(const QString& path, FileTime time)
{
    const UnixTime unix = unixFromFileTime(time);
    struct timespec times[2]{};
    // UTIME_OMIT leaves the access time; times[1] is the modification time, and flag 0 follows a
    // symbolic link.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(unix.seconds);
    times[1].tv_nsec = long(unix.nanoseconds);
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0) {
        qCWarning(lcPlatform) << "cannot set the last-write time of" << path << std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace platform
