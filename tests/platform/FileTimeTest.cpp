/*
 * Checks the FileTime conversions. Date fields become 100-nanosecond ticks counted from 1601, and
 * invalid fields are refused. Unix seconds and nanoseconds convert both ways. A file's last write
 * time is read and set to the tick.
 */
#include "platform/FileTime.hpp"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(FileTime, FromDateFields)
{
    // An empty expected value means the fields must be refused.
    struct Case {
        SystemTime time;
        std::optional<FileTime> expected;
    };
    // The fields run year, month, weekday, day, hour, minute, second and millisecond. The 789 case
    // lies 7,890,000 ticks (789 ms) past the case above it. An all-empty time gives 0 rather than
    // a refusal. These are refused: 29 February 2019, 31 April, month 13 or 0, day 0, hour 24,
    // minute or second 60, 1000 ms, and the years 1600 and 30828.
    const Case cases[] = {
        {{}, 0},
        {{2008, 1, 0, 30, 12, 34, 56, 0}, 128461700960000000},
        {{2008, 1, 3, 30, 12, 34, 56, 789}, 128461700967890000}, // the weekday is not checked
        {{2020, 2, 0, 29, 0, 0, 0, 0}, 132274080000000000},
        {{1970, 1, 0, 1, 0, 0, 0, 0}, 116444736000000000},
        {{2019, 2, 0, 29, 0, 0, 0, 0}, std::nullopt},
        {{2008, 4, 0, 31, 0, 0, 0, 0}, std::nullopt},
        {{2008, 13, 0, 1, 0, 0, 0, 0}, std::nullopt},
        {{2008, 0, 0, 1, 0, 0, 0, 0}, std::nullopt},
        {{2008, 1, 0, 0, 0, 0, 0, 0}, std::nullopt},
        {{2008, 1, 0, 1, 24, 0, 0, 0}, std::nullopt},
        {{2008, 1, 0, 1, 0, 60, 0, 0}, std::nullopt},
        {{2008, 1, 0, 1, 0, 0, 60, 0}, std::nullopt},
        {{2008, 1, 0, 1, 0, 0, 0, 1000}, std::nullopt},
        {{1600, 12, 0, 31, 23, 59, 59, 0}, std::nullopt},
        {{30828, 1, 0, 1, 0, 0, 0, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.time.year << '-' << c.time.month << '-' << c.time.day << ' ' << c.time.hour
                                        << ':' << c.time.minute << ':' << c.time.second);
        EXPECT_EQ(fileTimeFromSystemTime(c.time), c.expected);
    }
}

TEST(FileTime, UnixTimesBothWays)
{
    EXPECT_EQ(fileTimeFromUnix(0, 0), 116444736000000000u);
    // One second before the 1601 start clamps to tick 0 instead of going negative.
    EXPECT_EQ(fileTimeFromUnix(-11644473601, 0), 0u) << "before 1601";
    const FileTime time = fileTimeFromUnix(1600000000, 123456789);
    // 123456789 ns keeps only whole ticks, 1234567, so the way back below yields 123456700 ns.
    EXPECT_EQ(time % 10'000'000, 1234567u) << "kept in 100-ns ticks";
    const UnixTime back = unixFromFileTime(time);
    EXPECT_EQ(back.seconds, 1600000000);
    EXPECT_EQ(back.nanoseconds, 123456700);
    // Tick 0 is 11644473600 seconds before the Unix epoch, the same offset that gives
    // 116444736000000000 for Unix 0.
    EXPECT_EQ(unixFromFileTime(0).seconds, -11644473600);
}

TEST(FileTime, LastWriteTimeOfAFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("CLIENT.EXE"));
    // A missing path and a folder both read as 0, and setting the time of a file that does not
    // exist fails.
    EXPECT_EQ(lastWriteTime(path), 0u) << "missing";
    EXPECT_EQ(lastWriteTime(folder.path()), 0u) << "a folder";
    EXPECT_FALSE(setLastWriteTime(path, 128461700960000000));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The stamp has sub-second ticks, so reading it back checks the full 100-ns precision.
    const FileTime stamp = 128461700961234567;
    ASSERT_TRUE(setLastWriteTime(path, stamp));
    EXPECT_EQ(lastWriteTime(path), stamp) << "to the tick";
}

} // namespace
} // namespace platform
