/*
 * Carries out the update steps: dating the installed client, fetching and checking the signed
 * manifest, and downloading the release into a hidden file beside the client. Downloaded bytes
 * pass from fetchBody through PieceSplitter into a callback that writes them, hashes them and
 * advances the progress window. The file is renamed over the client only when its size, SHA-256
 * and executable header all match, and the manifest is renamed after it. DownloadUpdate takes the
 * SignedRelease that FetchRelease returns, and the Session supplies the key, limits, clock and
 * window.
 */
#include "launcher/Update.hpp"

#include "launcher/Executable.hpp"
#include "launcher/Logging.hpp"
#include "launcher/RemoteFile.hpp"

#include "platform/Processes.hpp"

#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <unistd.h>

namespace launcher {

namespace {

// Upper bound on the client download, 2^30 bytes, applied even when a manifest states a larger
// size.
constexpr qint64 kMaxClientBytes = qint64(1) << 30;

std::optional<QByteArray> fetchSmallFile(const QByteArray& url, qint64 maxBytes, const HttpLimits& limits)
{
    QByteArray bytes;
    // The whole body is collected in memory, so maxBytes bounds what this call holds; nothing is
    // returned unless fetchBody reports success.
    const BodyRules rules{maxBytes, false, limits.total, {}};
    const bool fetched = fetchBody({url, {}}, limits, rules, [&bytes](QByteArrayView piece) {
        bytes += piece;
        return true;
    });
    return fetched ? std::optional(bytes) : std::nullopt;
}

QByteArray header(QFile& file)
{
    return file.seek(0) ? file.read(kExecutableHeaderBytes) : QByteArray();
}

// A hidden file of our own beside `path`, to be renamed into its place.
QString besideTemplate(const QString& path)
{
    const QFileInfo target(path);
    // For /opt/app/CLIENT.EXE this gives /opt/app/.CLIENT.EXE.XXXXXX. QTemporaryFile replaces the
    // X's, and staying in the same folder keeps the later rename on one filesystem.
    return target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX");
}

// The manifest's text in a new file of its own, on the disk before the swap.
bool writeDurably(QTemporaryFile& file, const QByteArray& text)
{
    // The fsync before any rename makes the text reach the disk first, so a crash cannot leave a
    // renamed but empty manifest. The temporary file's own mode is replaced with 0644.
    return file.open() && file.write(text) == text.size() && file.flush() && ::fsync(file.handle()) == 0 &&
           file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                               QFileDevice::ReadOther);
}

bool renameFile(const QString& from, const QString& to)
{
    // POSIX rename replaces an existing target in one step, so readers see either the old file or
    // the new one.
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

bool PieceSplitter::feed(QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        // Takes only what completes the pending piece. With 300 bytes pending and 400 arriving,
        // 212 are taken and a 512-byte piece is handed on, then the remaining 188 start the next
        // piece.
        const qsizetype take = std::min(bytes.size(), kPieceSize - pending_.size());
        pending_ += bytes.first(take);
        bytes = bytes.sliced(take);
        if (pending_.size() == kPieceSize) {
            if (!receiver_(pending_)) {
                return false;
            }
            // Cleared only after the piece is accepted; on refusal the full piece stays pending.
            pending_.clear();
        }
    }
    return true;
}

bool PieceSplitter::finish()
{
    if (pending_.isEmpty()) {
        return true;
    }
    const bool received = receiver_(pending_);
    // Cleared even on refusal, so a second finish() returns true with nothing to hand on.
    pending_.clear();
    return received;
}

namespace MdlLoader {

platform::FileTime GetLocalFileTime(const QString& path)
{
    return platform::lastWriteTime(path);
}

platform::FileTime installedDate(const QString& path, const Session& session)
{
    // Without a publisher key the kept manifest cannot be checked, so the file time alone dates
    // the client.
    if (session.publisherKey) {
        const FileManifest kept = checkFileManifest(path, *session.publisherKey);
        if (kept.manifest) {
            return kept.manifest->date;
        }
        qCDebug(lcLauncher) << path << "is dated by its file time:" << kept.problem;
    }
    return GetLocalFileTime(path);
}

std::optional<qint64> IsProcessRunning(const QString& path)
{
    return platform::processRunning(path);
}

std::optional<SignedRelease> FetchRelease(const QString& address, platform::FileTime localTime, const Session& session)
{
    const std::optional<QByteArray> url = downloadUrl(address);
    // No update is trusted without a publisher key, so nothing is fetched in that case.
    if (!url || !session.publisherKey) {
        return std::nullopt;
    }
    const QByteArray manifestUrl = *url + ".manifest";
    const std::optional<QByteArray> text = fetchSmallFile(manifestUrl, kMaxManifestBytes, session.limits);
    if (!text) {
        qCWarning(lcLauncher) << "no release manifest at" << manifestUrl << "- no update";
        return std::nullopt;
    }
    const std::optional<Manifest> release = readManifest(*text, *session.publisherKey);
    if (!release) {
        qCWarning(lcLauncher) << "the manifest at" << manifestUrl
                              << "is malformed or not signed with the publisher's key - no update";
        return std::nullopt;
    }
    if (isTooFarAhead(release->date, session.clock())) {
        qCWarning(lcLauncher) << "the release is dated" << isoDate(release->date)
                              << "- more than a day ahead of this computer's clock; no update";
        return std::nullopt;
    }
    // Ties count as not newer: a release with the same signed date as the installed client is
    // skipped.
    if (release->date <= localTime) {
        qCDebug(lcLauncher) << "the signed release of" << isoDate(release->date)
                            << "is not later than the local client of" << isoDate(localTime);
        return std::nullopt;
    }
    // The raw text travels with the parsed manifest so that exactly the signed bytes can be stored
    // beside the client later.
    return SignedRelease{*release, *text};
}

bool DownloadUpdate(const QString& localPath, const QString& address, const SignedRelease& signedRelease,
                    Session& session)
{
    const Manifest& release = signedRelease.manifest;
    const std::optional<QByteArray> url = downloadUrl(address);
    if (!url) {
        return false;
    }

    // A file of our own beside the client, so that the finished download
    // replaces it in one rename; it is removed again on every failure.
    QTemporaryFile download(besideTemplate(localPath));
    if (!download.open()) {
        qCWarning(lcLauncher) << "cannot create a file beside" << localPath << download.errorString();
        return false;
    }

    FrmProgress& progress = session.progress.load();
    Sha256Hasher hasher;
    PieceSplitter pieces([&download, &progress, &hasher](QByteArrayView piece) {
        if (download.write(piece.data(), piece.size()) != piece.size()) {
            qCWarning(lcLauncher) << "cannot write" << download.fileName() << download.errorString();
            return false;
        }
        hasher.add(piece);
        // Value is widened to 64 bits before the add. Once a step would pass INT32_MAX, the bar
        // stops advancing while writing continues.
        const qint64 value = qint64(progress.Value()) + piece.size();
        if (value <= std::numeric_limits<std::int32_t>::max()) {
            progress.setValue(std::int32_t(value));
        }
        // Returning false on cancel makes PieceSplitter, and through it fetchBody, stop at the
        // next piece.
        return !progress.cancelled();
    });
    // The window stays answerable, and "取消" prompt, while a slow server
    // sends nothing.
    const auto keepGoing = [&progress] {
        letMessagesRun();
        return !progress.cancelled();
    };
    // The cap is the manifest's size, but at most 2^30 bytes. A manifest claiming more fails,
    // either inside fetchBody or at the size check below.
    const BodyRules rules{std::min(release.size, kMaxClientBytes), true, session.limits.downloadTotal, keepGoing};
    const bool complete =
        fetchBody({*url, {}}, session.limits, rules, [&pieces](QByteArrayView bytes) { return pieces.feed(bytes); }) &&
        pieces.finish();
    if (progress.cancelled()) {
        qCInfo(lcLauncher) << "the download was cancelled; the client stays as it was";
        return false;
    }
    if (!complete || !download.flush() || ::fsync(download.handle()) != 0) {
        qCDebug(lcLauncher) << "download of" << *url << "did not complete";
        return false;
    }
    // Size and hash are compared against what was written, so wrong or truncated bytes from the
    // server are refused.
    if (download.size() != release.size || hasher.result() != release.sha256) {
        qCWarning(lcLauncher) << *url << "is not the file its signed manifest describes - the client is not updated";
        return false;
    }
    if (!isExecutableForThisMachine(header(download))) {
        qCWarning(lcLauncher) << *url << "is not a program for this computer - the client is not updated";
        return false;
    }
    const QString manifestPath = manifestPathOf(localPath);
    QTemporaryFile manifest(besideTemplate(manifestPath));
    if (!writeDurably(manifest, signedRelease.text)) {
        qCWarning(lcLauncher) << "cannot write the manifest beside" << localPath << manifest.errorString();
        return false;
    }
    const bool executable = download.setPermissions(
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
        QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    download.close();
    if (!executable || !platform::setLastWriteTime(download.fileName(), release.date) ||
        !renameFile(download.fileName(), localPath)) {
        qCWarning(lcLauncher) << "cannot put the new client in place at" << localPath;
        return false;
    }
    // The temporary name no longer exists after the rename, so the object's destructor must not
    // try to remove that path.
    download.setAutoRemove(false);
    // Should this rename fail, the manifest of the client before no longer
    // describes the file and is not believed: the file's time, the signed
    // date too, dates the client.
    manifest.close();
    if (!renameFile(manifest.fileName(), manifestPath)) {
        qCWarning(lcLauncher) << "the new client is in place, but its manifest cannot be put beside it at"
                              << manifestPath;
        // The old manifest is removed so it cannot date the new client. True is still returned
        // because localPath was replaced.
        QFile::remove(manifestPath);
        return true;
    }
    manifest.setAutoRemove(false);
    return true;
}

} // namespace MdlLoader

} // namespace launcher
