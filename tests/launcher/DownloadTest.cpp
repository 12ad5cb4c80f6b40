// The release and its download: the signed manifest, pieces of 512 bytes,
// CLIENT.EXE replaced only by the complete program the manifest describes,
// in one rename, and a download the user can stop.

#include "tests/launcher/Support.hpp"

#include "launcher/Update.hpp"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <elf.h>
#include <functional>
#include <limits>
#include <sys/stat.h>

namespace launcher {
namespace {

using namespace launcher::test;

// Each case lists the sizes handed to feed and the piece sizes the receiver must see. For example,
// 1 + 300 + 300 + 300 = 901 bytes gives one piece of 512, and finish hands over the last 389.
TEST(PieceSplitter, HandsOnPiecesOf512)
{
    struct Case {
        const char* name;
        std::vector<qsizetype> arrivals;
        std::vector<qsizetype> pieces;
    };
    const Case cases[] = {
        {"fewer than 512 bytes", {100}, {100}},
        {"a multiple of 512", {1000, 24}, {512, 512}},
        {"small arrivals", {1, 300, 300, 300}, {512, 389}},
        {"one large arrival", {1300}, {512, 512, 276}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray all;
        QByteArray joined;
        std::vector<qsizetype> pieces;
        PieceSplitter splitter([&](QByteArrayView piece) {
            pieces.push_back(piece.size());
            joined += piece;
            return true;
        });
        for (const qsizetype size : c.arrivals) {
            QByteArray bytes(size, Qt::Uninitialized);
            for (qsizetype i = 0; i < size; ++i) {
                // Bytes numbered by position modulo 251, so a dropped, repeated or reordered byte
                // makes `joined` differ from `all`.
                bytes[i] = char((all.size() + i) % 251);
            }
            all += bytes;
            EXPECT_TRUE(splitter.feed(bytes));
        }
        // finish hands over whatever is short of a full piece; with no bytes at all it hands over
        // nothing.
        EXPECT_TRUE(splitter.finish());
        EXPECT_EQ(pieces, c.pieces);
        EXPECT_EQ(joined, all);
    }
}

TEST(PieceSplitter, StopsWhenTheReceiverRefuses)
{
    int calls = 0;
    // The receiver accepts the first piece and refuses the second. 2000 bytes would make three
    // full pieces, but feed returns false after two calls.
    PieceSplitter splitter([&calls](QByteArrayView) { return ++calls < 2; });
    EXPECT_FALSE(splitter.feed(QByteArray(2000, 'x')));
    EXPECT_EQ(calls, 2);
}

// A signed manifest whose signed part is `body`, whatever its form.
QByteArray signedText(const QByteArray& body)
{
    const Signature signature = sign(body, testSeed());
    return body + "signature=" + QByteArray(reinterpret_cast<const char*>(signature.data()), signature.size()).toHex() +
           '\n';
}

TEST(Manifest, WrittenAndReadBack)
{
    const Manifest release = releaseOf("a release", kNew);
    const QByteArray text = writeManifest(release, testSeed());
    // The written form puts date, size and sha256 first, in that order.
    EXPECT_TRUE(text.startsWith("date=2020-09-13T12:26:40Z\nsize=9\nsha256=")) << text.toStdString();
    EXPECT_EQ(readManifest(text, publicKeyOf(testSeed())), release);

    SecretSeed other = testSeed();
    // A seed one bit apart gives another public key, which must refuse the text.
    other[3] ^= 1;
    EXPECT_FALSE(readManifest(text, publicKeyOf(other))) << "another key";
    QByteArray tampered = text;
    // Changing a signed line breaks the signature, so the text is refused.
    tampered.replace("size=9", "size=8");
    EXPECT_FALSE(readManifest(tampered, publicKeyOf(testSeed()))) << "a changed size";
}

TEST(Manifest, OnlyTheExactFormIsRead)
{
    const QByteArray hash = QByteArray(64, 'a');
    const QByteArray good = "date=2020-09-13T12:26:40Z\nsize=9\nsha256=" + hash + '\n';
    // The good body is read, so each refused case below differs from it only in the one way its
    // name says.
    ASSERT_TRUE(readManifest(signedText(good), publicKeyOf(testSeed()))) << "the form itself is read";
    const std::pair<const char*, QByteArray> cases[] = {
        {"lines in another order", "size=9\ndate=2020-09-13T12:26:40Z\nsha256=" + hash + '\n'},
        {"a key twice", "date=2020-09-13T12:26:40Z\ndate=2020-09-13T12:26:40Z\nsha256=" + hash + '\n'},
        {"a key in capitals", "DATE=2020-09-13T12:26:40Z\nsize=9\nsha256=" + hash + '\n'},
        {"blank before the value", "date= 2020-09-13T12:26:40Z\nsize=9\nsha256=" + hash + '\n'},
        {"CR LF", "date=2020-09-13T12:26:40Z\r\nsize=9\r\nsha256=" + hash + "\r\n"},
        {"a date that does not exist", "date=2021-02-29T12:26:40Z\nsize=9\nsha256=" + hash + '\n'},
        {"a date with a zone", "date=2020-09-13T12:26:40+08:00\nsize=9\nsha256=" + hash + '\n'},
        {"a date as a number", "date=132444736000000000\nsize=9\nsha256=" + hash + '\n'},
        {"a negative size", "date=2020-09-13T12:26:40Z\nsize=-9\nsha256=" + hash + '\n'},
        {"a size with a leading zero", "date=2020-09-13T12:26:40Z\nsize=09\nsha256=" + hash + '\n'},
        {"a huge size", "date=2020-09-13T12:26:40Z\nsize=9999999999999\nsha256=" + hash + '\n'},
        {"a short hash", "date=2020-09-13T12:26:40Z\nsize=9\nsha256=" + hash.left(62) + '\n'},
        {"a hash in capitals", "date=2020-09-13T12:26:40Z\nsize=9\nsha256=" + QByteArray(64, 'A') + '\n'},
        {"a hash that is no hex", "date=2020-09-13T12:26:40Z\nsize=9\nsha256=" + QByteArray(64, 'g') + '\n'},
        {"an extra line", good + "note=x\n"},
    };
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(readManifest(signedText(body), publicKeyOf(testSeed())));
    }
    // chopped(1) removes the signature line's final line feed.
    EXPECT_FALSE(readManifest(signedText(good).chopped(1), publicKeyOf(testSeed()))) << "no final line feed";
    EXPECT_FALSE(readManifest(signedText(good) + "\n", publicKeyOf(testSeed()))) << "a blank line at the end";
    // The body padded past kMaxManifestBytes is refused even though it is signed.
    EXPECT_FALSE(readManifest(signedText(good + QByteArray(kMaxManifestBytes, ' ')), publicKeyOf(testSeed())))
        << "too long";
}

// Serves releases from a local test HTTP server; fetch asks for the manifest of CLIENT.EXE there,
// given the local client's file time.
class Release : public ::testing::Test {
protected:
    TestHttpServer server;
    Session session;
    const QByteArray body = programBytes("release");

