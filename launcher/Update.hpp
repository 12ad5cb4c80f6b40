#pragma once
// The update itself: the local client's file time, whether the client runs,
// and the verified download that replaces CLIENT.EXE.

#include "launcher/Session.hpp"

#include "platform/FileTime.hpp"

#include <QByteArray>
#include <QString>

#include <functional>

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

namespace MdlLoader {

// The last-write time of the file, or 0 when it is missing or cannot be read.
platform::FileTime GetLocalFileTime(const QString& path);

// True when a process whose executable is named `name`, letter case ignored,
// is running.
bool IsProcessRunning(const QString& name);

// Downloads "http://" + address into a new file beside localPath, in pieces
// of 512 bytes, each followed by one step of the progress window's Value.
// The download is put in place only when it is complete, exactly as long as
// its Content-Length, and its detached signature address + ".sig" verifies
// against the session's publisher key: the file is then made executable,
// stamped with remoteTime as its last-write time, and renamed over
// localPath. In every other case localPath stays as it was and no file is
// left behind. True when localPath was replaced.
bool DownloadUpdate(const QString& localPath, const QString& address, platform::FileTime remoteTime, Session& session);

} // namespace MdlLoader

} // namespace launcher
