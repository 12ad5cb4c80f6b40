// Takes the screenshot of the launcher's progress window in launcher/README.md
// during a real download: it asks the server for the file's size and date,
// shows the window, downloads the file into a temporary folder as the
// launcher would, and saves the window once the bar has passed a share of it.
//
//   xvfb-run -a progress-screenshot 127.0.0.1:8765/files/CLIENT.EXE PUBLIC-KEY docs/screenshots/progress.png
//
// The file must have a manifest signed with the key (marvisten-sign).

#include "launcher/FrmProgress.hpp"
#include "launcher/RemoteFile.hpp"
#include "launcher/Update.hpp"

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: progress-screenshot HOST/PATH/CLIENT.EXE PUBLIC-KEY OUTPUT.png\n");
        return 2;
    }
    const QString& address = arguments[1];
    const QString& output = arguments[3];

    launcher::Session session;
    session.publisherKey = launcher::parsePublicKey(arguments[2].toLatin1());
    const platform::FileTime remoteTime = launcher::MdlLoader::GetRemoteFileTime(address, session);
    const std::optional<launcher::SignedRelease> release = launcher::MdlLoader::FetchRelease(address, 0, session);
    if (remoteTime == 0 || !release) {
        std::fprintf(stderr, "%s gives no size and date, or no manifest signed with that key\n", qPrintable(address));
        return 1;
    }
    launcher::FrmProgress& form = session.progress.load();
    form.showCentred();

    // Timers run while the window lets its events run after each piece.
    bool saved = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!saved && form.Value() >= form.Max() / 100 * 37) {
            saved = form.screen()->grabWindow(form.winId()).save(output);
        }
    });
    watch.start(0);

    QTemporaryDir folder;
    const bool downloaded =
        launcher::MdlLoader::DownloadUpdate(folder.filePath(QStringLiteral("CLIENT.EXE")), address, *release, session);
    if (!saved) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
    }
    return saved && downloaded ? 0 : 1;
}
