#include "tests/launcher/TestHttpServer.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Pause after each dripped byte. drip() also uses it as its poll timeout on the wake pipe, so a
// stopping server ends a drip within one interval.
constexpr auto kDripInterval = std::chrono::milliseconds(50);

} // namespace

TestHttpServer::TestHttpServer()
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port is left at zero, so bind picks a free loopback port; getsockname below writes the
    // chosen port back into address, which is why length is kept.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int pipeEnds[2];
    // The calls run left to right and stop at the first failure, which throws before port_, the
    // pipe ends or the thread are set.
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        throw std::runtime_error("test server cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    wakeRead_ = pipeEnds[0];
    wakeWrite_ = pipeEnds[1];
    // Started last, after port_ and both pipe ends are stored, since serve() reads them at once.
    thread_ = std::thread([this] { serve(); });
}

TestHttpServer::~TestHttpServer()
{
    // The wake byte is never read, so wakeRead_ stays readable and every later poll in serve,
    // answer, waitForClose and drip returns at once, which also ends a stalled reply.
    stopping_ = true;
    const char wake = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite_, &wake, 1);
    // Joined before the descriptors close, so the thread never polls or accepts on a closed
    // descriptor.
    thread_.join();
    ::close(listener_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
}

QByteArray TestHttpServer::host() const
{
    return "127.0.0.1:" + QByteArray::number(port_);
}

QByteArray TestHttpServer::url(const QByteArray& path) const
{
    return "http://" + host() + path;
}

void TestHttpServer::setReply(const QByteArray& path, const Reply& reply)
{
    const std::lock_guard lock(mutex_);
    replies_[path] = reply;
}

std::vector<QList<QByteArray>> TestHttpServer::requests() const
{
    const std::lock_guard lock(mutex_);
    return requests_;
}

TestHttpServer::Reply TestHttpServer::ok(const QByteArray& body, const QByteArray& lastModified)
{
    QByteArray head = "HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    if (!lastModified.isEmpty()) {
        head += "Last-Modified: " + lastModified + "\r\n";
    }
    return {head, body, Pace::Whole};
}

void TestHttpServer::serve()
{
    while (!stopping_) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        // On EINTR the loop falls through with revents unset and polls again; any other poll error
        // ends the thread.
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
            return;
        }
        if (fds[1].revents != 0) {
            return;
        }
        // One connection at a time: a stalled or dripping reply holds off the next accept until
        // the client closes or the server stops.
        if ((fds[0].revents & POLLIN) != 0) {
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0) {
                answer(connection);
                ::close(connection);
            }
        }
    }
}

void TestHttpServer::answer(int connection)
{
    QByteArray received;
    // Reads until the blank line or 64 KiB. Five seconds of silence, the wake pipe, an error or
    // end of stream each drop the connection without recording it.
    while (!received.contains("\r\n\r\n") && received.size() < 65536) {
        pollfd fds[2] = {{connection, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(fds, 2, 5000) <= 0 || fds[1].revents != 0) {
            return;
        }
        char buffer[4096];
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return;
        }
        received.append(buffer, n);
    }
    // For example, "GET /a HTTP/1.1\r\nHost: x" becomes {"GET /a HTTP/1.1", "Host: x"} once the CR
    // is trimmed, and value(1) gives the path "/a", or an empty path when the request line has no
    // space.
    QList<QByteArray> lines = received.left(received.indexOf("\r\n\r\n")).split('\n');
    for (QByteArray& line : lines) {
        line = line.trimmed();
    }
    const QList<QByteArray> requestLine = lines.value(0).split(' ');
    const QByteArray path = requestLine.value(1);
    Reply reply{"HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n", "not found", Pace::Whole};
    {
        const std::lock_guard lock(mutex_);
        requests_.push_back(lines);
        // Looked up by the exact request target, query string included; the request is recorded
        // even when no reply matches.
        if (const auto found = replies_.find(path); found != replies_.end()) {
            reply = found->second;
        }
    }

    const QByteArray whole = reply.head + "\r\n" + reply.body;
    switch (reply.pace) {
    case Pace::Whole:
        sendAll(connection, whole);
        break;
    case Pace::Silent:
        waitForClose(connection);
        break;
    case Pace::StallAfterStatusLine:
        if (sendAll(connection, reply.head.left(reply.head.indexOf("\r\n") + 2))) {
            waitForClose(connection);
        }
        break;
    case Pace::StallAfterHeaders:
        if (sendAll(connection, reply.head + "\r\n")) {
            waitForClose(connection);
        }
        break;
    case Pace::CutInHead:
        sendAll(connection, reply.head);
        break;
    case Pace::Drip:
        drip(connection, whole);
        break;
    case Pace::DripBody:
        if (sendAll(connection, reply.head + "\r\n")) {
            drip(connection, reply.body);
        }
        break;
    }
}

void TestHttpServer::drip(int connection, QByteArrayView bytes)
{
    for (const char byte : bytes) {
        if (!sendAll(connection, QByteArrayView(&byte, 1))) {
            return;
        }
        pollfd wake{wakeRead_, POLLIN, 0};
        // Any poll result but a timeout, whether the wake byte or an error, stops the drip.
        if (::poll(&wake, 1, int(kDripInterval.count())) != 0) {
            return;
        }
    }
}

bool TestHttpServer::sendAll(int connection, QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        // MSG_NOSIGNAL makes a send to a closed client return an error instead of raising SIGPIPE;
        // a short send loops on the rest.
        const ssize_t sent = ::send(connection, bytes.data(), size_t(bytes.size()), MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        bytes = bytes.sliced(sent);
    }
    return true;
}

void TestHttpServer::waitForClose(int connection)
{
    for (;;) {
        pollfd fds[2] = {{connection, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        // Whatever the client sends is read and dropped until it closes (recv returns 0), a call
        // fails, or the server stops.
        if (::poll(fds, 2, -1) < 0 || fds[1].revents != 0) {
            return;
        }
        char buffer[256];
        if (::recv(connection, buffer, sizeof buffer, 0) <= 0) {
            return;
        }
    }
}
