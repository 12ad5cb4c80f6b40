// Marvisten: checks for a newer CLIENT.EXE, offers and makes the update, and
// starts the client. It has no window of its own apart from the question and
// the progress of a download, and ends when the client has been started.

#include "launcher/Loader.hpp"
#include "launcher/Settings.hpp"

#include "platform/QtMessageHost.hpp"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    platform::QtMessageHost messages;
    launcher::Session session;
    session.publisherKey = launcher::publisherKey();
    launcher::MdlLoader::Main(launcher::launchSettings(), session, messages);
    return 0;
}
