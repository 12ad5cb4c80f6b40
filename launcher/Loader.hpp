#pragma once
// The launcher's run from top to bottom: the announcement page, the version
// check, the question, the verified download, and the start of CLIENT.EXE.

#include "launcher/Session.hpp"

#include "platform/MessageHost.hpp"

#include <QByteArray>
#include <QString>

#include <optional>

namespace launcher {

struct LaunchSettings {
    // The web page that names the folder of the newest CLIENT.EXE.
    QByteArray announcementUrl;
    // The folder of CLIENT.EXE, which is started from there.
    QString applicationFolder;
    // A private folder where the page is kept while it is read; empty when
    // there is none, which skips the update check.
    QString pageFolder;
};

namespace MdlLoader {

inline constexpr char16_t kPrompt[] = u"系统检测到最新版本,是否升级当前版本?";
inline constexpr char16_t kPromptTitle[] = u"系统提示";

// The download folder an announcement page names: the text between its first
// two "$:", or after the only one, unchanged. "a$:host/dir/$:b" gives
// "host/dir/"; a page without "$:" gives nothing.
std::optional<QString> downloadFolder(const QString& page);

// The start-up routine. When the session has a publisher key and the program
// folder is writable, fetches the announcement page into the page folder,
// reads it (as GBK) and deletes it; when the server dates the CLIENT.EXE it
// names later than the local one, its signed manifest confirms a later
// release, and the local CLIENT.EXE is not running, asks whether to upgrade,
// and on Yes shows the progress window and downloads it. Then starts
// CLIENT.EXE, if it is there, with the launch token as its only argument,
// without a shell and without waiting. Every failure along the way only means
// that no update is offered or made; the reason is logged.
void Main(const LaunchSettings& settings, Session& session, platform::MessageHost& messages);

} // namespace MdlLoader

} // namespace launcher
