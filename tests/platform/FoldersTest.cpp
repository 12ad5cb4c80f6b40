/*
 * Tests the folder lookups. The work folder is marvisten under XDG_RUNTIME_DIR with mode 0700,
 * even if it already existed with looser bits. It is taken from XDG_CACHE_HOME instead when the
 * runtime entry is a symbolic link or the variable is relative. The application folder is the one
 * holding this test program. The documents folder follows user-dirs.dirs, then Documents, then
 * home. The fixture points both XDG variables at a fresh temporary tree for each test and restores
 * them afterwards.
 */
#include "platform/Folders.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace platform {
namespace {

// Keeps only the permission bits. If stat fails, the zeroed struct yields 0, which fails every
// 0700 check.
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
    // These initialisers run when the fixture is constructed, before SetUp overwrites the
    // variables, so they hold the values from outside the test.
    QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    QByteArray savedCache = qgetenv("XDG_CACHE_HOME");

    void SetUp() override
    {
        // Both folders exist before the variables point at them, so workFolder finds a real
        // runtime folder.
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
    // Only the owner may read, write or enter the work folder.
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
    // The runtime marvisten entry is a symbolic link to another folder. workFolder does not follow
    // it and takes the cache folder, which it also makes private.
    ASSERT_TRUE(QFile::link(elsewhere, root.filePath(QStringLiteral("runtime/marvisten"))));
    EXPECT_EQ(workFolder(), root.filePath(QStringLiteral("cache/marvisten")));
    EXPECT_EQ(modeOf(root.filePath(QStringLiteral("cache/marvisten"))), 0700u);
}

TEST_F(FoldersTest, RelativeRuntimeFolderIsIgnored)
{
    // This is set after SetUp, so only this test sees the relative value; TearDown still puts back
    // the saved one.
    qputenv("XDG_RUNTIME_DIR", "relative/path");
    EXPECT_EQ(workFolder(), root.filePath(QStringLiteral("cache/marvisten")));
}

TEST_F(FoldersTest, ApplicationFolderHoldsThisTest)
{
    const QString folder = applicationFolder();
    // This is the test binary's own name, so the check proves the folder is that of the running
    // program.
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/platform_tests")));
    // The build folder is writable, so files go beside the program.
    EXPECT_EQ(writableAppFolder(), folder);
}

// The documents folder as the user's folders name it, with a fresh home and
// configuration folder; a named folder that does not exist falls back to home.
TEST(DocumentsFolder, NamedFolderOrDocumentsOrHome)
{
    struct Case {
        const char* name;
        const char* userDirs; // the line in user-dirs.dirs; null: no such file
        const char* made;     // folder made under home; null: none
        const char* expected; // under home; "" is home itself
    };
    // In the second case user-dirs.dirs names 文档 but only Documents is made, so home is expected
    // rather than Documents.
    const Case cases[] = {
        {"named and there", "XDG_DOCUMENTS_DIR=\"$HOME/文档\"", "文档", "/文档"},
        {"named, not there", "XDG_DOCUMENTS_DIR=\"$HOME/文档\"", "Documents", ""},
        {"not named, Documents there", nullptr, "Documents", "/Documents"},
        {"not named, no Documents", nullptr, nullptr, ""},
    };
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own temporary root, so folders and files made for one case never
        // reach the next.
        QTemporaryDir root;
        const QString home = root.filePath(QStringLiteral("home"));
        const QString config = root.filePath(QStringLiteral("config"));
        ASSERT_TRUE(QDir().mkpath(home) && QDir().mkpath(config));
        if (c.made) {
            ASSERT_TRUE(QDir(home).mkpath(QString::fromUtf8(c.made)));
        }
        if (c.userDirs) {
            QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
            ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
            // The file holds just this one line plus a newline; $HOME inside it is left for
            // documentsFolder to expand against the HOME set below.
            dirs.write(QByteArray(c.userDirs) + '\n');
        }
        // HOME and XDG_CONFIG_HOME change only after the folders exist, and they are restored
        // once, after the loop.
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        EXPECT_EQ(documentsFolder(), home + QString::fromUtf8(c.expected));
    }
    qputenv("HOME", savedHome);
    qputenv("XDG_CONFIG_HOME", savedConfig);
}

} // namespace
} // namespace platform
