/*
 * Runs HTTP/1.0 requests through libcurl and checks the answers itself. fetch takes the host of
 * the first address, then runs one Transfer per hop. Each Transfer parses the header block in
 * curl's header callback and decides at the blank line whether to stop or read on. Body pieces go
 * to the caller's sink within the announced length and the rules' size limit. A redirect is
 * followed only to an http or https address on the same host, for at most limits.maxRedirects
 * hops. fetchHead ends each transfer after its header block; fetchBody reads the body of the final
 * 200 answer.
 */
#include "launcher/Http.hpp"

#include "launcher/Decimal.hpp"
#include "launcher/Logging.hpp"

#include <curl/curl.h>

#include <limits>
#include <memory>

namespace launcher {

namespace {

void initialiseCurlOnce()
{
    // The function-local static runs curl_global_init once, before any handle is made, and C++
    // makes its first initialisation thread-safe.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    Q_UNUSED(initialised);
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One request: no redirect is followed here.
class Transfer {
public:
    enum class Want { Head, Body };

    Transfer(Want want, const HttpLimits& limits, const BodyRules* rules, const BodySink* sink)
        : want_(want)
        , limits_(limits)
        , rules_(rules)
        , sink_(sink)
    {
    }

    // True when the answer's header block arrived whole and was acceptable,
    // and, for a 200 answer fetched for its body, the whole body too.
    bool run(const QByteArray& url, const QList<QByteArray>& headers)
    {
        initialiseCurlOnce();
        const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
        if (!curl) {
            return false;
        }
        // Caches on the way must fetch afresh: a stale date would hide an update.
        curl_slist* list = curl_slist_append(nullptr, "Pragma: no-cache");
        list = curl_slist_append(list, "Cache-Control: no-cache");
        for (const QByteArray& header : headers) {
            // Caller headers follow the two no-cache lines, each passed to curl as a whole header
            // line.
            list = curl_slist_append(list, header.constData());
        }
        const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(list, curl_slist_free_all);
        char error[CURL_ERROR_SIZE] = {};
        CURL* h = curl.get();
        curl_easy_setopt(h, CURLOPT_URL, url.constData());
        // Only http and https are allowed, for the first address as well as for any later hop.
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        // HTTP/1.0 rules out chunked transfer encoding, and endOfHead refuses any
        // Transfer-Encoding in a 200 answer.
        curl_easy_setopt(h, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, list);
        // Redirects are left to fetch, which checks each target's host before following it.
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
        // Keeps curl from using signals for its timeouts.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(limits_.connect.count()));
        // The transfer is aborted once its speed stays under minBytesPerSecond for a stretch of
        // slowPeriod, which curl counts in seconds.
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, limits_.minBytesPerSecond);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(limits_.slowPeriod.count()));
        // A body fetch uses the rules' own overall deadline, since a download can run far longer
        // than a header query; header-only fetches use limits.total.
        const auto total = want_ == Want::Body ? rules_->total : limits_.total;
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(total.count()));
        // The body's end is the end of the connection, so that a body longer
        // than its Content-Length is seen rather than cut off quietly.
        curl_easy_setopt(h, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
        // Progress callbacks are off by default; turning them on lets onProgress enforce the
        // header deadline and the receiver's keepGoing check.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

        started_ = std::chrono::steady_clock::now();
        const CURLcode code = curl_easy_perform(h);
        // A reason recorded by a callback takes precedence over curl's code, since curl reports
        // only that a callback aborted.
        if (failure_ != nullptr) {
            qCDebug(lcLauncher) << url << failure_;
            return false;
        }
        if (!headComplete_) {
            qCDebug(lcLauncher) << url << "no complete answer:" << curl_easy_strerror(code) << error;
            return false;
        }
        if (stoppedAfterHead_) {
            // Ending the transfer from the header callback is how a header
            // query finishes; curl reports it as a write error.
            return code == CURLE_WRITE_ERROR || code == CURLE_OK;
        }
        if (code != CURLE_OK) {
            qCDebug(lcLauncher) << url << "body broke off:" << curl_easy_strerror(code) << error;
            return false;
        }
        // Because curl was told to ignore Content-Length, the count is checked here: a body
        // shorter than announced, ended by a closed connection, fails.
        if (contentLength_ && received_ != *contentLength_) {
            qCDebug(lcLauncher) << url << "body of" << received_ << "bytes, announced" << *contentLength_;
            return false;
        }
        return true;
    }

    const HttpHead& head() const { return head_; }

private:
    static size_t onHeader(char* data, size_t size, size_t count, void* self)
    {
        // curl passes size and count separately; their product is the length of this piece.
        return static_cast<Transfer*>(self)->header(QByteArrayView(data, qsizetype(size * count)));
    }

