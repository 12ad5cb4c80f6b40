#pragma once
// The update itself: the installed client's date, whether the client runs,
// the signed release manifest, and the verified download that replaces
// CLIENT.EXE and keeps the manifest beside it.

#include "launcher/Manifest.hpp"
#include "launcher/Session.hpp"

#include "platform/FileTime.hpp"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace launcher {

// Hands on bytes in pieces of 512, whatever sizes they arrive in; finish()
// hands on the last, shorter piece. 1300 bytes become 512, 512 and 276;
// 1024 bytes become 512 and 512, with nothing left for finish().
class PieceSplitter {
public:
    static constexpr qsizetype kPieceSize = 512;
    using Receiver = std::function<bool(QByteArrayView piece)>;

    explicit PieceSplitter(Receiver receiver)
        : receiver_(std::move(receiver))
    {
    }
    // False as soon as the receiver refuses a piece.
    bool feed(QByteArrayView bytes);
    bool finish();

private:
    Receiver receiver_;
    QByteArray pending_;
};

// A release as its signed manifest describes it, and the manifest's exact
// text, which is kept beside the client once the release is installed.
struct SignedRelease {
    Manifest manifest;
    QByteArray text;
};

namespace MdlLoader {

// The last-write time of the file, or 0 when it is missing or cannot be read.
platform::FileTime GetLocalFileTime(const QString& path);

// The date of the client installed at `path`: the signed date of the manifest
// kept beside it (CLIENT.EXE.manifest) when that manifest is signed with the
// session's publisher key and describes the file; else, for a client put
// there by hand or by an older launcher, GetLocalFileTime. Signed dates are
// so compared with signed dates, whatever the clock or the file's time says.
platform::FileTime installedDate(const QString& path, const Session& session);

// The id of a process of this user that runs the program file at `path`
// (see platform::processRunning), or nothing.
std::optional<qint64> IsProcessRunning(const QString& path);

// Fetches address + ".manifest" and gives the release it describes when the
// manifest is well-formed, signed with the session's publisher key, and its
// date is later than `localTime` and not too far ahead of the session's
// clock. Nothing otherwise, the reason logged.
std::optional<SignedRelease> FetchRelease(const QString& address, platform::FileTime localTime, const Session& session);

// Downloads "http://" + address into a new file beside localPath, in pieces
// of 512 bytes, each followed by one step of the progress window's Value. The
// download is put in place only when it is complete, has the release's size
// and SHA-256, and is a program this machine runs: the file is then made
// executable, stamped with the release's signed date as its last-write time,
// and renamed over localPath, so that a running client keeps its old file;
// the release's manifest, written beforehand, is renamed beside it right
// after. "取消" or closing the progress window stops the download. In every
// other case localPath and its manifest stay as they were and no file is left
// behind. True when localPath was replaced.
bool DownloadUpdate(const QString& localPath, const QString& address, const SignedRelease& release, Session& session);

} // namespace MdlLoader

} // namespace launcher
