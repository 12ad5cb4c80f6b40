// The launcher's run from top to bottom against a real server: when the
// question is asked, what happens to CLIENT.EXE, and the start of the client.

#include "tests/launcher/Support.hpp"

#include "launcher/Loader.hpp"

#include "platform/LaunchToken.hpp"
#include "platform/Processes.hpp"
#include "tests/platform/ScriptedMessages.hpp"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringEncoder>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace launcher {
namespace {

using namespace launcher::test;

// downloadFolder takes the text after the first "$:" marker, up to the second one if there is one,
// or else to the end of the page. Line breaks do not end it. A page with no marker gives no value.
// For example, "$:a/$:b/$:c/" gives "a/", and "$:$:" gives an empty folder, which is not the same
// as no folder.
TEST(Loader, DownloadFolderBetweenTheFirstTwoMarkers)
{
    struct Case {
        const char* page;
        const char* folder; // nullptr: none
    };
    const Case cases[] = {
        {"news $:www.example.com/soft/$: more", "www.example.com/soft/"},
        {"$:a/$:b/$:c/", "a/"},
        {"text $:www.example.com/soft/\r\nand more", "www.example.com/soft/\r\nand more"},
        {"$:$:", ""},
        {"no marker at all", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // The page is built from UTF-8 here, so this checks only the marker search and not the
        // decoding of the page.
        const std::optional<QString> folder = MdlLoader::downloadFolder(QString::fromUtf8(c.page));
        if (c.folder == nullptr) {
            EXPECT_FALSE(folder.has_value());
        } else {
            // value_or turns a missing folder into the text "(none)", so the failure message is
            // readable instead of the optional being read while empty.
            EXPECT_EQ(folder.value_or(QStringLiteral("(none)")), QString::fromUtf8(c.folder));
        }
    }
}

// Runs MdlLoader::Main in this process against a local TestHttpServer. The program folder and the
// page folder are temporary folders, and the scripted messages answer the yes/no question.
class Launch : public ::testing::Test {
public:
    TestHttpServer server;
    // The name template contains a space, so every client and manifest path the launcher handles
    // here has a space in it.
    QTemporaryDir app{QDir::tempPath() + QStringLiteral("/launcher test XXXXXX")};
    QTemporaryDir cache;
    ScriptedMessages messages;
    QString client;
    const QByteArray oldClient = "old client";
    const QByteArray newClient = programBytes("new client, signed");

    // Each test starts from reset(). Tests with several cases call reset() again for every case,
    // because a case may change the files, the server replies, the clock or the limits.
    void SetUp() override { reset(); }

    // The clock the launcher reads, in Unix seconds; 0: this computer's.
    qint64 clock = 0;
    // The limits of its HTTP steps: quickLimits() unless set.
    std::optional<HttpLimits> limits;

    // An older client at home, installed by hand (no manifest beside it), a
    // newer one on the server, and a page naming it.
    void reset()
    {
        client = app.filePath(QStringLiteral("CLIENT.EXE"));
        writeFile(client, oldClient, kOld);
        // With no manifest beside it, the installed client is dated by its file time, kOld.
        QFile::remove(manifestPathOf(client));
        // The server offers newClient, dated kNew, which is later than the local kOld, so by
        // default a question is expected.
        publishClient(server, newClient, kNew);
        // The page names the folder "<host>/files/" between two markers, surrounded by non-ASCII
        // text.
        announce("<html><body><p>最新版本 $:" + server.host() + "/files/$:</p></body></html>");
        // A case may set the clock or the limits, so both go back to their defaults here: the
        // computer's clock and quickLimits().
        clock = 0;
        limits.reset();
    }

    // Serves the announcement page, written in GBK.
    void announce(const QByteArray& utf8)
    {
        QStringEncoder gbk("GBK");
        // The text is given as UTF-8 and re-encoded, so the launcher has to decode GBK to find the
        // markers and the Chinese text around them.
        server.setReply("/page.html", TestHttpServer::ok(gbk.encode(QString::fromUtf8(utf8))));
    }

    // The fields are the announcement URL, the program folder (which holds CLIENT.EXE) and the
    // folder where the fetched page is stored.
    LaunchSettings settings() const { return {server.url("/page.html"), app.path(), cache.path()}; }

    // Builds a fresh Session with prepare() and then overrides only what the test set.
    // withKey=false removes the publisher key, clock 0 keeps prepare()'s clock, and unset limits
    // keep prepare()'s limits.
    void run(bool withKey = true)
    {
        Session session;
        prepare(session);
        if (!withKey) {
            session.publisherKey.reset();
        }
        if (clock != 0) {
            session.clock = clockAt(clock);
        }
        if (limits) {
            session.limits = *limits;
        }
        MdlLoader::Main(settings(), session, messages);
        // This is checked after every run, on both the update path and the paths with no update.
        EXPECT_EQ(session.progress.loaded(), nullptr) << "the progress window is unloaded at the end";
    }

    // The server dates the file `lastModified` but signs the release `released`.
    void publishDated(qint64 lastModified, qint64 released)
    {
        // The Last-Modified header and the signed date in the manifest are set apart, so the tests
        // can make the two disagree.
        server.setReply("/files/CLIENT.EXE", TestHttpServer::ok(newClient, httpDate(lastModified)));
        server.setReply("/files/CLIENT.EXE.manifest", TestHttpServer::ok(signedReleaseOf(newClient, released).text));
    }

    // Compares bytes only. A run that leaves the old client, or some other content, counts as not
    // updated.
    bool updated() const { return readAll(client) == newClient; }
};

// Each case resets the fixture and changes one thing. It then answers the question with `answer`
// and checks whether the question came up and whether CLIENT.EXE was replaced. Every case must
// also leave the page folder empty and show no message box.
TEST_F(Launch, AsksOnlyWhenTheServerHasANewerClient)
{
    struct Case {
        const char* name;
        std::function<void(Launch&)> arrange;
        bool answer;
        bool asked;
        bool updated;
    };
    const Case cases[] = {
        {"newer, Yes", [](Launch&) {}, true, true, true},
        {"newer, No", [](Launch&) {}, false, true, false},
        {"same time", [](Launch& t) { publishClient(t.server, t.newClient, kOld); }, true, false, false},
        {"local is later", [](Launch& t) { writeFile(t.client, t.oldClient, kNew + 1); }, true, false, false},
        {"no date on the server",
         [](Launch& t) { t.server.setReply("/files/CLIENT.EXE", TestHttpServer::ok(t.newClient)); }, true, false,
         false},
        {"client file missing on the server",
         [](Launch& t) {
             // A 404 with no body; the client's own file cannot be fetched, so nothing is asked.
             t.server.setReply("/files/CLIENT.EXE", {"HTTP/1.0 404 Not Found\r\n", {}});
         },
         true, false, false},
        {"page with one marker", [](Launch& t) { t.announce("$:" + t.server.host() + "/files/\r\n</p>"); }, true, false,
         false},
        {"page with three markers", [](Launch& t) { t.announce("$:" + t.server.host() + "/files/$:x/$:"); }, true, true,
         true},
        {"page without a marker", [](Launch& t) { t.announce("nothing to see"); }, true, false, false},
        {"no page",
         [](Launch& t) {
             // Only the status decides here: a 404 page is refused even though it has a body.
             t.server.setReply("/page.html", {"HTTP/1.0 404 Not Found\r\n", "<html>"});
         },
         true, false, false},
        {"page that is an error",
         [](Launch& t) {
             // The body would give a valid folder, but the 500 status means the page is not used.
             t.server.setReply("/page.html",
                               {"HTTP/1.0 500 Oops\r\nContent-Length: 30\r\n", "$:" + t.server.host() + "/files/$:"});
         },
         true, false, false},
        {"local client missing", [](Launch& t) { QFile::remove(t.client); }, true, true, true},
        {"bad signature",
         [](Launch& t) {
             // Flipping one bit of the seed gives a different key. The release then fails to
             // verify against the session's publisher key, so nothing is asked.
             SecretSeed other = testSeed();
             other[5] ^= 0x40;
             publishClient(t.server, t.newClient, kNew, other);
         },
         true, false, false},
        {"served as new, signed as older (a roll-back)", [](Launch& t) { t.publishDated(kNew, kOld - 100); }, true,
         false, false},
        {"served in the year 2400", [](Launch& t) { t.publishDated(13569465600, kNew); }, true, false, false},
        {"served later than signed", [](Launch& t) { t.publishDated(kNew + 5000, kNew); }, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        c.arrange(*this);
        // messages lives across cases, so questions from earlier cases are cleared, and exactly
        // one answer is scripted for this run.
        messages.questions.clear();
        messages.yesNoAnswers = {c.answer};
        run();
        // ASSERT and not EXPECT, so that questions[0] below is only read when the count is right.
        ASSERT_EQ(messages.questions.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(messages.questions[0].title, QStringLiteral("系统提示"));
            EXPECT_EQ(messages.questions[0].text, QStringLiteral("系统检测到最新版本,是否升级当前版本?"));
        }
        EXPECT_EQ(updated(), c.updated);
        if (c.updated) {
            // The new file is stamped with the signed date and not the Last-Modified date. In
            // "served later than signed", the header says kNew + 5000 but the file ends up at
            // kNew.
            EXPECT_EQ(platform::lastWriteTime(client), fileTimeOf(kNew)) << "stamped with the signed date";
        }
        // The fetched page is stored in the cache folder during the run and must be gone
        // afterwards, on every path.
        EXPECT_TRUE(entries(cache.path()).isEmpty()) << "the page file is deleted";
        EXPECT_TRUE(messages.messages.empty()) << "the launcher shows no messages";
    }
}

// The installed client's signed date, kept in the manifest beside it, is
// what a release must be later than, whatever the clock or the file's time
// says; the clock only bounds the dates that come from the server. A client
// without a good manifest beside it is dated by its file time.
TEST_F(Launch, SignedDatesAreComparedWithSignedDates)
{
    constexpr qint64 kJan1 = 1704067200; // 2024-01-01T00:00:00Z
    constexpr qint64 kJan15 = 1705276800;
    constexpr qint64 kFeb1 = 1706745600;
    constexpr qint64 kMar1 = 1709251200;
    constexpr qint64 kJun15 = 1718409600;
    constexpr qint64 kJun20 = 1718841600;
    constexpr qint64 kJul1 = 1719792000;
    constexpr qint64 k2400 = 13569465600;
    constexpr qint64 kHour = 3600;
    // This log fragment is shared by every case where the clock, or a date from the server, is
    // more than a day before the installed client's date.
    const char* const clockBehind = "more than a day before the installed client's date";
    // None means no manifest. Signed means a manifest of oldClient under the test key. OtherKey
    // means a manifest of oldClient under a key that differs by one bit. OtherFile means a
    // manifest of different bytes under the test key.
    enum class Kept { None, Signed, OtherKey, OtherFile }; // the manifest beside the client
    struct Case {
        const char* name;
        qint64 clock;
        qint64 fileTime;
        Kept kept;
        qint64 signedDate; // of the manifest kept
        qint64 lastModified;
        qint64 released; // the server's release, signed
        bool updated;
        const char* logged;
    };
    // Worked case: clock kJun15 - 3h, installed signed kJun15, release kJun15 + 2h. The lag is
    // under a day and the release is later than the installed signed date, so it updates. With the
    // file time kJan15 but a good manifest at kJun15, a release at kFeb1 is refused. Once the
    // manifest is of another key or file, it is ignored, kJan15 is used, and kFeb1 wins.
    const Case cases[] = {
        {"the clock behind the installed release, an older one offered", kMar1, kJun15, Kept::Signed, kJun15, kFeb1,
         kJan1, false, clockBehind},
        {"the same, installed before manifests were kept", kMar1, kJun15, Kept::None, 0, kFeb1, kJan1, false,
         clockBehind},
        {"the clock behind the installed release, a later one offered", kMar1, kJun15, Kept::Signed, kJun15, kJun20,
         kJun20, false, clockBehind},
        {"the clock right, a later release", kJul1, kJun15, Kept::Signed, kJun15, kJun20, kJun20, true, ""},
        {"the clock hours behind the installed release", kJun15 - 3 * kHour, kJun15, Kept::Signed, kJun15,
         kJun15 + 2 * kHour, kJun15 + 2 * kHour, true, ""},
        {"a release signed days ahead of the clock", kJun20, kJun15, Kept::Signed, kJun15, kJun20, kJul1, false,
         "more than a day ahead of this computer's clock"},
        {"the file's time older than its signed date", kJul1, kJan15, Kept::Signed, kJun15, kJun20, kFeb1, false,
         "is not later than the local client"},
        {"a manifest of another key: the file's time", kJul1, kJan15, Kept::OtherKey, kJun15, kJun20, kFeb1, true,
         "not signed with this key"},
        {"a manifest of another file: the file's time", kJul1, kJan15, Kept::OtherFile, kJun15, kJun20, kFeb1, true,
         "not the one its manifest describes"},
        {"a client dated in the year 2400", kJul1, k2400, Kept::None, 0, kJun20, kJun20, false, clockBehind},
    };
    // One flipped bit gives a seed for a different key, used by the OtherKey case.
    SecretSeed other = testSeed();
    other[11] ^= 0x02;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        writeFile(client, oldClient, c.fileTime);
        const QString kept = manifestPathOf(client);
        switch (c.kept) {
        case Kept::None:
            break;
        case Kept::Signed:
            // The manifest file's own time is also set to the signed date, so its file time gives
            // no different answer.
            writeFile(kept, signedReleaseOf(oldClient, c.signedDate).text, c.signedDate);
            break;
        case Kept::OtherKey:
            writeFile(kept, signedReleaseOf(oldClient, c.signedDate, other).text, c.signedDate);
            break;
        case Kept::OtherFile:
            writeFile(kept, signedReleaseOf("another client", c.signedDate).text, c.signedDate);
            break;
        }
        // Last-Modified and the signed release date come from the case and may differ.
        publishDated(c.lastModified, c.released);
        // Nonzero, so run() installs clockAt(c.clock) as the launcher's clock.
        clock = c.clock;
        messages.questions.clear();
        messages.yesNoAnswers = {true};
        LauncherLog log;
        run();
        EXPECT_EQ(messages.questions.size(), c.updated ? 1u : 0u);
        EXPECT_EQ(updated(), c.updated);
        EXPECT_TRUE(log.text().contains(QString::fromUtf8(c.logged))) << log.text().toStdString();
        if (c.updated) {
            // After an update, the manifest beside the client is replaced with the release's
            // manifest, so the next run compares against the new signed date.
            EXPECT_EQ(readAll(kept), signedReleaseOf(newClient, c.released).text) << "the new manifest is kept";
            EXPECT_EQ(platform::lastWriteTime(client), fileTimeOf(c.released));
        }
    }
}

// Only this user's process of this very CLIENT.EXE holds an update back; a
// program of the same name elsewhere does not.
TEST_F(Launch, NeverReplacesTheRunningClient)
{
    // /bin/sleep serves as a program that keeps running while the launcher checks for it.
    QTemporaryDir elsewhere;
    const QString sleep = QStringLiteral("/bin/sleep");
    struct Case {
        const char* name;
        QString running;
        bool asked;
    };
    const Case cases[] = {
        {"this CLIENT.EXE", client, false},
        {"a client.exe elsewhere", elsewhere.filePath(QStringLiteral("client.exe")), true},
        {"a CLIENT.EXE elsewhere", elsewhere.filePath(QStringLiteral("CLIENT.EXE")), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        // CLIENT.EXE gets sleep's bytes so that it can run. In the other cases it stays idle, and
        // the sleep copy elsewhere runs instead.
        writeFile(client, readAll(sleep), kOld);
        if (c.running != client) {
            // QFile::copy does not overwrite an existing file, so anything left from an earlier
            // case is removed first.
            QFile::remove(c.running);
            ASSERT_TRUE(QFile::copy(sleep, c.running));
        }
        // Copies sleep's mode so that the file being started is executable.
        QFile::setPermissions(c.running, QFile::permissions(sleep));
        QProcess process;
        process.start(c.running, {QStringLiteral("30")});
        ASSERT_TRUE(process.waitForStarted());
        messages.questions.clear();
        messages.yesNoAnswers = {true};
        LauncherLog log;
        run();
        // The process is killed and reaped before the checks and before the next case, so it
        // cannot hold back the next run.
        process.kill();
        process.waitForFinished();
        EXPECT_EQ(messages.questions.size(), c.asked ? 1u : 0u);
        // When the question is asked, the scripted yes must have replaced CLIENT.EXE; when it is
        // held back, the file keeps sleep's bytes.
        EXPECT_EQ(updated(), c.asked);
        if (!c.asked) {
            EXPECT_TRUE(log.text().contains(QStringLiteral("is running as process"))) << log.text().toStdString();
        }
    }
}

// processRunning returns the pid of a process running the given program file, or no value. A hard
// link to the file counts. A copy of the same bytes under the same name in another folder does
// not.
TEST(Processes, OnlyTheProgramFileItselfCounts)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("CLIENT.EXE"));
    const QString sameName = folder.filePath(QStringLiteral("elsewhere/client.exe"));
    const QString linked = folder.filePath(QStringLiteral("linked"));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("elsewhere")));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), path));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), sameName));
    // A hard link: the same file under the name "linked". link returns 0 on success.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(linked).constData()), 0);
    // Nothing has been started yet, so there is no match.
    EXPECT_FALSE(platform::processRunning(path));

    // One process object for every run: each run is ended and reaped before
    // the next starts.
    QProcess running;
    // Starts `program`, runs `check` while it runs, then kills and reaps it. A failed ASSERT
    // inside returns from this lambda only, so the check is skipped but the test goes on.
    const auto whileRunning = [&running](const QString& program, const std::function<void()>& check) {
        running.start(program, {QStringLiteral("30")});
        ASSERT_TRUE(running.waitForStarted());
        check();
        running.kill();
        running.waitForFinished();
    };
    whileRunning(sameName,
                 [&] { EXPECT_FALSE(platform::processRunning(path)) << "a program of the same name elsewhere"; });
    whileRunning(linked, [&] {
        EXPECT_EQ(platform::processRunning(path), running.processId()) << "the same file under another name";
    });
    whileRunning(path, [&] {
        EXPECT_EQ(platform::processRunning(path), running.processId());
        EXPECT_FALSE(platform::processRunning(sameName));
        // Still the running client after an update renamed a new file over it.
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), path));
        EXPECT_EQ(platform::processRunning(path), running.processId());
    });
    // Every run has been reaped by now, so nothing matches.
    EXPECT_FALSE(platform::processRunning(path));
}

