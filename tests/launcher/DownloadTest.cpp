// The download: pieces of 512 bytes, and CLIENT.EXE replaced only by a
// complete download whose signature verifies.

#include "tests/launcher/Support.hpp"

#include "launcher/Update.hpp"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

namespace launcher {
namespace {

using namespace launcher::test;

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
                bytes[i] = char((all.size() + i) % 251);
            }
            all += bytes;
            EXPECT_TRUE(splitter.feed(bytes));
        }
        EXPECT_TRUE(splitter.finish());
        EXPECT_EQ(pieces, c.pieces);
        EXPECT_EQ(joined, all);
    }
}

TEST(PieceSplitter, StopsWhenTheReceiverRefuses)
{
    int calls = 0;
    PieceSplitter splitter([&calls](QByteArrayView) { return ++calls < 2; });
    EXPECT_FALSE(splitter.feed(QByteArray(2000, 'x')));
    EXPECT_EQ(calls, 2);
}

QByteArray clientBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        bytes[i] = char(i * 7 % 256);
    }
    return bytes;
}

class Download : public ::testing::Test {
protected:
    TestHttpServer server;
    QTemporaryDir folder;
    Session session;
    QString local;
    const QByteArray oldClient = "old client";

    void SetUp() override
    {
        prepare(session);
        local = folder.filePath(QStringLiteral("CLIENT.EXE"));
        writeFile(local, oldClient, kOld);
    }

    bool download()
    {
        return MdlLoader::DownloadUpdate(local, QString::fromLatin1(server.host() + "/files/CLIENT.EXE"),
                                         fileTimeOf(kNew), session);
    }

    void expectUntouched()
    {
        EXPECT_EQ(readAll(local), oldClient);
        EXPECT_EQ(platform::lastWriteTime(local), fileTimeOf(kOld));
        EXPECT_EQ(entries(folder.path()), QStringList{QStringLiteral("CLIENT.EXE")}) << "nothing left behind";
    }
};

TEST_F(Download, CompleteSignedFilesArePutInPlace)
{
    for (const qsizetype size : {qsizetype(100), qsizetype(1024), qsizetype(70000)}) {
        SCOPED_TRACE(size);
        const QByteArray body = clientBytes(size);
        publishClient(server, body, kNew);
        session.progress.unload();
        session.progress.load().setMax(std::int32_t(size));

        EXPECT_TRUE(download());
        EXPECT_EQ(readAll(local), body);
        EXPECT_EQ(platform::lastWriteTime(local), fileTimeOf(kNew)) << "stamped with the remote date exactly";
        EXPECT_TRUE(QFileInfo(local).isExecutable());
        EXPECT_EQ(entries(folder.path()), QStringList{QStringLiteral("CLIENT.EXE")});
        EXPECT_EQ(session.progress.loaded()->Value(), size) << "every piece advanced the window";
        EXPECT_EQ(session.progress.loaded()->pb_oLabel->text(), QStringLiteral("100%"));
        writeFile(local, oldClient, kOld);
    }
}

TEST_F(Download, MissingClientIsCreated)
{
    QFile::remove(local);
    publishClient(server, "new", kNew);
    EXPECT_TRUE(download());
    EXPECT_EQ(readAll(local), "new");
}

TEST_F(Download, AnythingButACompleteSignedFileLeavesTheClientAlone)
{
    const QByteArray body = clientBytes(3000);
    const QByteArray date = "Last-Modified: " + httpDate(kNew) + "\r\n";
    const auto sized = [&date](qsizetype length) {
        return "HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(length) + "\r\n" + date;
    };
    SecretSeed otherSeed = testSeed();
    otherSeed[0] ^= 1;
    struct Case {
        const char* name;
        std::function<void()> serve;
    };
    const Case cases[] = {
        {"signed with another key", [&] { publishClient(server, body, kNew, otherSeed); }},
        {"no signature",
         [&] {
             publishClient(server, body, kNew);
             server.setReply("/files/CLIENT.EXE.sig", {"HTTP/1.0 404 Not Found\r\n", "no"});
         }},
        {"signature of another length",
         [&] {
             publishClient(server, body, kNew);
             server.setReply("/files/CLIENT.EXE.sig", TestHttpServer::ok(QByteArray(63, 's')));
         }},
        {"signature of another file",
         [&] {
             publishClient(server, body + "x", kNew);
             server.setReply("/files/CLIENT.EXE", TestHttpServer::ok(body, httpDate(kNew)));
         }},
        {"shorter than announced",
         [&] {
             publishClient(server, body, kNew);
             server.setReply("/files/CLIENT.EXE", {sized(body.size() + 10), body});
         }},
        {"longer than announced",
         [&] {
             publishClient(server, body, kNew);
             server.setReply("/files/CLIENT.EXE", {sized(body.size()), body + "trailing"});
         }},
        {"no Content-Length",
         [&] {
             publishClient(server, body, kNew);
             server.setReply("/files/CLIENT.EXE", {"HTTP/1.0 200 OK\r\n" + date, body});
         }},
        {"compressed",
         [&] {
             publishClient(server, body, kNew);
             server.setReply("/files/CLIENT.EXE", {sized(body.size()) + "Content-Encoding: gzip\r\n", body});
         }},
        {"error page",
         [&] {
             publishClient(server, body, kNew);
             server.setReply("/files/CLIENT.EXE", {"HTTP/1.0 500 Oops\r\nContent-Length: 4\r\n" + date, "oops"});
         }},
        {"drips a byte at a time",
         [&] {
             publishClient(server, body, kNew);
             server.setReply("/files/CLIENT.EXE", {sized(body.size()), body, TestHttpServer::Pace::Drip});
         }},
        {"drips its body",
         [&] {
             publishClient(server, body, kNew);
             server.setReply("/files/CLIENT.EXE", {sized(body.size()), body, TestHttpServer::Pace::DripBody});
         }},
        {"stalls after the headers",
         [&] {
             publishClient(server, body, kNew);
             server.setReply("/files/CLIENT.EXE", {sized(body.size()), body, TestHttpServer::Pace::StallAfterHeaders});
         }},
        {"redirected to a file",
         [&] {
             publishClient(server, body, kNew);
             server.setReply("/files/CLIENT.EXE",
                             {"HTTP/1.0 301 Moved\r\nLocation: file://" + QFile::encodeName(local) + "\r\n", {}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.serve();
        EXPECT_FALSE(download());
        expectUntouched();
    }
}

} // namespace
} // namespace launcher