    void SetUp() override { prepare(session); }

    std::optional<SignedRelease> fetch(platform::FileTime localTime)
    {
        return MdlLoader::FetchRelease(QString::fromLatin1(server.host() + "/files/CLIENT.EXE"), localTime, session);
    }
};

TEST_F(Release, OnlyASignedLaterReleaseThatIsNotFromTheFuture)
{
    // Read from the clock, so the "ahead of the clock" cases follow the real time.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    SecretSeed other = testSeed();
    // Flips one bit of the seed for a key other than the session's.
    other[7] ^= 0x10;
    struct Case {
        const char* name;
        std::function<void()> serve;
        qint64 local;
        bool found;
    };
    // A release is found only when it is signed by the session's key, later than the local client,
    // and at most a few hours ahead of the clock: three hours pass, two days do not.
    const Case cases[] = {
        {"later and signed", [&] { publishClient(server, body, kNew); }, kOld, true},
        {"a few hours ahead of the clock", [&] { publishClient(server, body, now + 3 * 3600); }, kOld, true},
        {"signed with another key", [&] { publishClient(server, body, kNew, other); }, kOld, false},
        {"as old as the local client", [&] { publishClient(server, body, kNew); }, kNew, false},
        {"older than the local client (a roll-back)", [&] { publishClient(server, body, kOld); }, kNew, false},
        {"two days ahead of the clock", [&] { publishClient(server, body, now + 2 * 86400); }, kOld, false},
        {"in the year 2400", [&] { publishClient(server, body, 13569465600); }, kOld, false},
        {"no manifest",
         [&] {
             publishClient(server, body, kNew);
             // The client is served, but a 404 for its manifest must leave no release.
             server.setReply("/files/CLIENT.EXE.manifest", {"HTTP/1.0 404 Not Found\r\n", {}});
         },
         kOld, false},
        {"a manifest too long",
         [&] {
             publishClient(server, body, kNew);
             // One byte over the limit is refused without reading it as a manifest.
             server.setReply("/files/CLIENT.EXE.manifest", TestHttpServer::ok(QByteArray(kMaxManifestBytes + 1, 'x')));
         },
         kOld, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets up its own replies before its fetch.
        c.serve();
        const std::optional<SignedRelease> release = fetch(fileTimeOf(c.local));
        EXPECT_EQ(release.has_value(), c.found);
    }
}

TEST_F(Release, NoneWithoutAPublisherKey)
{
    publishClient(server, body, kNew);
    session.publisherKey.reset();
    EXPECT_FALSE(fetch(fileTimeOf(kOld)));
    // Without a publisher key nothing can be checked, so no request reaches the server at all.
    EXPECT_TRUE(server.requests().empty());
}

QByteArray clientBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        // Bytes fixed by position (i * 7 mod 256; byte 37 is 259 mod 256 = 3), so two calls with
        // the same size give the same content.
        bytes[i] = char(i * 7 % 256);
    }
    return bytes;
}

// Each test starts with the old client and its manifest in a temporary folder, stamped with kOld.
// expectUntouched checks that the bytes, time and manifest are as installed and that the folder
// holds those two files and nothing else.
class Download : public ::testing::Test {
protected:
    TestHttpServer server;
    QTemporaryDir folder;
    Session session;
    QString local;
    QString localManifest;
    const QByteArray oldClient = "old client";
    const QByteArray oldManifest = signedReleaseOf(oldClient, kOld).text;
    const QStringList clientAndManifest{QStringLiteral("CLIENT.EXE"), QStringLiteral("CLIENT.EXE.manifest")};