    static size_t onBody(char* data, size_t size, size_t count, void* self)
    {
        return static_cast<Transfer*>(self)->body(QByteArrayView(data, qsizetype(size * count)));
    }

    // curl calls this repeatedly during the transfer; a non-zero return aborts it, with failure_
    // naming the reason.
    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        auto* transfer = static_cast<Transfer*>(self);
        // The header deadline runs from just before curl_easy_perform, so it covers connecting as
        // well.
        if (!transfer->headComplete_ &&
            std::chrono::steady_clock::now() - transfer->started_ > transfer->limits_.headers) {
            transfer->failure_ = "no header block in time";
            return 1;
        }
        if (transfer->rules_ != nullptr && transfer->rules_->keepGoing && !transfer->rules_->keepGoing()) {
            transfer->failure_ = "stopped by the receiver";
            return 1;
        }
        return 0;
    }

    // Returning 0 from a header or write callback is fewer bytes than curl handed over, which
    // makes curl abort the transfer.
    size_t stop(const char* why)
    {
        failure_ = why;
        return 0;
    }

    size_t header(QByteArrayView line)
    {
        // Counts raw bytes, line ends included, across all lines, so maxHeaderBytes bounds the
        // whole block.
        headerBytes_ += line.size();
        if (headerBytes_ > limits_.maxHeaderBytes) {
            return stop("header block too long");
        }
        QByteArrayView text = line;
        while (text.endsWith('\n') || text.endsWith('\r')) {
            text.chop(1);
        }
        // The block's first line is the status line, recognised by the status still being 0.
        if (head_.status == 0) {
            return statusLine(text) ? size_t(line.size()) : stop("bad status line");
        }
        if (text.isEmpty()) {
            return endOfHead() ? size_t(line.size()) : 0;
        }
        const qsizetype colon = text.indexOf(':');
        // A line with no colon, or one starting with a colon, is refused; so is a leading blank,
        // which would be a folded continuation line.
        if (colon <= 0 || text.front() == ' ' || text.front() == '\t') {
            return stop("bad header line");
        }
        // Name and value are trimmed; repeated names are kept in arrival order.
        head_.fields.append(
            {text.first(colon).trimmed().toByteArray(), text.sliced(colon + 1).trimmed().toByteArray()});
        return size_t(line.size());
    }

    bool statusLine(QByteArrayView text)
    {
        // "HTTP/1.0 200 OK"
        if (!text.startsWith("HTTP/") || text.size() < 12 || text[8] != ' ') {
            // Needs an 8-character "HTTP/x.y", a blank at index 8 and three digits at 9 to 11;
            // "HTTP/1.0 200 OK" gives 200, and anything under 12 characters is refused.
            return false;
        }
        const std::optional<qint64> status = parseDecimal(text.sliced(9, 3), 999);
        // Values under 100 are not status codes; 999 is the most that three digits allow.
        if (!status || *status < 100) {
            return false;
        }
        head_.status = int(*status);
        return true;
    }

    // At the blank line: true when the transfer goes on to the body.
    bool endOfHead()
    {
        // Set before any check, so onProgress stops applying the header deadline and run() reports
        // the recorded reason rather than an incomplete answer.
        headComplete_ = true;
        if (head_.status == 200) {
            // Only a 200 answer's body is read, so only its encoding and length fields matter.
            if (const auto encoding = head_.field("Content-Encoding");
                encoding && encoding->compare("identity", Qt::CaseInsensitive) != 0) {
                stop("body is encoded although no encoding was asked for");
                return false;
            }
            if (head_.field("Transfer-Encoding")) {
                stop("transfer encoding in answer to HTTP/1.0");
                return false;
            }
            if (const auto length = head_.field("Content-Length")) {
                // The length may be as large as qint64 allows; leading zeros pass, while a sign,
                // blanks or a list of values fail.
                contentLength_ = parseDecimal(*length, std::numeric_limits<qint64>::max());
                if (!contentLength_) {
                    stop("bad Content-Length");
                    return false;
                }
            }
        }
        // Header queries and non-200 answers end here: false makes header() return 0, curl aborts,
        // and run() accepts the resulting write error.
        if (want_ == Want::Head || head_.status != 200) {
            stoppedAfterHead_ = true;
            return false;
        }
        // Reached only for body fetches, which fetchBody always gives rules.
        if (!contentLength_ && rules_->lengthRequired) {
            stop("no Content-Length");
            return false;
        }
        // An announced length over the limit is refused before any body byte arrives.
        if (contentLength_ && *contentLength_ > rules_->maxBytes) {
            stop("body larger than allowed");
            return false;
        }
        return true;
    }

