// Takes the screenshot of the launcher's progress window in launcher/README.md
// during a real download: it asks the server for the file's size and date,
// shows the window, downloads the file into a temporary folder as the
// launcher would, and saves the window once the bar has passed a share of it.
//
//   xvfb-run -a progress-screenshot 127.0.0.1:8765/files/CLIENT.EXE docs/screenshots/progress.png

#include "launcher/FrmProgress.hpp"
#include "launcher/RemoteFile.hpp"
#include "launcher/Settings.hpp"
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
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: progress-screenshot HOST/PATH/CLIENT.EXE OUTPUT.png\n");
        return 2;
    }
    const QString& address = arguments[1];
    const QString& output = arguments[2];

    launcher::Session session;
    session.publisherKey = launcher::publisherKey();
    const platform::FileTime remoteTime = launcher::MdlLoader::GetRemoteFileTime(address, session);
    if (remoteTime == 0) {
        std::fprintf(stderr, "%s gives no size and date\n", qPrintable(address));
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
    const bool downloaded = launcher::MdlLoader::DownloadUpdate(folder.filePath(QStringLiteral("CLIENT.EXE")), address,
                                                                remoteTime, session);
    if (!saved) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
    }
    return saved && downloaded ? 0 : 1;
}
