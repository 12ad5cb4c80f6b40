#include "launcher/Loader.hpp"

#include "launcher/Logging.hpp"
#include "launcher/RemoteFile.hpp"
#include "launcher/Update.hpp"

#include "platform/LaunchToken.hpp"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStringDecoder>

#include <unistd.h>

namespace launcher::MdlLoader {

namespace {

const QString kPageFileName = QStringLiteral("kelvaro.txt");
const QString kSeparator = QStringLiteral("$:");
const QString kClientFileName = QStringLiteral("CLIENT.EXE");
// A web page that carries the marked address once; anything larger is not one.
constexpr qint64 kMaxPageBytes = 4 << 20;

// Replaces the page file with the page, or leaves it as it was when the page
// cannot be had in full.
void downloadPage(const QByteArray& url, const QString& pagePath, const HttpLimits& limits)
{
    QSaveFile file(pagePath);
    // Unbuffered: a buffered QSaveFile commits what it could not flush (a full
    // disk) as if it were written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        qCDebug(lcLauncher) << "cannot write" << pagePath << file.errorString();
        return;
    }
    const BodyRules rules{kMaxPageBytes, false, limits.total, {}};
    const bool fetched = fetchBody({url, {}}, limits, rules, [&file](QByteArrayView piece) {
        return file.write(piece.data(), piece.size()) == piece.size();
    });
    if (!fetched) {
        file.cancelWriting();
        return;
    }
    file.commit();
}

// The page file's text, read as GBK; the file is deleted. Nothing when there
// is no page file or it cannot be read.
std::optional<QString> takePage(const QString& pagePath)
{
    const QFileInfo info(pagePath);
    if (!info.isFile() || info.isSymLink()) {
        return std::nullopt;
    }
    QFile file(pagePath);
    const bool readable = file.open(QIODevice::ReadOnly) && file.size() <= kMaxPageBytes;
    const QByteArray bytes = readable ? file.readAll() : QByteArray();
    file.close();
    if (!QFile::remove(pagePath)) {
        qCDebug(lcLauncher) << "cannot delete" << pagePath;
    }
    if (!readable) {
        return std::nullopt;
    }
    QStringDecoder gbk("GBK");
    return gbk.decode(bytes);
}

// Why this launcher cannot install an update here at all, or nothing.
const char* whyNoUpdate(const LaunchSettings& settings, const Session& session)
{
    if (!session.publisherKey) {
        return "this launcher was built without a publisher key (MARVISTEN_PUBLISHER_KEY), so it trusts no update";
    }
    // An installed package is updated by the package manager, not by us.
    if (::access(QFile::encodeName(settings.applicationFolder).constData(), W_OK) != 0) {
        return "the program folder is not writable, so updates come through the package manager";
    }
    return nullptr;
}

void checkForUpdate(const LaunchSettings& settings, const QString& localPath, Session& session,
                    platform::MessageHost& messages)
{
    if (settings.pageFolder.isEmpty() || settings.announcementUrl.isEmpty()) {
        return;
    }
    if (const char* reason = whyNoUpdate(settings, session)) {
        qCInfo(lcLauncher) << "no update check:" << reason;
        return;
    }
    const QString pagePath = settings.pageFolder + QLatin1Char('/') + kPageFileName;
    downloadPage(settings.announcementUrl, pagePath, session.limits);
    const std::optional<QString> page = takePage(pagePath);
    if (!page) {
        return;
    }
    const std::optional<QString> folder = downloadFolder(*page);
    if (!folder) {
        qCDebug(lcLauncher) << "the announcement page names no download folder";
        return;
    }
    const QString address = *folder + kClientFileName;
    const platform::FileTime localTime = installedDate(localPath, session);
    const platform::FileTime now = session.clock();
    if (isTooFarAhead(localTime, now)) {
        // The clock is behind (or the file's time is wrong): a release later
        // than the client would lie further ahead of the clock than any date
        // is believed, and taking the client as undated would let an older
        // release in.
        const QString why = QStringLiteral(
            "this computer's clock reads %1, more than a day before the installed "
            "client's date %2: no update is offered until the clock is set right");
        qCWarning(lcLauncher).noquote() << why.arg(QLatin1String(isoDate(now)), QLatin1String(isoDate(localTime)));
        return;
    }
    const platform::FileTime remoteTime = GetRemoteFileTime(address, session);
    qCDebug(lcLauncher) << "local time" << localTime << "remote time" << remoteTime << "of" << address;
    if (localTime >= remoteTime) {
        return;
    }
    // The server's date only says that something changed; whether it is a
    // newer release is for the signed manifest to say.
    const std::optional<SignedRelease> release = FetchRelease(address, localTime, session);
    if (!release) {
        return;
    }
    if (const std::optional<qint64> pid = IsProcessRunning(localPath)) {
        qCInfo(lcLauncher) << "a newer client is published, but" << localPath << "is running as process" << *pid
                           << "- no update is offered";
        return;
    }
    if (messages.askYesNo(nullptr, QString::fromUtf16(kPromptTitle), QString::fromUtf16(kPrompt))) {
        session.progress.load().showCentred();
        DownloadUpdate(localPath, address, *release, session);
    }
}

} // namespace

std::optional<QString> downloadFolder(const QString& page)
{
    const qsizetype first = page.indexOf(kSeparator);
    if (first < 0) {
        return std::nullopt;
    }
    const qsizetype start = first + kSeparator.size();
    const qsizetype second = page.indexOf(kSeparator, start);
    return second < 0 ? page.mid(start) : page.mid(start, second - start);
}

void Main(const LaunchSettings& settings, Session& session, platform::MessageHost& messages)
{
    const QString localPath = settings.applicationFolder + QLatin1Char('/') + kClientFileName;
    checkForUpdate(settings, localPath, session, messages);
    if (QFileInfo(localPath).isFile() &&
        !QProcess::startDetached(localPath, {QString::fromLatin1(platform::kLaunchToken)})) {
        qCWarning(lcLauncher) << "cannot start" << localPath;
    }
    session.progress.unload();
}

} // namespace launcher::MdlLoader
