// CLIENT.EXE: the converter's window, opened through the launch gate.

#include "MainWindow.hpp"
#include "QtDialogHost.hpp"
#include "ResourceFiles.hpp"
#include "Start.hpp"

#include <platform/Fonts.hpp>

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Installed before any window is made.
    platform::installFontAliases();
    client::QtDialogHost dialogs;
    const std::unique_ptr<client::Form1> window =
        client::mdl_Main::Main(QApplication::arguments(), dialogs, client::resourceFolder());
    // A null window ends the process with status 1 before the event loop starts.
    if (!window)
        return 1;
    return QApplication::exec();
}
