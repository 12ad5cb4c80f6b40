// The launcher's run from top to bottom against a real server: when the
// question is asked, what happens to CLIENT.EXE, and the start of the client.

#include "tests/launcher/Support.hpp"

#include "launcher/Loader.hpp"

#include "platform/LaunchToken.hpp"
#include "tests/platform/ScriptedMessages.hpp"

#include <QProcess>
#include <QStringEncoder>

#include <gtest/gtest.h>

namespace launcher {
namespace {

using namespace launcher::test;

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
        const std::optional<QString> folder = MdlLoader::downloadFolder(QString::fromUtf8(c.page));
        if (c.folder == nullptr) {
            EXPECT_FALSE(folder.has_value());
        } else {
            EXPECT_EQ(folder.value_or(QStringLiteral("(none)")), QString::fromUtf8(c.folder));
        }
    }
}

class Launch : public ::testing::Test {
public:
    TestHttpServer server;
    QTemporaryDir app{QDir::tempPath() + QStringLiteral("/launcher test XXXXXX")};
    QTemporaryDir cache;
    ScriptedMessages messages;
    QString client;
    const QByteArray oldClient = "old client";
    const QByteArray newClient = "new client, signed";

    void SetUp() override { reset(); }

    // An older client at home, a newer one on the server, and a page naming it.
    void reset()
    {
        client = app.filePath(QStringLiteral("CLIENT.EXE"));
        writeFile(client, oldClient, kOld);
        publishClient(server, newClient, kNew);
        announce("<html><body><p>最新版本 $:" + server.host() + "/files/$:</p></body></html>");
    }

    // Serves the announcement page, written in GBK.
    void announce(const QByteArray& utf8)
    {
        QStringEncoder gbk("GBK");
        server.setReply("/page.html", TestHttpServer::ok(gbk.encode(QString::fromUtf8(utf8))));
    }

    LaunchSettings settings() const { return {server.url("/page.html"), app.path(), cache.path()}; }

    void run()
    {
        Session session;
        prepare(session);
        MdlLoader::Main(settings(), session, messages);
        EXPECT_EQ(session.progress.loaded(), nullptr) << "the progress window is unloaded at the end";
    }

    bool updated() const { return readAll(client) == newClient; }
};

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
             t.server.setReply("/page.html", {"HTTP/1.0 404 Not Found\r\n", "<html>"});
         },
         true, false, false},
        {"page that is an error",
         [](Launch& t) {
             t.server.setReply("/page.html",
                               {"HTTP/1.0 500 Oops\r\nContent-Length: 30\r\n", "$:" + t.server.host() + "/files/$:"});
         },
         true, false, false},
        {"local client missing", [](Launch& t) { QFile::remove(t.client); }, true, true, true},
        {"bad signature",
         [](Launch& t) {
             SecretSeed other = testSeed();
             other[5] ^= 0x40;
             publishClient(t.server, t.newClient, kNew, other);
         },
         true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        c.arrange(*this);
        messages.questions.clear();
        messages.yesNoAnswers = {c.answer};
        run();
        ASSERT_EQ(messages.questions.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(messages.questions[0].title, QStringLiteral("系统提示"));
            EXPECT_EQ(messages.questions[0].text, QStringLiteral("系统检测到最新版本,是否升级当前版本?"));
        }
        EXPECT_EQ(updated(), c.updated);
        if (c.updated) {
            EXPECT_EQ(platform::lastWriteTime(client), fileTimeOf(kNew));
        }
        EXPECT_TRUE(entries(cache.path()).isEmpty()) << "the page file is deleted";
        EXPECT_TRUE(messages.messages.empty()) << "the launcher shows no messages";
    }
}

TEST_F(Launch, NeverReplacesARunningClient)
{
    QTemporaryDir elsewhere;
    const QString copy = elsewhere.filePath(QStringLiteral("client.exe"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), copy));
    QProcess process;
    process.start(copy, {QStringLiteral("30")});
    ASSERT_TRUE(process.waitForStarted());
    messages.yesNoAnswers = {true};
    run();
    process.kill();
    process.waitForFinished();
    EXPECT_TRUE(messages.questions.empty());
    EXPECT_FALSE(updated());
}

TEST_F(Launch, ReadsAPageLeftFromAnEarlierRun)
{
    QFile left(cache.filePath(QStringLiteral("kelvaro.txt")));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("$:" + server.host() + "/files/$:");
    left.close();
    server.setReply("/page.html", {{}, {}, TestHttpServer::Pace::CutInHead});
    messages.yesNoAnswers = {true};
    run();
    EXPECT_EQ(messages.questions.size(), 1u);
    EXPECT_TRUE(updated());
    EXPECT_FALSE(left.exists());
}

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
    const QByteArray standIn = readAll(QStringLiteral(MARVISTEN_STAND_IN_CLIENT));
    ASSERT_FALSE(standIn.isEmpty());
    writeFile(client, standIn, kOld);
    QFile::setPermissions(client, QFile::permissions(QStringLiteral(MARVISTEN_STAND_IN_CLIENT)));

    // The publisher signs the new build with the signing command.
    QTemporaryDir publish;
    const QString release = publish.filePath(QStringLiteral("CLIENT.EXE"));
    const QByteArray newBuild = standIn + "\nrelease 2\n";
    writeFile(release, newBuild, kNew);
    const int signStatus = QProcess::execute(
        QStringLiteral(MARVISTEN_SIGN_TOOL),
        {QStringLiteral("sign"), QStringLiteral(MARVISTEN_TEST_DATA "/launcher/publisher-test.key"), release});
    ASSERT_EQ(signStatus, 0);
    server.setReply("/files/CLIENT.EXE", TestHttpServer::ok(newBuild, httpDate(kNew)));
    server.setReply("/files/CLIENT.EXE.sig", TestHttpServer::ok(readAll(release + QStringLiteral(".sig"))));

    messages.yesNoAnswers = {true};
    run();
    ASSERT_EQ(messages.questions.size(), 1u);
    EXPECT_EQ(readAll(client), newBuild);
    EXPECT_EQ(platform::lastWriteTime(client), fileTimeOf(kNew));

    const QString record = app.filePath(QStringLiteral("launched.txt"));
    const QByteArray expectedLine = QFile::encodeName(client) + ' ' + platform::kLaunchToken + '\n';
    EXPECT_EQ(waitForLines(record, 1), expectedLine) << "started from its folder with the token";

    run();
    EXPECT_EQ(messages.questions.size(), 1u) << "the second run asks nothing";
    EXPECT_EQ(readAll(client), newBuild);
    EXPECT_EQ(waitForLines(record, 2), expectedLine + expectedLine) << "and starts the client again";
}

// The program itself, without a server to ask: it simply starts the client.
TEST(Marvisten, StartsTheClientWhenThereIsNoServer)
{
    QTemporaryDir app;
    QTemporaryDir cache;
    const QString launcher = app.filePath(QStringLiteral("Marvisten"));
    const QString client = app.filePath(QStringLiteral("CLIENT.EXE"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(MARVISTEN_LAUNCHER), launcher));
    ASSERT_TRUE(QFile::copy(QStringLiteral(MARVISTEN_STAND_IN_CLIENT), client));

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MARVISTEN_ANNOUNCEMENT_URL"), QStringLiteral("http://127.0.0.1:1/page.html"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(launcher, {});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(waitForLines(app.filePath(QStringLiteral("launched.txt")), 1),
              QFile::encodeName(client) + ' ' + platform::kLaunchToken + '\n');
}

} // namespace
} // namespace launcher