// Whose process it is decides, not whose file: another user's process of this
// very file holds nothing back, this user's process of a file that another
// user owns does. Running a process as another user takes root.
TEST(Processes, OnlyThisUsersProcessesCount)
{
    // setuid and setgid to another user need root, so other users skip the test instead of failing
    // it.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can run a process as another user";
    }
    constexpr uid_t kNobody = 65534;
    QTemporaryDir folder;
    // The temporary folder takes /bin's permissions so that a process running as another user can
    // reach and execute the file inside it.
    ASSERT_TRUE(QFile::setPermissions(folder.path(), QFile::permissions(QStringLiteral("/bin"))));
    const QString path = folder.filePath(QStringLiteral("CLIENT.EXE"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), path));
    struct Case {
        const char* name;
        uid_t fileOwner;
        uid_t processUser;
        bool counts;
    };
    const Case cases[] = {
        {"my file, another user's process", 0, kNobody, false},
        {"another user's file, my process", kNobody, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets both the owner and the group of the file to the case's fileOwner.
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), c.fileOwner, c.fileOwner), 0);
        QProcess running;
        const uid_t user = c.processUser;
        running.setChildProcessModifier([user] {
            // Runs in the child before exec. The supplementary groups and the gid are dropped
            // before the uid, because once setuid gives up root the other two calls would fail.
            // Any failure ends the child with 127 instead of letting it run as root.
            if (user != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0)) {
                ::_exit(127);
            }
        });
        running.start(path, {QStringLiteral("30")});
        ASSERT_TRUE(running.waitForStarted());
        // The owner of /proc/<pid> shows which user the process runs as, so the case is known to
        // be set up right before processRunning is checked.
        struct stat process {};
        const QByteArray proc = "/proc/" + QByteArray::number(running.processId());
        ASSERT_EQ(::stat(proc.constData(), &process), 0);
        ASSERT_EQ(process.st_uid, c.processUser) << "the process runs as the case's user";
        // Only whose process it is decides the result; the file's owner does not.
        EXPECT_EQ(platform::processRunning(path).has_value(), c.counts);
        running.kill();
        running.waitForFinished();
    }
}

