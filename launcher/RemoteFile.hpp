#pragma once
// The size and date of the newest CLIENT.EXE on the server: one HTTP/1.0 GET
// whose header block is read and whose body never is.

#include "launcher/Session.hpp"

#include "platform/FileTime.hpp"

#include <QByteArray>
#include <QString>

#include <optional>

namespace launcher {

// A date from the server is believed only up to this far ahead of the local
// clock (one day in file-time ticks): a date far in the future, stamped on
// the client, would hide every later release.
inline constexpr platform::FileTime kMaxClockLead = platform::FileTime(86'400) * 10'000'000;

// True when `time` lies more than kMaxClockLead ahead of `now`.
bool isTooFarAhead(platform::FileTime time, platform::FileTime now);

} // namespace launcher

namespace launcher::MdlLoader {

// The host of a download address without a scheme, the text before its first
// "/": "example.com/files/CLIENT.EXE" gives "example.com". An empty address
// gives "localhost", an address without "/" the empty text.
QString GetHostPart(const QString& address);

// The path of a download address, from its first "/" on: "example.com/files/
// CLIENT.EXE" gives "/files/CLIENT.EXE"; an address without "/" gives "".
QString GetPathPart(const QString& address);

// The http:// address of a download address, when its host is a name or an
// IPv4 address, optionally with ":port", and its path has no blanks or
// control characters: "example.com/a/CLIENT.EXE" gives
// "http://example.com/a/CLIENT.EXE"; "http://example.com/a" (whose host would
// be "http:") gives nothing.
std::optional<QByteArray> downloadUrl(const QString& address);

// The date fields of a Last-Modified value in the fixed-width form
// "Wed, 30 Jan 2008 12:34:56 GMT", cut at fixed places: day from the 6th
// character, month name (letter case ignored; an unknown name is January)
// from the 9th, year from the 13th, hour, minute and second from the 18th,
// 21st and 24th. The zone is not read; the time is taken as UTC. Nothing when
// a field is not a whole number (blanks around it are ignored).
std::optional<platform::SystemTime> parseLastModified(QByteArrayView value);

// Asks the server for the file's Content-Length and Last-Modified date. When
// the size is known the progress window is loaded (hidden) and its Max set to
// the size. Gives the date as a file time, or 0 when the server did not give
// both a size and a valid date in a complete 200 answer, or gave a date too
// far ahead of the local clock.
platform::FileTime GetRemoteFileTime(const QString& address, Session& session);

} // namespace launcher::MdlLoader
