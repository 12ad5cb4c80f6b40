/*
 * Helpers the launcher tests share. They provide timing limits short enough for a failing server
 * to end a test in seconds, the signing seed read from the test data with its public half put into
 * a Session, HTTP dates and file times from Unix seconds, and releases hashed with SHA-256 and
 * signed into manifests that publishClient serves beside the program. File helpers and a log
 * collector complete the set. LauncherLog installs a message handler for its lifetime and gathers
 * the launcher category's messages into a single file-scope list that text() joins.
 */
#include "tests/launcher/Support.hpp"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QThread>

#include <gtest/gtest.h>

namespace launcher::test {

// The timers are set so that a server that never answers, or drips slower than 100 bytes a second
// for a whole second, ends a query within about 4 seconds.
HttpLimits quickLimits()
{
    HttpLimits limits;
    limits.connect = std::chrono::milliseconds(1000);
    limits.headers = std::chrono::milliseconds(1000);
    limits.minBytesPerSecond = 100;
    limits.slowPeriod = std::chrono::seconds(1);
    limits.total = std::chrono::milliseconds(4000);
    limits.downloadTotal = std::chrono::milliseconds(4000);
    return limits;
}

SecretSeed testSeed()
{
    const std::optional<SecretSeed> seed =
        parseSecretSeed(readAll(QStringLiteral(MARVISTEN_TEST_DATA "/launcher/publisher-test.key")));
    // On an unreadable key the test is marked failed but keeps running, with a default-constructed
    // seed.
    if (!seed) {
        ADD_FAILURE() << "cannot read the test key";
        return {};
    }
    return *seed;
}

void prepare(Session& session)
{
    session.limits = quickLimits();
    session.publisherKey = publicKeyOf(testSeed());
}

QByteArray httpDate(qint64 unixSeconds)
{
    // The C locale keeps day and month names in English whatever the machine's locale is, and UTC
    // matches the GMT suffix.
    return QLocale::c()
        .toString(QDateTime::fromSecsSinceEpoch(unixSeconds, Qt::UTC),
                  QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
        .toLatin1();
}

platform::FileTime fileTimeOf(qint64 unixSeconds)
{
    return platform::fileTimeFromUnix(unixSeconds, 0);
}

QByteArray programBytes(const QByteArray& tail)
{
    // The first 64 bytes of the built client program come first, and tail follows them.
    return readAll(QStringLiteral(MARVISTEN_STAND_IN_CLIENT)).first(64) + tail;
}

Manifest releaseOf(const QByteArray& body, qint64 unixSeconds)
{
    Sha256Hasher hasher;
    hasher.add(body);
    // A release records the date, the body's byte count and its SHA-256 digest. signedReleaseOf
    // adds the manifest text signed with the seed.
    return {fileTimeOf(unixSeconds), body.size(), hasher.result()};
}

SignedRelease signedReleaseOf(const QByteArray& body, qint64 unixSeconds, const SecretSeed& seed)
{
    const Manifest release = releaseOf(body, unixSeconds);
    return {release, writeManifest(release, seed)};
}

void publishClient(TestHttpServer& server, const QByteArray& body, qint64 unixSeconds, const SecretSeed& seed)
{
    server.setReply("/files/CLIENT.EXE", TestHttpServer::ok(body, httpDate(unixSeconds)));
    server.setReply("/files/CLIENT.EXE.manifest", TestHttpServer::ok(signedReleaseOf(body, unixSeconds, seed).text));
}

std::function<platform::FileTime()> clockAt(qint64 unixSeconds)
{
    return [unixSeconds] { return fileTimeOf(unixSeconds); };
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes, qint64 unixSeconds)
{
    // A new file, as a program that still runs from the old one cannot be
    // written.
    QFile::remove(path);
    QFile file(path);
    // ASSERT in a void helper returns early on failure, so the file is only stamped after it has
    // been written.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
    file.close();
    // The stamped date is what the launcher reads as the local copy's age.
    ASSERT_TRUE(platform::setLastWriteTime(path, fileTimeOf(unixSeconds)));
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray waitForLines(const QString& path, qsizetype count)
{
    QElapsedTimer clock;
    clock.start();
    // Every 20 ms the file is reread for ten seconds. Counting newlines means a half-written last
    // line is not counted. On timeout the current content is returned, so the caller's comparison
    // fails showing it.
    while (clock.elapsed() < 10000) {
        const QByteArray text = readAll(path);
        if (text.count('\n') >= count) {
            return text;
        }
        QThread::msleep(20);
    }
    return readAll(path);
}

} // namespace launcher::test

namespace launcher::test {

namespace {

QStringList logged;
QtMessageHandler previousHandler = nullptr;

// Messages from the launcher's category are kept. Everything else goes on to the handler that was
// active before.
void collect(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (QByteArrayView(context.category) == "marvisten.launcher") {
        logged.append(message);
    } else {
        previousHandler(type, context, message);
    }
}

} // namespace

LauncherLog::LauncherLog()
{
    // Clearing first drops messages kept by an earlier collector. Enabling debug makes the
    // launcher's debug lines reach collect.
    logged.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("marvisten.launcher.debug=true"));
    previousHandler = qInstallMessageHandler(collect);
}

LauncherLog::~LauncherLog()
{
    // Undoes the constructor: the earlier handler is reinstalled and the filter rules are emptied.
    qInstallMessageHandler(previousHandler);
    QLoggingCategory::setFilterRules(QString());
}

QString LauncherLog::text() const
{
    return logged.join(QLatin1Char('\n'));
}

} // namespace launcher::test