// When nothing could be installed, the launcher fetches nothing, asks nothing and logs why.
TEST_F(Launch, NoUpdateWhereNoneCanBeInstalled)
{
    struct Case {
        const char* name;
        bool withKey;
        QFile::Permissions folder;
        const char* reason;
    };
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner;
    const QFile::Permissions writable = readOnly | QFile::WriteOwner;
    const Case cases[] = {
        {"built without a publisher key", false, writable, "without a publisher key"},
        {"the program folder is not writable", true, readOnly, "not writable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        ASSERT_TRUE(QFile::setPermissions(app.path(), c.folder));
        // The current user may still write to the read-only folder, so the case cannot be tested.
        // Permissions are restored first, because GTEST_SKIP returns at once.
        if (c.folder == readOnly && ::access(QFile::encodeName(app.path()).constData(), W_OK) == 0) {
            QFile::setPermissions(app.path(), writable);
            GTEST_SKIP() << "this user may write everywhere";
        }
        // reset() does not clear the server's request log, so the run is measured against the
        // count before it.
        const std::size_t before = server.requests().size();
        messages.yesNoAnswers = {true};
        LauncherLog log;
        run(c.withKey);
        // Restored before the checks, so the next case's reset() can write CLIENT.EXE into the
        // folder again.
        QFile::setPermissions(app.path(), writable);
        EXPECT_EQ(server.requests().size(), before) << "nothing is fetched";
        EXPECT_TRUE(messages.questions.empty());
        EXPECT_FALSE(updated());
        EXPECT_TRUE(log.text().contains(QString::fromUtf8(c.reason))) << log.text().toStdString();
    }
}

// A page file with markers is left in the page folder, and the server's page reply is cut off in
// its header. The launcher must then take the folder from the left file, update, and delete that
// file.
TEST_F(Launch, ReadsAPageLeftFromAnEarlierRun)
{
    QFile left(cache.filePath(QStringLiteral("kelvaro.txt")));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("$:" + server.host() + "/files/$:");
    left.close();
    // Empty head and body, sent with the CutInHead pace, so no page is served this time.
    server.setReply("/page.html", {{}, {}, TestHttpServer::Pace::CutInHead});
    messages.yesNoAnswers = {true};
    run();
    EXPECT_EQ(messages.questions.size(), 1u);
    EXPECT_TRUE(updated());
    EXPECT_FALSE(left.exists());
}

// Calls Main directly because the settings are changed. With an empty page folder, no request at
// all reaches the server.
TEST_F(Launch, NoUpdateCheckWithoutAPrivateFolder)
{
    Session session;
    prepare(session);
    LaunchSettings noFolder = settings();
    noFolder.pageFolder.clear();
    MdlLoader::Main(noFolder, session, messages);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(updated());
}

// A newer client is found on the local server, downloaded, verified,
// stamped and started with the token; the next run has nothing to ask.
TEST_F(Launch, EndToEnd)
{
    // The client program comes from the MARVISTEN_STAND_IN_CLIENT path. An empty read would make
    // every later comparison pointless.
    const QByteArray standIn = readAll(QStringLiteral(MARVISTEN_STAND_IN_CLIENT));
    ASSERT_FALSE(standIn.isEmpty());
    writeFile(client, standIn, kOld);
    // Copies the mode of the program at MARVISTEN_STAND_IN_CLIENT so that the launcher can start
    // CLIENT.EXE.
    QFile::setPermissions(client, QFile::permissions(QStringLiteral(MARVISTEN_STAND_IN_CLIENT)));

    // The publisher signs the new build with the signing command.
    QTemporaryDir publish;
    const QString release = publish.filePath(QStringLiteral("CLIENT.EXE"));
    const QByteArray newBuild = standIn + "\nrelease 2\n";
    writeFile(release, newBuild, kNew);
    QProcess sign;
    sign.start(QStringLiteral(MARVISTEN_SIGN_TOOL),
               {QStringLiteral("sign"), QStringLiteral(MARVISTEN_TEST_DATA "/launcher/publisher-test.key"), release});
    ASSERT_TRUE(sign.waitForFinished());
    ASSERT_EQ(sign.exitCode(), 0) << sign.readAllStandardError().toStdString();
    // The tool signs the file's own modification time, which writeFile set to kNew above.
    EXPECT_TRUE(sign.readAllStandardOutput().startsWith("date=2020-09-13T12:26:40Z\n")) << "the file's own date";
    server.setReply("/files/CLIENT.EXE", TestHttpServer::ok(newBuild, httpDate(kNew)));
    server.setReply("/files/CLIENT.EXE.manifest", TestHttpServer::ok(readAll(release + QStringLiteral(".manifest"))));

    messages.yesNoAnswers = {true};
    run();
    ASSERT_EQ(messages.questions.size(), 1u);
    EXPECT_EQ(readAll(client), newBuild);
    EXPECT_EQ(platform::lastWriteTime(client), fileTimeOf(kNew));

    // The started client writes its path and the launch token to launched.txt in its folder. The
    // expected line checks both the path it was started from and the token.
    const QString record = app.filePath(QStringLiteral("launched.txt"));
    const QByteArray expectedLine = QFile::encodeName(client) + ' ' + platform::kLaunchToken + '\n';
    EXPECT_EQ(waitForLines(record, 1), expectedLine) << "started from its folder with the token";

    // messages is not cleared, so a count still at 1 means the second run asked nothing. The
    // client is still started, which adds a second line.
    run();
    EXPECT_EQ(messages.questions.size(), 1u) << "the second run asks nothing";
    EXPECT_EQ(readAll(client), newBuild);
    EXPECT_EQ(waitForLines(record, 2), expectedLine + expectedLine) << "and starts the client again";
}

// A download that the user stops, or that fails, leaves the old client as it
// was, and that client is started all the same.
TEST_F(Launch, TheOldClientStartsWhenTheDownloadDoesNot)
{
    const QByteArray standIn = readAll(QStringLiteral(MARVISTEN_STAND_IN_CLIENT));
    ASSERT_FALSE(standIn.isEmpty());
    const QString record = app.filePath(QStringLiteral("launched.txt"));
    const QByteArray startLine = QFile::encodeName(client) + ' ' + platform::kLaunchToken + '\n';
    // A valid head announcing newClient's length, dated kNew. The cases pair it with bodies that
    // drip, stall or never arrive in full.
    const QByteArray head = "HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(newClient.size()) +
                            "\r\nLast-Modified: " + httpDate(kNew) + "\r\n";

    // Clicks "取消" as soon as the progress window shows.
    QTimer canceller;
    // The timer fires every 20 ms once started and clicks Cancel on any visible progress window.
    // Only the "cancelled" case starts it.
    QObject::connect(&canceller, &QTimer::timeout, [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* form = qobject_cast<FrmProgress*>(window); form != nullptr && form->isVisible()) {
                QTest::mouseClick(form->Cancel, Qt::LeftButton);
            }
        }
    });
    // The limits are loose enough that the slow drip is not cut off by speed or time limits, so
    // cancelling is what ends that download.
    HttpLimits patient = quickLimits();
    patient.minBytesPerSecond = 1;
    patient.slowPeriod = std::chrono::seconds(60);
    patient.downloadTotal = std::chrono::milliseconds(60'000);
    struct Case {
        const char* name;
        std::function<void(Launch&)> arrange;
        const char* logged;
    };
    const Case cases[] = {
        {"cancelled",
         [&](Launch& t) {
             t.server.setReply("/files/CLIENT.EXE", {head, t.newClient, TestHttpServer::Pace::DripBody});
             t.limits = patient;
             canceller.start(20);
         },
         "cancelled"},
        {"not the signed file",
         [](Launch& t) {
             // The bytes differ from those the manifest signed, so verification after the download
             // fails.
             t.server.setReply("/files/CLIENT.EXE",
                               TestHttpServer::ok(programBytes("new client, forged"), httpDate(kNew)));
         },
         "is not the file its signed manifest describes"},
        {"the server stalls",
         [&](Launch& t) {
             // The stall ends under the default quick limits, and the launcher logs it as an
             // incomplete download.
             t.server.setReply("/files/CLIENT.EXE", {head, t.newClient, TestHttpServer::Pace::StallAfterHeaders});
         },
         "did not complete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        writeFile(client, standIn, kOld);
        QFile::setPermissions(client, QFile::permissions(QStringLiteral(MARVISTEN_STAND_IN_CLIENT)));
        QFile::remove(record);
        c.arrange(*this);
        messages.questions.clear();
        messages.yesNoAnswers = {true};
        LauncherLog log;
        run();
        // Stopped right after the run, so it cannot click during a later case.
        canceller.stop();
        EXPECT_EQ(messages.questions.size(), 1u);
        EXPECT_TRUE(log.text().contains(QString::fromUtf8(c.logged))) << log.text().toStdString();
        EXPECT_EQ(readAll(client), standIn) << "the old client stays";
        EXPECT_EQ(waitForLines(record, 1), startLine) << "and is started";
        // Only the client and the launch record remain: no partial download or manifest is left in
        // the program folder.
        EXPECT_EQ(entries(app.path()), (QStringList{QStringLiteral("CLIENT.EXE"), QStringLiteral("launched.txt")}));
        // The next case must not find this client still running.
        QElapsedTimer ending;
        ending.start();
        // Waits up to 10 s for the started client to exit, since the next case writes CLIENT.EXE
        // again and checks for a running process.
        while (platform::processRunning(client) && ending.elapsed() < 10'000) {
            QThread::msleep(20);
        }
    }
}

// The programs themselves: the shipped launcher, and the same main() built
// with the tests' key, run in a folder of their own beside a stand-in client.
class Program : public ::testing::Test {
public:
    TestHttpServer server;
    QTemporaryDir app;
    QTemporaryDir cache;
    QString client;
    QByteArray oldClient;
    QByteArray newClient;

    void SetUp() override
    {
        client = app.filePath(QStringLiteral("CLIENT.EXE"));
        oldClient = readAll(QStringLiteral(MARVISTEN_STAND_IN_CLIENT));
        // The new build is the old bytes plus a suffix, so it stays runnable and differs from the
        // old one.
        newClient = oldClient + "\nrelease 2\n";
        installOldClient();
        server.setReply("/page.html", TestHttpServer::ok("$:" + server.host() + "/files/$:"));
    }

    // Puts the old client back without a manifest and removes the launch record, so started() sees
    // only the next run's line.
    void installOldClient()
    {
        writeFile(client, oldClient, kOld);
        QFile::remove(manifestPathOf(client));
        QFile::setPermissions(client, QFile::permissions(QStringLiteral(MARVISTEN_STAND_IN_CLIENT)));
        QFile::remove(app.filePath(QStringLiteral("launched.txt")));
    }

    struct Run {
        // Stays -1 if the run never returns a result.
        int exitCode = -1;
        QString errors;
    };

    // Runs a copy of `launcher` from the application folder.
    Run run(const QString& launcher, const QMap<QString, QString>& variables)
    {
        const QString copy = app.filePath(QStringLiteral("Marvisten"));
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(launcher, copy));
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MARVISTEN_ANNOUNCEMENT_URL"), QString::fromLatin1(server.url("/page.html")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("marvisten.launcher.debug=true"));
        for (auto it = variables.begin(); it != variables.end(); ++it) {
            if (it.value().isNull()) {
                environment.remove(it.key());
            } else {
                environment.insert(it.key(), it.value());
            }
        }
        process.setProcessEnvironment(environment);
        process.start(copy, {});
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
    }

    // Waits for the first line the started client writes.
    QByteArray started() const { return waitForLines(app.filePath(QStringLiteral("launched.txt")), 1); }
    // The line a client started from CLIENT.EXE with the launch token is expected to write.
    QByteArray startLine() const { return QFile::encodeName(client) + ' ' + platform::kLaunchToken + '\n'; }
};

