#pragma once
// HTTP/1.0 GET requests through libcurl, with every step bounded in time and
// size, and redirects followed only where they are safe. Every request asks
// the caches on its way for a fresh answer.
//
// Only a complete 200 answer counts: an error status, a header block cut
// short or too long, a body that is encoded (compressed or chunked) although
// the request asked for no encoding, or a body shorter or longer than its
// Content-Length all count as failures. Redirects (301, 302, 303, 307, 308)
// are followed to http or https on the host of the first request, at most
// HttpLimits::maxRedirects times; never to another host or another scheme.

#include <QByteArray>
#include <QList>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace launcher {

struct HttpLimits {
    std::chrono::milliseconds connect{15'000};
    // From the start of a request until the blank line after its headers.
    std::chrono::milliseconds headers{30'000};
    // A transfer slower than this many bytes a second for `slowPeriod` ends.
    long minBytesPerSecond = 100;
    std::chrono::seconds slowPeriod{30};
    // The whole of a header query or of a small file.
    std::chrono::milliseconds total{60'000};
    // The whole of the client's download.
    std::chrono::milliseconds downloadTotal{3'600'000};
    int maxRedirects = 5;
    qsizetype maxHeaderBytes = 16 * 1024;
};

// The status and header fields of an answer, in the order they came.
struct HttpHead {
    int status = 0;
    QList<std::pair<QByteArray, QByteArray>> fields;

    // The value of the first field of this name (letter case ignored) without
    // the blanks around it; nothing when there is no such field.
    std::optional<QByteArray> field(QByteArrayView name) const;
};

struct HttpRequest {
    QByteArray url;            // absolute http:// or https:// address
    QList<QByteArray> headers; // extra request header lines, "Name: value"
};

// Sends the request and reads the header block of the answer, never its body.
// Gives the header block of a complete 200 answer, or nothing.
std::optional<HttpHead> fetchHead(const HttpRequest& request, const HttpLimits& limits);

struct BodyRules {
    qint64 maxBytes = 0;         // a larger body fails
    bool lengthRequired = false; // an answer without Content-Length fails
    std::chrono::milliseconds total{60'000};
    // Asked often during the transfer, at least about once a second even when
    // nothing arrives; false ends the transfer, which then fails.
    std::function<bool()> keepGoing;
};

// Receives the body in the pieces the network delivers; false stops the
// transfer, which then fails.
using BodySink = std::function<bool(QByteArrayView piece)>;

// Sends the request and hands the body of a 200 answer to `sink`. True when
// the whole body arrived: up to the end of the connection, exactly as long as
// its Content-Length when it has one. On false the sink may have received part
// of a body and must discard it.
bool fetchBody(const HttpRequest& request, const HttpLimits& limits, const BodyRules& rules, const BodySink& sink);

// The address a redirect from `from` to `location` leads to, when it may be
// followed: http or https on `allowedHost`. Relative locations are resolved
// against `from`. redirectTarget("http://a/x/y", "z", "a") == "http://a/x/z";
// a location "file:///etc/passwd" or "http://b/" gives nothing.
std::optional<QByteArray> redirectTarget(const QByteArray& from, const QByteArray& location,
                                         const QByteArray& allowedHost);

} // namespace launcher
