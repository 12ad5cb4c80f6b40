// CLIENT.EXE: the converter's window, opened through the launch gate.

#include "client/window/MainWindow.hpp"
#include "client/window/QtDialogHost.hpp"
#include "client/window/ResourceFiles.hpp"
#include "client/window/Start.hpp"

#include "client/convert/LargeHeap.hpp"

#include "platform/Display.hpp"
#include "platform/Fonts.hpp"
#include "platform/Translations.hpp"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    // Without a display Qt would abort inside the application's constructor.
    if (!platform::displayAvailable(argc, argv)) {
        std::fprintf(stderr, "%s\n", platform::noDisplayMessage());
        return 1;
    }
    // Long texts allocate large blocks; keep them off small pages (see LargeHeap.hpp).
    convert::prepareLargeHeap();
    QApplication app(argc, argv);
    platform::installChineseTranslations();
    platform::installFontAliases();
    client::QtDialogHost dialogs;
    const std::unique_ptr<client::Form1> window =
        client::mdl_Main::Main(QApplication::arguments(), dialogs, client::resourceFolder());
    if (!window)
        return 1;
    return QApplication::exec();
}
