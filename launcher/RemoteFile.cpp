/*
 * Asks the server for the date and length of the published CLIENT.EXE. GetRemoteFileTime turns a
 * "host/path" address into an http URL, fetches only the header block, and reads Content-Length
 * and Last-Modified. It limits each header value to a 63-character buffer. The Content-Length
 * becomes the progress window's maximum, and the Last-Modified date becomes the returned file
 * time. Any failure returns 0. isTooFarAhead rejects dates further ahead of the clock than
 * kMaxClockLead.
 */
#include "launcher/RemoteFile.hpp"

#include "launcher/Decimal.hpp"
#include "launcher/Logging.hpp"

#include <QRegularExpression>

#include <array>
#include <limits>

namespace launcher {

bool isTooFarAhead(platform::FileTime time, platform::FileTime now)
{
    // Only a time later than now can be too far ahead; checking that first keeps the difference
    // positive.
    return time > now && time - now > kMaxClockLead;
}

} // namespace launcher

namespace launcher::MdlLoader {

namespace {

// Header values are read into a buffer of 64 characters that must also hold
// a closing NUL: a longer value counts as a missing header.
constexpr qsizetype kHeaderBuffer = 64;

std::optional<QByteArray> headerValue(const HttpHead& head, QByteArrayView name)
{
    std::optional<QByteArray> value = head.field(name);
    // 63 characters plus the closing NUL fill the buffer, so a value of 64 or more counts as
    // missing.
    if (value && value->size() >= kHeaderBuffer) {
        qCDebug(lcLauncher) << name << "value too long:" << *value;
        return std::nullopt;
    }
    return value;
}

// A header value read as a number: blanks around it are ignored, so " 6"
// reads as 6.
std::optional<qint64> wholeNumber(QByteArrayView text, qint64 max)
{
    return parseDecimal(text.trimmed(), max);
}

int monthNumber(QByteArrayView name)
{
    static constexpr std::array<const char*, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                            "jul", "aug", "sep", "oct", "nov", "dec"};
    const QByteArray lower = name.toByteArray().toLower();
    for (std::size_t i = 0; i < kMonths.size(); ++i) {
        if (lower == kMonths[i]) {
            return int(i) + 1;
        }
    }
    // A month name that is not recognised gives January.
    return 1;
}

} // namespace

QString GetHostPart(const QString& address)
{
    if (address.isEmpty()) {
        return QStringLiteral("localhost");
    }
    const qsizetype slash = address.indexOf(QLatin1Char('/'));
    // An address with no slash has no host part; GetPathPart then has no path either, and
    // downloadUrl rejects it.
    return slash < 0 ? QString() : address.left(slash);
}

QString GetPathPart(const QString& address)
{
    const qsizetype slash = address.indexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : address.mid(slash);
}

std::optional<QByteArray> downloadUrl(const QString& address)
{
    static const QRegularExpression kHost(
        QStringLiteral("^[A-Za-z0-9_](?:[A-Za-z0-9_.-]*[A-Za-z0-9_])?(?::([0-9]{1,5}))?$"));
    const QString host = GetHostPart(address);
    const QString path = GetPathPart(address);
    const QRegularExpressionMatch match = kHost.match(host);
    if (!match.hasMatch() || path.isEmpty()) {
        return std::nullopt;
    }
    // A port, when given, must be from 1 to 65535.
    if (match.hasCaptured(1)) {
        const std::optional<qint64> port = parseDecimal(match.captured(1).toLatin1(), 65535);
        if (!port || *port < 1) {
            return std::nullopt;
        }
    }
    QByteArray url = "http://" + host.toLatin1();
    for (const char c : path.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        // Blanks, control bytes and DEL end the address rather than being copied into the request
        // line.
        if (byte <= 0x20 || byte == 0x7F) {
            return std::nullopt;
        }
        if (byte >= 0x80) {
            // Bytes from 0x80 up always take two hex digits, so é in UTF-8 (C3 A9) becomes
            // "%C3%A9".
            url += '%' + QByteArray::number(byte, 16).toUpper();
        } else {
            url += c;
        }
    }
    return url;
}

std::optional<platform::SystemTime> parseLastModified(QByteArrayView value)
{
    // The value padded with blanks to the buffer's width, as it is read.
    QByteArray buffer = value.toByteArray();
    buffer.replace('\0', QByteArray());
    // Padding to 64 blanks means that every field read below lies inside the buffer, even for a
    // short value.
    buffer = buffer.leftJustified(kHeaderBuffer, ' ');
    const auto field = [&buffer](qsizetype from, qsizetype length) {
        return wholeNumber(buffer.mid(from - 1, length), 9999);
    };

    // Positions are counted from 1. In "Sun, 06 Nov 1994 08:49:37 GMT", field(6,2) is "06",
    // field(13,4) is "1994", and the time fields are "08", "49" and "37".
    const auto day = field(6, 2);
    const auto year = field(13, 4);
    const auto hour = field(18, 2);
    const auto minute = field(21, 2);
    const auto second = field(24, 2);
    if (!day || !year || !hour || !minute || !second) {
        return std::nullopt;
    }
    platform::SystemTime time;
    time.day = int(*day);
    // Zero-based index 8 is where "Nov" starts in the example above.
    time.month = monthNumber(QByteArrayView(buffer).sliced(8, 3));
    time.year = int(*year);
    time.hour = int(*hour);
    time.minute = int(*minute);
    time.second = int(*second);
    return time;
}

platform::FileTime GetRemoteFileTime(const QString& address, Session& session)
{
    const std::optional<QByteArray> url = downloadUrl(address);
    if (!url) {
        qCDebug(lcLauncher) << "not a download address:" << address;
        // 0 is the only failure result; the caller then sees no remote date later than its own.
        return 0;
    }
    const HttpRequest request{*url, {"Accept-Language: en", "Connection: Keep-Alive"}};
    const std::optional<HttpHead> head = fetchHead(request, session.limits);
    if (!head) {
        return 0;
    }
    const std::optional<QByteArray> size = headerValue(*head, "Content-Length");
    const std::optional<qint64> bytes =
        size ? wholeNumber(*size, std::numeric_limits<std::int32_t>::max()) : std::nullopt;
    if (!bytes) {
        qCDebug(lcLauncher) << *url << "gives no usable Content-Length";
        return 0;
    }
    // The maximum is set as soon as the length is known, even when the date that follows then
    // fails.
    session.progress.load().setMax(std::int32_t(*bytes));

    const std::optional<QByteArray> date = headerValue(*head, "Last-Modified");
    const std::optional<platform::SystemTime> fields = date ? parseLastModified(*date) : std::nullopt;
    const std::optional<platform::FileTime> time = fields ? platform::fileTimeFromSystemTime(*fields) : std::nullopt;
    if (!time) {
        qCDebug(lcLauncher) << *url << "gives no valid Last-Modified date:" << date.value_or("(none)");
        return 0;
    }
    // A date too far ahead would make every later comparison favour this release, so it is
    // refused.
    if (isTooFarAhead(*time, session.clock())) {
        qCWarning(lcLauncher) << *url << "is dated more than a day ahead of this computer's clock:" << *date;
        return 0;
    }
    return *time;
}

} // namespace launcher::MdlLoader