TEST_F(Program, StartsTheClientWhenThereIsNoServer)
{
    // The announcement URL is pointed away from the test server, so the update check fails. The
    // launcher must still exit 0 and start the client.
    const Run result =
        run(QStringLiteral(MARVISTEN_LAUNCHER),
            {{QStringLiteral("MARVISTEN_ANNOUNCEMENT_URL"), QStringLiteral("http://127.0.0.1:1/page.html")}});
    EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_EQ(started(), startLine());
}

TEST_F(Program, WithoutADisplayItSaysSoAndEnds)
{
    // xcb with DISPLAY and WAYLAND_DISPLAY removed leaves no display, so the launcher exits 1 and
    // mentions the graphical display on stderr.
    const Run result =
        run(QStringLiteral(MARVISTEN_LAUNCHER), {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
                                                 {QStringLiteral("DISPLAY"), QString()},
                                                 {QStringLiteral("WAYLAND_DISPLAY"), QString()}});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.errors.contains(QStringLiteral("graphical display"))) << result.errors.toStdString();
}

// The shipped launcher is built without a key, as every build is unless the
// publisher gives one (and never with the tests' key): it installs nothing,
// not even a release signed with the tests' published key, and says why.
TEST_F(Program, TheShippedLauncherTrustsNoPublishedTestKey)
{
    // A release signed with the tests' seed is published, and MARVISTEN_TEST_ANSWER scripts a yes.
    // Either logged reason is accepted, but the client must stay as it was and still be started.
    publishClient(server, newClient, kNew);
    const Run result =
        run(QStringLiteral(MARVISTEN_LAUNCHER), {{QStringLiteral("MARVISTEN_TEST_ANSWER"), QStringLiteral("yes")}});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.errors.contains(QStringLiteral("without a publisher key")) ||
                result.errors.contains(QStringLiteral("not signed with the publisher's key")))
        << result.errors.toStdString();
    EXPECT_EQ(readAll(client), oldClient);
    EXPECT_EQ(started(), startLine());
}

