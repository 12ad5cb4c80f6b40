#include "launcher/Update.hpp"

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

constexpr qint64 kMaxClientBytes = qint64(1) << 30;

std::optional<Signature> fetchSignature(const QByteArray& url, const HttpLimits& limits)
{
    QByteArray bytes;
    const BodyRules rules{sizeof(Signature), false, limits.total};
    const bool fetched = fetchBody({url, {}}, limits, rules, [&bytes](QByteArrayView piece) {
        bytes += piece;
        return true;
    });
    return fetched ? parseSignature(bytes) : std::nullopt;
}

bool signatureHolds(QTemporaryFile& file, const Signature& signature, const PublicKey& key)
{
    const qint64 size = file.size();
    if (size == 0) {
        return verifySignature({}, signature, key);
    }
    uchar* bytes = file.map(0, size);
    if (bytes == nullptr) {
        return false;
    }
    const bool holds = verifySignature(QByteArrayView(bytes, size), signature, key);
    file.unmap(bytes);
    return holds;
}

} // namespace

bool PieceSplitter::feed(QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const qsizetype take = std::min(bytes.size(), kPieceSize - pending_.size());
        pending_ += bytes.first(take);
        bytes = bytes.sliced(take);
        if (pending_.size() == kPieceSize) {
            if (!receiver_(pending_)) {
                return false;
            }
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
    pending_.clear();
    return received;
}

namespace MdlLoader {

platform::FileTime GetLocalFileTime(const QString& path)
{
    return platform::lastWriteTime(path);
}

bool IsProcessRunning(const QString& name)
{
    return platform::isProcessRunning(name);
}

bool DownloadUpdate(const QString& localPath, const QString& address, platform::FileTime remoteTime, Session& session)
{
    const std::optional<QByteArray> url = downloadUrl(address);
    if (!url) {
        return false;
    }
    // Downloaded code is run only when the publisher signed it.
    const std::optional<Signature> signature = fetchSignature(*url + ".sig", session.limits);
    if (!signature) {
        qCWarning(lcLauncher) << "no usable signature at" << *url + ".sig"
                              << "- the client is not updated";
        return false;
    }

    // A file of our own beside the client, so that the finished download
    // replaces it in one rename; it is removed again on every failure.
    const QFileInfo target(localPath);
    QTemporaryFile download(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                            QStringLiteral(".XXXXXX"));
    if (!download.open()) {
        qCWarning(lcLauncher) << "cannot create a file in" << target.absolutePath() << download.errorString();
        return false;
    }

    FrmProgress& progress = session.progress.load();
    PieceSplitter pieces([&download, &progress](QByteArrayView piece) {
        if (download.write(piece.data(), piece.size()) != piece.size()) {
            qCWarning(lcLauncher) << "cannot write" << download.fileName() << download.errorString();
            return false;
        }
        const qint64 value = qint64(progress.Value()) + piece.size();
        if (value <= std::numeric_limits<std::int32_t>::max()) {
            progress.setValue(std::int32_t(value));
        }
        return true;
    });
    const BodyRules rules{kMaxClientBytes, true, session.limits.downloadTotal};
    const bool complete =
        fetchBody({*url, {}}, session.limits, rules, [&pieces](QByteArrayView bytes) { return pieces.feed(bytes); }) &&
        pieces.finish();
    if (!complete || !download.flush() || ::fsync(download.handle()) != 0) {
        qCDebug(lcLauncher) << "download of" << *url << "did not complete";
        return false;
    }
    if (!signatureHolds(download, *signature, session.publisherKey)) {
        qCWarning(lcLauncher) << "the signature of" << *url << "does not verify - the client is not updated";
        return false;
    }
    const bool executable = download.setPermissions(
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
        QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    download.close();
    if (!executable || !platform::setLastWriteTime(download.fileName(), remoteTime) ||
        ::rename(QFile::encodeName(download.fileName()).constData(), QFile::encodeName(localPath).constData()) != 0) {
        qCWarning(lcLauncher) << "cannot put the new client in place at" << localPath;
        return false;
    }
    download.setAutoRemove(false);
    return true;
}

} // namespace MdlLoader

} // namespace launcher
