#pragma once
// A small HTTP server on 127.0.0.1 for the launcher's tests. It answers each
// path with a scripted reply and can misbehave on purpose: stay silent, stall
// after the status line or after the headers, or drip its reply a byte at a
// time, or cut its header block short. It serves one connection after the other on a thread of its own and
// records every request head it receives.

#include <QByteArray>
#include <QList>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

class TestHttpServer {
public:
    enum class Pace {
        Whole,                // the reply, then the connection closes
        Silent,               // nothing at all, until the client gives up
        StallAfterStatusLine, // the status line, then nothing
        StallAfterHeaders,    // the header block, then nothing
        Drip,                 // the whole reply a byte every 50 ms
        DripBody,             // the header block, then the body a byte every 50 ms
        CutInHead,            // the header block without its blank line
    };
    struct Reply {
        QByteArray head; // status line and header lines, each ended by CR LF
        QByteArray body;
        Pace pace = Pace::Whole;
    };

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    // "127.0.0.1:PORT", the host part of the addresses this server answers.
    QByteArray host() const;
    // "http://127.0.0.1:PORT" + path.
    QByteArray url(const QByteArray& path) const;

    // Paths without a reply get "404 Not Found".
    void setReply(const QByteArray& path, const Reply& reply);
    // Request heads received so far, each as the lines before the blank line.
    std::vector<QList<QByteArray>> requests() const;

    // "HTTP/1.0 200 OK" with Content-Length and, when given, Last-Modified.
    static Reply ok(const QByteArray& body, const QByteArray& lastModified = {});

private:
    void serve();
    void answer(int connection);
    void waitForClose(int connection);
    void drip(int connection, QByteArrayView bytes);
    bool sendAll(int connection, QByteArrayView bytes);

    int listener_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::map<QByteArray, Reply> replies_;
    std::vector<QList<QByteArray>> requests_;
    std::thread thread_;
};