    size_t body(QByteArrayView piece)
    {
        received_ += piece.size();
        // Both limits are checked before the piece reaches the sink, so the sink never receives a
        // byte past the announced length or maxBytes.
        if (contentLength_ && received_ > *contentLength_) {
            return stop("body longer than its Content-Length");
        }
        if (received_ > rules_->maxBytes) {
            return stop("body larger than allowed");
        }
        if (!(*sink_)(piece)) {
            return stop("receiver stopped");
        }
        return size_t(piece.size());
    }

    const Want want_;
    const HttpLimits& limits_;
    const BodyRules* rules_;
    const BodySink* sink_;
    HttpHead head_;
    qsizetype headerBytes_ = 0;
    bool headComplete_ = false;
    bool stoppedAfterHead_ = false;
    std::optional<qint64> contentLength_;
    qint64 received_ = 0;
    const char* failure_ = nullptr;
    std::chrono::steady_clock::time_point started_;
};

// The lower-cased host of an absolute address, empty when it has none.
QByteArray hostOf(const QByteArray& url)
{
    initialiseCurlOnce();
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    char* host = nullptr;
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.constData(), 0) != CURLUE_OK ||
        curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) {
        return {};
    }
    const QByteArray result = QByteArray(host).toLower();
    curl_free(host);
    return result;
}

// Runs the request, following allowed redirects; `want` says how far to read.
std::optional<HttpHead> fetch(Transfer::Want want, const HttpRequest& request, const HttpLimits& limits,
                              const BodyRules* rules, const BodySink* sink)
{
    // The allowed host is fixed by the first address; every redirect must stay on it.
    const QByteArray host = hostOf(request.url);
    if (host.isEmpty()) {
        qCDebug(lcLauncher) << "not an address:" << request.url;
        return std::nullopt;
    }
    QByteArray url = request.url;
    // Each hop gets a fresh Transfer and curl handle, so header counts, timers and deadlines start
    // over on each hop.
    for (int redirects = 0;; ++redirects) {
        Transfer transfer(want, limits, rules, sink);
        if (!transfer.run(url, request.headers)) {
            return std::nullopt;
        }
        const HttpHead& head = transfer.head();
        if (head.status == 200) {
            return head;
        }
        const std::optional<QByteArray> location = head.field("Location");
        // redirects counts the hops already followed: with maxRedirects 2, two redirects are
        // followed and a third redirect answer is refused.
        if (!isRedirect(head.status) || !location || redirects == limits.maxRedirects) {
            qCDebug(lcLauncher) << url << "answered" << head.status;
            return std::nullopt;
        }
        const std::optional<QByteArray> next = redirectTarget(url, *location, host);
        if (!next) {
            qCDebug(lcLauncher) << url << "redirects where it may not:" << *location;
            return std::nullopt;
        }
        url = *next;
    }
}

} // namespace

// Names are compared without regard to case; when a name repeats, its first field wins.
std::optional<QByteArray> HttpHead::field(QByteArrayView name) const
{
    for (const auto& [key, value] : fields) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

// Resolves location against from, so a relative path is taken against the current address.
// CURLU_NON_SUPPORT_SCHEME lets any scheme parse, which leaves the refusal of other schemes to the
// check below.
std::optional<QByteArray> redirectTarget(const QByteArray& from, const QByteArray& location,
                                         const QByteArray& allowedHost)
{
    initialiseCurlOnce();
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, from.constData(), 0) != CURLUE_OK ||
        curl_url_set(handle.get(), CURLUPART_URL, location.constData(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return std::nullopt;
    }
    char* scheme = nullptr;
    char* target = nullptr;
    std::optional<QByteArray> result;
    if (curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(handle.get(), CURLUPART_URL, &target, 0) == CURLUE_OK) {
        const QByteArray schemeName = QByteArray(scheme).toLower();
        // Accepts only http or https targets whose host matches allowedHost regardless of case;
        // switching between http and https on the same host is allowed.
        if ((schemeName == "http" || schemeName == "https") && hostOf(target) == allowedHost.toLower()) {
            result = QByteArray(target);
        }
    }
    curl_free(scheme);
    curl_free(target);
    return result;
}

std::optional<HttpHead> fetchHead(const HttpRequest& request, const HttpLimits& limits)
{
    return fetch(Transfer::Want::Head, request, limits, nullptr, nullptr);
}

// True only when the final answer was 200 and its whole body passed every check and was taken by
// the sink.
bool fetchBody(const HttpRequest& request, const HttpLimits& limits, const BodyRules& rules, const BodySink& sink)
{
    return fetch(Transfer::Want::Body, request, limits, &rules, &sink).has_value();
}

} // namespace launcher