    void SetUp() override
    {
        prepare(session);
        local = folder.filePath(QStringLiteral("CLIENT.EXE"));
        localManifest = manifestPathOf(local);
        installOldClient();
    }

    // The old client as the launcher installed it, with its manifest.
    void installOldClient()
    {
        writeFile(local, oldClient, kOld);
        writeFile(localManifest, oldManifest, kOld);
    }

    // Downloads what the server has, expecting the release of `expected`.
    bool download(const QByteArray& expected)
    {
        return MdlLoader::DownloadUpdate(local, QString::fromLatin1(server.host() + "/files/CLIENT.EXE"),
                                         signedReleaseOf(expected, kNew), session);
    }

    void expectUntouched()
    {
        EXPECT_EQ(readAll(local), oldClient);
        EXPECT_EQ(platform::lastWriteTime(local), fileTimeOf(kOld));
        EXPECT_EQ(readAll(localManifest), oldManifest);
        EXPECT_EQ(entries(folder.path()), clientAndManifest) << "nothing left behind";
    }
};

TEST_F(Download, CompleteSignedFilesArePutInPlace)
{
    for (const qsizetype size : {qsizetype(100), qsizetype(1024), qsizetype(70000)}) {
        SCOPED_TRACE(size);
        // 100 bytes fit in one piece, 1024 fill two, and 70000 make 136 full pieces and a last one
        // of 368.
        const QByteArray body = programBytes(clientBytes(size));
        // The server's Last-Modified is later than the release, yet the file must be stamped with
        // the signed date.
        server.setReply("/files/CLIENT.EXE", TestHttpServer::ok(body, httpDate(kNew + 500)));
        // A fresh progress window for each size, with its maximum set to that size.
        session.progress.unload();
        session.progress.load().setMax(std::int32_t(body.size()));

        EXPECT_TRUE(download(body));
        EXPECT_EQ(readAll(local), body);
        EXPECT_EQ(platform::lastWriteTime(local), fileTimeOf(kNew)) << "stamped with the signed date exactly";
        EXPECT_TRUE(QFileInfo(local).isExecutable());
        EXPECT_EQ(readAll(localManifest), signedReleaseOf(body, kNew).text) << "its manifest kept beside it";
        EXPECT_EQ(MdlLoader::installedDate(local, session), fileTimeOf(kNew));
        EXPECT_EQ(entries(folder.path()), clientAndManifest);
        EXPECT_EQ(session.progress.loaded()->Value(), body.size()) << "every piece advanced the window";
        EXPECT_EQ(session.progress.loaded()->pb_oLabel->text(), QStringLiteral("100%"));
        // Puts the old client back so the next size downloads over it again.
        installOldClient();
    }
}

TEST_F(Download, MissingClientIsCreated)
{
    // Neither file exists; the download must create both.
    QFile::remove(local);
    QFile::remove(localManifest);
    const QByteArray body = programBytes("new");
    publishClient(server, body, kNew);
    EXPECT_TRUE(download(body));
    EXPECT_EQ(readAll(local), body);
    EXPECT_EQ(entries(folder.path()), clientAndManifest);
}

// A client held open, or hard-linked, keeps its old bytes: the verified file
// takes the name in one rename, never by writing over the old file or by
// removing it first and copying.
TEST_F(Download, TheSwapIsOneRename)
{
    const QByteArray body = programBytes(clientBytes(70000));
    publishClient(server, body, kNew);
    QFile held(local);
    // An open handle and a hard link to the old client, both checked after the swap.
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    const QString link = folder.filePath(QStringLiteral("linked"));
    ASSERT_EQ(::link(QFile::encodeName(local).constData(), QFile::encodeName(link).constData()), 0);

    session.progress.load().setMax(std::int32_t(body.size()));
    // The download's own file, seen while the pieces arrive: whatever this
    // process has open in the folder besides the old client. It may have no
    // name yet.
    const QString heldTarget = QFileInfo(local).canonicalFilePath();
    // The folder's canonical path with a slash, so only descriptors inside this folder are
    // matched.
    const QString folderPath = QFileInfo(folder.path()).canonicalFilePath() + QLatin1Char('/');
    ino_t downloadInode = 0;
    QTimer watch;
    // Each pass scans this process's open descriptors and records the inode of any file in the
    // folder other than the old client. A descriptor whose file has no name yet still has an
    // inode.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QDir fds(QStringLiteral("/proc/self/fd"));
        for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            const QString target = QFile::symLinkTarget(fds.filePath(fd));
            struct stat info {};
            if (target.startsWith(folderPath) && target != heldTarget &&
                ::stat(QFile::encodeName(fds.filePath(fd)).constData(), &info) == 0) {
                downloadInode = info.st_ino;
            }
        }
    });
    // An interval of 0 fires on every pass of the event loop, so the watch runs while download
    // waits for pieces.
    watch.start(0);
    ASSERT_TRUE(download(body));
    watch.stop();

    EXPECT_EQ(held.readAll(), oldClient) << "the open file still reads the old client";
    EXPECT_EQ(readAll(link), oldClient) << "the hard link still holds the old client";
    struct stat installed {};
    ASSERT_EQ(::stat(QFile::encodeName(local).constData(), &installed), 0);
    ASSERT_NE(downloadInode, ino_t(0)) << "the download file was seen";
    // The installed name must point at the inode seen while downloading, so the file took the name
    // by rename.
    EXPECT_EQ(installed.st_ino, downloadInode) << "CLIENT.EXE is the downloaded file itself";
    EXPECT_EQ(readAll(local), body);
}

