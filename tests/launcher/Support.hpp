#pragma once
// What the launcher's tests share: short limits, the test key, signed files
// on the test server, and a temporary application folder.

#include "tests/launcher/TestHttpServer.hpp"

#include "launcher/Manifest.hpp"
#include "launcher/Session.hpp"
#include "launcher/Signature.hpp"
#include "launcher/Update.hpp"

#include "platform/FileTime.hpp"

#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace launcher::test {

// Unix times of the client at home and of the newer one on the server.
constexpr qint64 kOld = 1500000000;
constexpr qint64 kNew = 1600000000;

// Limits that let a misbehaving server fail a test in about a second.
HttpLimits quickLimits();

// The secret half of the test key, from tests/data/launcher.
SecretSeed testSeed();
// A session with quick limits and the test key's public half.
void prepare(Session& session);

// The HTTP date of a Unix time: 1201696496 gives "Wed, 30 Jan 2008 12:34:56 GMT".
QByteArray httpDate(qint64 unixSeconds);
platform::FileTime fileTimeOf(qint64 unixSeconds);

// A program this machine would run: the stand-in client's ELF header, then
// `tail`.
QByteArray programBytes(const QByteArray& tail);

// The release of `body` dated `unixSeconds`, and the same with its manifest
// signed by `seed`.
Manifest releaseOf(const QByteArray& body, qint64 unixSeconds);
SignedRelease signedReleaseOf(const QByteArray& body, qint64 unixSeconds, const SecretSeed& seed = testSeed());

// Serves `body` as /files/CLIENT.EXE with that date as Last-Modified, and its
// manifest with that date, signed by `seed`, as /files/CLIENT.EXE.manifest.
void publishClient(TestHttpServer& server, const QByteArray& body, qint64 unixSeconds,
                   const SecretSeed& seed = testSeed());

// A clock that reads `unixSeconds`.
std::function<platform::FileTime()> clockAt(qint64 unixSeconds);

QByteArray readAll(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes, qint64 unixSeconds);
// The names in a folder, hidden ones included.
QStringList entries(const QString& folder);

// Waits up to ten seconds for a file to hold `count` complete lines.
QByteArray waitForLines(const QString& path, qsizetype count);

// Collects what the launcher logs, debug lines included, while it lives.
class LauncherLog {
public:
    LauncherLog();
    ~LauncherLog();
    LauncherLog(const LauncherLog&) = delete;
    LauncherLog& operator=(const LauncherLog&) = delete;

    // Everything logged so far, one message a line.
    QString text() const;
};

} // namespace launcher::test
