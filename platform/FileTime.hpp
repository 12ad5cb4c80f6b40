#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// File times as the launcher compares them: 100-nanosecond ticks since
// 1601-01-01 00:00 UTC, where 0 stands for "no time found".
namespace platform {

using FileTime = std::uint64_t;

// A calendar date and time of day in UTC, field by field.
struct SystemTime {
    int year = 1601;
    int month = 1;
    int dayOfWeek = 0; // not checked and not used for the conversion
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
};

// The file time of a date, or nothing when the fields do not form one:
// {2008, 1, 0, 30, 12, 34, 56, 0} gives 128461700960000000; day 31 of April,
// hour 24 or a year before 1601 give nothing. The initial SystemTime gives 0.
std::optional<FileTime> fileTimeFromSystemTime(const SystemTime& time);

// Conversions to and from the seconds and nanoseconds of a Unix timestamp.
// Times before 1601 become 0.
FileTime fileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds);
struct UnixTime {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
};
UnixTime unixFromFileTime(FileTime time);

// The system clock's time now.
FileTime currentFileTime();

// The last-write time of a regular file this user can open for reading,
// else 0 (missing file, a folder, no read permission).
FileTime lastWriteTime(const QString& path);

// Sets the last-write time of `path` and leaves its last-access time alone.
bool setLastWriteTime(const QString& path, FileTime time);

} // namespace platform
