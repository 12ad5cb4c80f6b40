// The remote query: the address split, the date as the header is cut, and
// GetRemoteFileTime against a real server that answers well or badly.

#include "tests/launcher/Support.hpp"

#include "launcher/Decimal.hpp"
#include "launcher/RemoteFile.hpp"

#include <QDateTime>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <limits>

namespace launcher {
namespace {

using namespace launcher::test;
using MdlLoader::GetRemoteFileTime;

// One instant used as the Last-Modified date across these tests. httpDate turns it into header
// text, and fileTimeOf turns it into the value a query should return.
constexpr qint64 k2008 = 1201696496; // Wed, 30 Jan 2008 12:34:56 GMT

// Every number from outside goes through this one reader.
TEST(Decimal, OnlyPlainDigitsWithinTheirLimit)
{
    constexpr qint64 kLargest = std::numeric_limits<qint64>::max();
    struct Case {
        QByteArray text;
        qint64 max;
        qint64 value; // -1: refused
    };
    // Only ASCII digits are accepted, with leading zeros allowed, up to max inclusive. Signs,
    // blanks, hex, exponents, decimal points, non-ASCII digits, an embedded NUL and the empty
    // string are all refused. 9223372036854775808 is one past the largest qint64, so refusing it
    // shows the reader stops on overflow rather than wrapping around.
    const Case cases[] = {
        {"0", 9, 0},
        {"7", 9, 7},
        {"0042", 99, 42},
        {"999", 999, 999},
        {"1000", 999, -1},
        {"8", 7, -1},
        {"3", 0, -1},
        {"0", 0, 0},
        {"9223372036854775807", kLargest, kLargest},
        {"9223372036854775808", kLargest, -1},
        {"99999999999999999999999", kLargest, -1},
        {"", 9, -1},
        {" 42", 99, -1},
        {"42 ", 99, -1},
        {"4 2", 99, -1},
        {"+42", 99, -1},
        {"-42", 99, -1},
        {"0x2A", 99, -1},
        {"4e1", 99, -1},
        {"42.0", 99, -1},
        {"\xef\xbc\x94", 99, -1}, // a full-width 4
        {QByteArray("4\0", 2), 99, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // value_or(-1) turns a refusal into -1, which is why no accepted case may expect -1.
        EXPECT_EQ(parseDecimal(c.text, c.max).value_or(-1), c.value);
    }
}

TEST(RemoteFile, HostAndPathOfAnAddress)
{
    struct Case {
        const char* address;
        const char* host;
        const char* path;
    };
    // The address splits at its first slash: the text before it is the host, and the text from the
    // slash on is the path. That is why a leading scheme becomes the host "http:". An empty
    // address yields host localhost, and an address with no slash yields neither host nor path.
    const Case cases[] = {
        {"www.example.com/soft/CLIENT.EXE", "www.example.com", "/soft/CLIENT.EXE"},
        {"www.example.com/CLIENT.EXE", "www.example.com", "/CLIENT.EXE"},
        {"", "localhost", ""},
        {"CLIENT.EXE", "", ""},
        {"http://www.example.com/CLIENT.EXE", "http:", "//www.example.com/CLIENT.EXE"},
        {"/CLIENT.EXE", "", "/CLIENT.EXE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(MdlLoader::GetHostPart(QString::fromUtf8(c.address)), QString::fromUtf8(c.host));
        EXPECT_EQ(MdlLoader::GetPathPart(QString::fromUtf8(c.address)), QString::fromUtf8(c.path));
    }
}

TEST(RemoteFile, DownloadUrlOnlyForAHostAndAPlainPath)
{
    struct Case {
        const char* address;
        const char* url; // nullptr: none
    };
    // A URL is built only for a non-empty host followed by a path that starts with a slash. Ports
    // must lie within 1..65535. User info, blanks and line breaks are refused. Non-ASCII path
    // characters come out percent-encoded as UTF-8.
    const Case cases[] = {
        {"www.example.com/soft/CLIENT.EXE", "http://www.example.com/soft/CLIENT.EXE"},
        {"127.0.0.1:8080/CLIENT.EXE", "http://127.0.0.1:8080/CLIENT.EXE"},
        {"example.com/软件/CLIENT.EXE", "http://example.com/%E8%BD%AF%E4%BB%B6/CLIENT.EXE"},
        {"http://www.example.com/CLIENT.EXE", nullptr},
        {"CLIENT.EXE", nullptr},
        {"/CLIENT.EXE", nullptr},
        {"", nullptr},
        {"example.com:0/CLIENT.EXE", nullptr},
        {"example.com:99999/CLIENT.EXE", nullptr},
        {"user@example.com/CLIENT.EXE", nullptr},
        {"example.com/a b/CLIENT.EXE", nullptr},
        {"example.com/dir/\r\nmore text CLIENT.EXE", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const std::optional<QByteArray> url = MdlLoader::downloadUrl(QString::fromUtf8(c.address));
        if (c.url == nullptr) {
            // The streamed text is evaluated only when the expectation fails, that is, only when
            // url holds a value, so reading through url-> is sound here.
            EXPECT_FALSE(url.has_value()) << url->toStdString();
        } else {
            EXPECT_EQ(url.value_or("(none)"), QByteArray(c.url));
        }
    }
}

TEST(RemoteFile, DateCutAtFixedPlaces)
{
    struct Case {
        const char* value;
        qint64 unixSeconds; // -1: no date
    };
    // Fields are read at fixed places in the RFC 1123 layout. The month is matched regardless of
    // case, an unknown month counts as January, blanks around a field are ignored, and the zone is
    // never read. RFC 850 and asctime layouts, a truncated value and impossible dates all yield no
    // time.
    const Case cases[] = {
        {"Wed, 30 Jan 2008 12:34:56 GMT", k2008},
        {"Wed, 30 JAN 2008 12:34:56 GMT", k2008},
        {"Wed, 30 jan 2008 12:34:56 GMT", k2008},
        {"Sat, 29 Feb 2020 23:59:59 GMT", 1583020799},
        {"Tue, 01 Xyz 2008 00:00:00 GMT", 1199145600}, // an unknown month is January
        {"Thu,  6 Mar 2008 01:02:03 GMT", 1204765323}, // blanks around a field are ignored
        {"Thu, 06 Mar 2008 01:02:03", 1204765323},     // the zone is not read
        {"Thu, 31 Apr 2008 01:02:03 GMT", -1},         // day 31 of a 30-day month
        {"Fri, 29 Feb 2019 01:02:03 GMT", -1},
        {"Thu, 06 Mar 2008 24:00:00 GMT", -1},
        {"Thu, 06 Mar 1600 01:02:03 GMT", -1},
        {"Wednesday, 30-Jan-08 12:34:56 GMT", -1}, // RFC 850
        {"Wed Jan 30 12:34:56 2008", -1},          // asctime
        {"Wed, 30 Jan 2008", -1},
        {"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::optional<platform::SystemTime> fields = MdlLoader::parseLastModified(c.value);
        // A case counts as having no date whether parseLastModified refuses it or
        // fileTimeFromSystemTime does: both end as 0, the value a failed query also returns.
        const platform::FileTime time = fields ? platform::fileTimeFromSystemTime(*fields).value_or(0) : 0;
        EXPECT_EQ(time, c.unixSeconds == -1 ? 0 : fileTimeOf(c.unixSeconds));
    }
}

// Each test gets its own server and session. SetUp gives the session quick limits and the key's
// public half, and query() asks for /files/CLIENT.EXE as a scheme-less host and path.
class RemoteQuery : public ::testing::Test {
protected:
    TestHttpServer server;
    Session session;

    void SetUp() override { prepare(session); }

    platform::FileTime query()
    {
        return GetRemoteFileTime(QString::fromLatin1(server.host() + "/files/CLIENT.EXE"), session);
    }
};

TEST_F(RemoteQuery, SendsOneHttp10GetWithItsTwoHeaders)
{
    server.setReply("/files/CLIENT.EXE", TestHttpServer::ok(QByteArray(1300, 'x'), httpDate(k2008)));
    EXPECT_EQ(query(), fileTimeOf(k2008));
    // The window is loaded with Max set to the 1300-byte Content-Length but never shown, so a
    // query alone does not put a window on screen.
    ASSERT_NE(session.progress.loaded(), nullptr);
    EXPECT_EQ(session.progress.loaded()->Max(), 1300);
    EXPECT_FALSE(session.progress.loaded()->isVisible());

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The first line of the single recorded request is the request line. The header lines are then
    // checked by content, in any order.
    EXPECT_EQ(requests[0].value(0), "GET /files/CLIENT.EXE HTTP/1.0");
    EXPECT_TRUE(requests[0].contains("Accept-Language: en"));
    EXPECT_TRUE(requests[0].contains("Connection: Keep-Alive"));
    EXPECT_TRUE(requests[0].contains("Pragma: no-cache")) << "fetched afresh, past any cache";
    EXPECT_TRUE(requests[0].contains("Host: " + server.host()));
}

TEST_F(RemoteQuery, OnlyACompleteAnswerWithSizeAndDateCounts)
{
    const QByteArray date = httpDate(k2008);
    const QByteArray dateLine = "Last-Modified: " + date + "\r\n";
    struct Case {
        const char* name;
        TestHttpServer::Reply reply;
        bool dated;
        std::int32_t max; // 0: the progress window is not loaded
    };
    const TestHttpServer::Reply dated = TestHttpServer::ok("body", date);
    // A max of 4 means the window was loaded and took Content-Length as its Max. A max of 100
    // means it was loaded but refused Max 0, as the form does. The date counts only with a 200
    // status, a readable Content-Length, an uncompressed body and a complete, bounded header
    // block. 4294967296 is one past the 32-bit range. A body that never arrives still yields the
    // date, so the answer rests on the headers alone.
    const Case cases[] = {
        {"size and date", dated, true, 4},
        {"no Content-Length", {"HTTP/1.0 200 OK\r\n" + dateLine, "body"}, false, 0},
        {"Content-Length 0", {"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n" + dateLine, ""}, true, 100},
        {"no Last-Modified", TestHttpServer::ok("body"), false, 4},
        {"RFC 850 date", TestHttpServer::ok("body", "Wednesday, 30-Jan-08 12:34:56 GMT"), false, 4},
        {"date of 64 characters", TestHttpServer::ok("body", date + QByteArray(64 - date.size(), ' ') + "x"), false, 4},
        {"size not a number", {"HTTP/1.0 200 OK\r\nContent-Length: 4x\r\n" + dateLine, "body"}, false, 0},
        {"size beyond 32 bits", {"HTTP/1.0 200 OK\r\nContent-Length: 4294967296\r\n" + dateLine, ""}, false, 0},
        {"404 with size and date", {"HTTP/1.0 404 Not Found\r\nContent-Length: 4\r\n" + dateLine, "gone"}, false, 0},
        {"500 with size and date", {"HTTP/1.0 500 Oops\r\nContent-Length: 4\r\n" + dateLine, "oops"}, false, 0},
        {"compressed body",
         {"HTTP/1.0 200 OK\r\nContent-Length: 4\r\nContent-Encoding: gzip\r\n" + dateLine, "\x1f\x8b\x08\x00"},
         false,
         0},
        {"header block cut short", {dated.head, {}, TestHttpServer::Pace::CutInHead}, false, 0},
        {"header block too long",
         {"HTTP/1.0 200 OK\r\nContent-Length: 4\r\n" + dateLine + "X-Pad: " + QByteArray(20000, 'p') + "\r\n", "body"},
         false,
         0},
        {"not HTTP at all", {"SSH-2.0-OpenSSH_9.2\r\n", {}}, false, 0},
        {"body that never comes", {dated.head, {}, TestHttpServer::Pace::StallAfterHeaders}, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Unloading first makes sure a form left over from an earlier case cannot pass for one
        // loaded by this case.
        session.progress.unload();
        server.setReply("/files/CLIENT.EXE", c.reply);
        EXPECT_EQ(query(), c.dated ? fileTimeOf(k2008) : 0);
        FrmProgress* form = session.progress.loaded();
        EXPECT_EQ(form ? form->Max() : 0, c.max);
    }
}

TEST_F(RemoteQuery, RedirectsOnlyToTheSameHost)
{
    const QByteArray date = httpDate(k2008);
    server.setReply("/new/CLIENT.EXE", TestHttpServer::ok("body", date));
    struct Case {
        QByteArray location;
        bool followed;
    };
    // Relative and absolute locations on the same host are followed. Other schemes and a different
    // host name (here localhost with the port taken from host()) are not. A location pointing back
    // at the asked-for path counts as a loop.
    const Case cases[] = {
        {"/new/CLIENT.EXE", true},
        {server.url("/new/CLIENT.EXE"), true},
        {"../new/CLIENT.EXE", true},
        {"file:///etc/passwd", false},
        {"http://localhost:" + server.host().mid(10) + "/new/CLIENT.EXE", false},
        {"ftp://" + server.host() + "/new/CLIENT.EXE", false},
        {"/files/CLIENT.EXE", false}, // a loop
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location.toStdString());
        server.setReply("/files/CLIENT.EXE", {"HTTP/1.0 302 Found\r\nLocation: " + c.location + "\r\n", {}});
        // The server keeps its request log across cases, so only this case's requests are counted.
        const std::size_t before = server.requests().size();
        EXPECT_EQ(query(), c.followed ? fileTimeOf(k2008) : 0);
        const std::size_t requests = server.requests().size() - before;
        // Two requests mean one redirect was followed. One request means the Location was refused
        // without sending anything. Six requests mean the first plus five hops, after which the
        // query gives up.
        EXPECT_EQ(requests, c.followed                          ? 2u
                            : c.location == "/files/CLIENT.EXE" ? 6u
                                                                : 1u)
            << "followed, never sent elsewhere, or stopped after five hops";
    }
}

// Each limit ends the server it is meant for: the others are set far apart
// so that the log can tell which one fired.
TEST_F(RemoteQuery, SlowServersEndByTheirOwnLimit)
{
    const TestHttpServer::Reply dated = TestHttpServer::ok("body", httpDate(k2008));
    // Each limit starts from quickLimits and changes only the three timers under test. The one
    // meant to fire is set to about a second and the others to 20 seconds.
    const auto limits = [](int headers, int slow, int total) {
        HttpLimits l = quickLimits();
        l.headers = std::chrono::milliseconds(headers);
        l.slowPeriod = std::chrono::seconds(slow);
        l.total = std::chrono::milliseconds(total);
        return l;
    };
    struct Case {
        const char* name;
        TestHttpServer::Pace pace;
        HttpLimits limits;
        const char* fired; // what the log says about it
    };
    const Case cases[] = {
        {"silent: the header limit", TestHttpServer::Pace::Silent, limits(1000, 20, 20000), "no header block in time"},
        {"stalls after the status line: the header limit", TestHttpServer::Pace::StallAfterStatusLine,
         limits(1000, 20, 20000), "no header block in time"},
        {"drips: the speed limit", TestHttpServer::Pace::Drip, limits(20000, 1, 20000), "too slow"},
        {"silent: the total limit", TestHttpServer::Pace::Silent, limits(20000, 20, 1000), "timed out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.limits = c.limits;
        server.setReply("/files/CLIENT.EXE", {dated.head, dated.body, c.pace});
        // A new LauncherLog per case clears what earlier cases logged, so the text searched below
        // belongs to this case alone.
        LauncherLog log;
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(query(), 0u);
        // The other limits stand at 20 seconds. If the intended limit did not fire, the query
        // would run past this 15-second bound and fail here.
        EXPECT_LT(clock.elapsed(), 15000) << "hang guard";
        EXPECT_TRUE(log.text().contains(QString::fromLatin1(c.fired), Qt::CaseInsensitive)) << log.text().toStdString();
    }
}

// A date far ahead of the clock would, stamped on the client, hide every
// later release; the server's clock is not to be trusted that far.
TEST_F(RemoteQuery, DatesFarAheadOfTheClockAreRefused)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const std::pair<qint64, bool> cases[] = {
        {now, true}, {now + 20 * 3600, true}, {now + 2 * 86400, false}, {13569465600 /* 2400 */, false}};
    for (const auto& [date, believed] : cases) {
        SCOPED_TRACE(date);
        server.setReply("/files/CLIENT.EXE", TestHttpServer::ok("body", httpDate(date)));
        EXPECT_EQ(query(), believed ? fileTimeOf(date) : 0u);
    }
}

TEST_F(RemoteQuery, NothingListening)
{
    // Port 1 on the loopback address has no server. The query returns 0, and no window is loaded
    // because no answer ever came.
    EXPECT_EQ(GetRemoteFileTime(QStringLiteral("127.0.0.1:1/files/CLIENT.EXE"), session), 0u);
    EXPECT_EQ(session.progress.loaded(), nullptr);
}

} // namespace
} // namespace launcher
