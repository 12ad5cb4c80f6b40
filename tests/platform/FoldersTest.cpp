#include "platform/Folders.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace platform {
namespace {

mode_t modeOf(const QString& path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

// Points the XDG variables into a temporary folder for one test.
class FoldersTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    QByteArray savedCache = qgetenv("XDG_CACHE_HOME");

    void SetUp() override
    {
        QDir(root.path()).mkpath(QStringLiteral("runtime"));
        QDir(root.path()).mkpath(QStringLiteral("cache"));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.filePath(QStringLiteral("runtime"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(root.filePath(QStringLiteral("cache"))));
    }
    void TearDown() override
    {
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
        qputenv("XDG_CACHE_HOME", savedCache);
    }
};

TEST_F(FoldersTest, WorkFolderIsPrivateInTheRuntimeFolder)
{
    const QString folder = workFolder();
    EXPECT_EQ(folder, root.filePath(QStringLiteral("runtime/marvisten")));
    EXPECT_EQ(modeOf(folder), 0700u);
}

TEST_F(FoldersTest, ExistingFolderIsMadePrivate)
{
    const QString folder = root.filePath(QStringLiteral("runtime/marvisten"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_EQ(workFolder(), folder);
    EXPECT_EQ(modeOf(folder), 0700u);
}

TEST_F(FoldersTest, LinkedFolderIsRefusedForTheCacheFolder)
{
    const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, root.filePath(QStringLiteral("runtime/marvisten"))));
    EXPECT_EQ(workFolder(), root.filePath(QStringLiteral("cache/marvisten")));
    EXPECT_EQ(modeOf(root.filePath(QStringLiteral("cache/marvisten"))), 0700u);
}

TEST_F(FoldersTest, RelativeRuntimeFolderIsIgnored)
{
    qputenv("XDG_RUNTIME_DIR", "relative/path");
    EXPECT_EQ(workFolder(), root.filePath(QStringLiteral("cache/marvisten")));
}

TEST_F(FoldersTest, ApplicationFolderHoldsThisTest)
{
    const QString folder = applicationFolder();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/platform_tests")));
    // The build folder is writable, so files go beside the program.
    EXPECT_EQ(writableAppFolder(), folder);
}

} // namespace
} // namespace platform