// "取消" and closing the window stop a download that a slow server would
// drag out, at once, and keep the old client.
TEST_F(Download, TheUserCanStopIt)
{
    const QByteArray body = programBytes(clientBytes(3000));
    publishClient(server, body, kNew);
    const QByteArray head = "HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    // The body drips slowly, so the download is still running when the user stops it.
    server.setReply("/files/CLIENT.EXE", {head, body, TestHttpServer::Pace::DripBody});
    // Only the user can end this download within the test's time.
    session.limits.minBytesPerSecond = 1;
    session.limits.slowPeriod = std::chrono::seconds(60);
    session.limits.downloadTotal = std::chrono::milliseconds(60'000);

    const std::pair<const char*, std::function<void(FrmProgress&)>> cases[] = {
        {"取消", [](FrmProgress& form) { QTest::mouseClick(form.Cancel, Qt::LeftButton); }},
        {"window closed", [](FrmProgress& form) { form.close(); }},
    };
    for (const auto& [name, stop] : cases) {
        SCOPED_TRACE(name);
        session.progress.unload();
        FrmProgress& form = session.progress.load();
        form.setMax(std::int32_t(body.size()));
        form.showCentred();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(form.Cancel->text(), QStringLiteral("取消"));
        // After 300 ms the case's stop action runs on the window. The init-capture copies the
        // function, since a structured binding cannot be captured by name.
        QTimer::singleShot(300, &form, [&form, stop = stop] { stop(form); });
        LauncherLog log;
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(download(body));
        // The stop must end the download well before the body could finish dripping.
        EXPECT_LT(clock.elapsed(), 20'000) << "hang guard";
        EXPECT_TRUE(form.cancelled());
        EXPECT_TRUE(log.text().contains(QStringLiteral("cancelled"))) << log.text().toStdString();
        expectUntouched();
    }
}

// However long the server's answer, nothing beyond the signed size reaches
// the disk: an answer that announces more is refused before its body, and
// one that sends more than it announced ends at the announced length.
TEST_F(Download, NothingBeyondTheSignedSizeIsWritten)
{
    const QByteArray body = programBytes(clientBytes(3000));
    // The signed body followed by a mebibyte more.
    const QByteArray longer = body + clientBytes(1 << 20);
    const auto head = [](qsizetype length) {
        return "HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(length) + "\r\n";
    };
    struct Case {
        const char* name;
        TestHttpServer::Reply reply;
        qint64 mostWritten;
    };
    const Case cases[] = {
        {"announces a megabyte more", {head(longer.size()), longer}, 0},
        {"announces the signed size, sends a megabyte more", {head(body.size()), longer}, body.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setReply("/files/CLIENT.EXE", c.reply);
        session.progress.unload();
        // Every written piece advances the window, which takes any value here.
        session.progress.load().setMax(std::numeric_limits<std::int32_t>::max());
        EXPECT_FALSE(download(body));
        // The window's value counts the bytes written, so it bounds what reached the disk.
        EXPECT_LE(session.progress.loaded()->Value(), c.mostWritten);
        expectUntouched();
    }
}

TEST_F(Download, AnythingButACompleteSignedFileLeavesTheClientAlone)
{
    const QByteArray body = programBytes(clientBytes(3000));
    const QByteArray date = "Last-Modified: " + httpDate(kNew) + "\r\n";
    const auto sized = [&date](qsizetype length) {
        return "HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(length) + "\r\n" + date;
    };
    // Files that the publisher signed but that cannot run here.
    QByteArray otherMachine = body;
    // Changes the first byte of e_machine, which follows e_type at EI_NIDENT in the ELF header.
    otherMachine[EI_NIDENT + 2] = char(otherMachine[EI_NIDENT + 2] ^ 0x5a);
    QByteArray otherClass = body;
    // Swaps 64-bit and 32-bit in the identification bytes.
    otherClass[EI_CLASS] = otherClass[EI_CLASS] == ELFCLASS64 ? ELFCLASS32 : ELFCLASS64;
    // e_type in the byte order of this machine, as the stand-in client has it.
    const auto ofType = [&body](std::uint16_t type) {
        QByteArray file = body;
        // Writes e_type with memcpy, in host byte order, over the bytes at EI_NIDENT.
        std::memcpy(file.data() + EI_NIDENT, &type, sizeof type);
        return file;
    };
    const QByteArray relocatable = ofType(ET_REL);
    const QByteArray coreDump = ofType(ET_CORE);
    const QByteArray noType = ofType(ET_NONE);
    struct Case {
        const char* name;
        std::function<void()> serve;
        // When set, the manifest the download is given describes this file; when empty, it
        // describes `body`.
        std::optional<QByteArray> release; // what the signed manifest describes, if not `body`
    };
    // Publishes `file` with its signed manifest, so signing alone must not be enough for it to
    // run.
    const auto serving = [this](const QByteArray& file) { return [this, file] { publishClient(server, file, kNew); }; };
    const Case cases[] = {
        {"another file of the same size",
         [&] { publishClient(server, programBytes(clientBytes(3000).replace(100, 1, "!")), kNew); }, std::nullopt},
        {"empty", serving({}), QByteArray()},
        {"not a program", serving(clientBytes(3000)), clientBytes(3000)},
        {"a program for another machine", serving(otherMachine), otherMachine},
        {"a program of the other word size", serving(otherClass), otherClass},
        {"an object file, not a program", serving(relocatable), relocatable},
        {"a core dump, not a program", serving(coreDump), coreDump},
        {"an ELF file of no type", serving(noType), noType},
        {"longer than the release", [&] { publishClient(server, body + "x", kNew); }, std::nullopt},
        {"shorter than announced",
         [&] {
             publishClient(server, body, kNew);
             server.setReply("/files/CLIENT.EXE", {sized(body.size() + 10), body});
         },
         std::nullopt},
        {"longer than announced",
         [&] {
             publishClient(server, body, kNew);
             server.setReply("/files/CLIENT.EXE", {sized(body.size()), body + "trailing"});
         },
         std::nullopt},
        {"no Content-Length",
         [&] {
             publishClient(server, body, kNew);
             // Without a length up front, the answer is refused.
             server.setReply("/files/CLIENT.EXE", {"HTTP/1.0 200 OK\r\n" + date, body});
         },
         std::nullopt},
        {"compressed",
         [&] {
             publishClient(server, body, kNew);
             // Encoded bytes are not the signed file, so the answer is refused even with the right
             // length.
             server.setReply("/files/CLIENT.EXE", {sized(body.size()) + "Content-Encoding: gzip\r\n", body});
         },
         std::nullopt},
        {"error page",
         [&] {
             publishClient(server, body, kNew);
             // An error status with a body must not be taken for the program.
             server.setReply("/files/CLIENT.EXE", {"HTTP/1.0 500 Oops\r\nContent-Length: 4\r\n" + date, "oops"});
         },
         std::nullopt},
        {"drips a byte at a time",
         [&] {
             publishClient(server, body, kNew);
             // Drip, DripBody and StallAfterHeaders must each end under the session's own limits,
             // without the user.
             server.setReply("/files/CLIENT.EXE", {sized(body.size()), body, TestHttpServer::Pace::Drip});
         },
         std::nullopt},
        {"drips its body",
         [&] {
             publishClient(server, body, kNew);
             server.setReply("/files/CLIENT.EXE", {sized(body.size()), body, TestHttpServer::Pace::DripBody});
         },
         std::nullopt},
        {"stalls after the headers",
         [&] {
             publishClient(server, body, kNew);
             server.setReply("/files/CLIENT.EXE", {sized(body.size()), body, TestHttpServer::Pace::StallAfterHeaders});
         },
         std::nullopt},
        {"redirected to a file",
         [&] {
             publishClient(server, body, kNew);
             // A redirect to a file URL of the local client itself must not be followed into a
             // swap.
             server.setReply("/files/CLIENT.EXE",
                             {"HTTP/1.0 301 Moved\r\nLocation: file://" + QFile::encodeName(local) + "\r\n", {}});
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.serve();
        // Every case must fail and leave the old client, its time and its manifest untouched.
        EXPECT_FALSE(download(c.release.value_or(body)));
        expectUntouched();
    }
}

} // namespace
} // namespace launcher
