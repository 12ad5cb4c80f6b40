// Marvisten: checks for a newer CLIENT.EXE, offers and makes the update, and
// starts the client. It has no window of its own apart from the question and
// the progress of a download, and ends when the client has been started.
//
// MARVISTEN_PUBLISHER_KEY, the public key that releases must be signed with,
// is given to this file by the build; an empty key trusts no update.

#include "launcher/Loader.hpp"
#include "launcher/Settings.hpp"
#include "launcher/Signature.hpp"

#include "platform/Display.hpp"
#include "platform/QtMessageHost.hpp"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    // Without a display Qt would abort inside the application's constructor.
    if (!platform::displayAvailable(argc, argv)) {
        std::fprintf(stderr, "%s\n", platform::noDisplayMessage());
        return 1;
    }
    QApplication app(argc, argv);
    platform::QtMessageHost messages;
    launcher::Session session;
    session.publisherKey = launcher::parsePublicKey(MARVISTEN_PUBLISHER_KEY);
    launcher::MdlLoader::Main(launcher::launchSettings(), session, messages);
    return 0;
}