// The launcher built with a key installs what that key signed, answering
// its real question, and nothing signed with another key.
TEST_F(Program, InstallsOnlyWhatItsBuiltInKeySigned)
{
    // One flipped bit of the seed gives a key the launcher was not built with.
    SecretSeed other = testSeed();
    other[9] ^= 0x01;
    struct Case {
        const char* name;
        SecretSeed seed;
        bool installed;
    };
    const Case cases[] = {{"the built-in key", testSeed(), true}, {"another key", other, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        installOldClient();
        publishClient(server, newClient, kNew, c.seed);
        const Run result = run(QStringLiteral(MARVISTEN_TEST_KEY_LAUNCHER),
                               {{QStringLiteral("MARVISTEN_TEST_ANSWER"), QStringLiteral("yes")}});
        EXPECT_EQ(result.exitCode, 0);
        // The question text shows up on stderr only when the question was actually asked, which
        // here happens only for a release under the built-in key.
        EXPECT_EQ(result.errors.contains(QStringLiteral("asked: 系统检测到最新版本,是否升级当前版本?")), c.installed)
            << result.errors.toStdString();
        EXPECT_EQ(readAll(client), c.installed ? newClient : oldClient);
        EXPECT_EQ(started(), startLine()) << "the client is started either way";
    }
}

} // namespace
} // namespace launcher
