/*
 * Checks the command line for the launch token before the main window is created; without it the
 * only result is an error box, and no window exists.
 */
#include "client/window/Start.hpp"

#include "client/window/Dialogs.hpp"
#include "client/window/MainWindow.hpp"

#include "client/ui/Author.hpp"
#include "platform/LaunchToken.hpp"

#include <QApplication>

namespace client::mdl_Main {

QString commandTail(const QStringList& arguments)
{
    // mid(1) drops the program's own name; with no further arguments the tail is empty, and
    // lower-casing lets the token match in any letter case.
    return arguments.mid(1).join(QLatin1Char(' ')).toLower();
}

bool carriesLaunchToken(const QStringList& arguments)
{
    return commandTail(arguments) == QLatin1String(platform::kLaunchToken);
}

QString launchGateMessage()
{
    const QStringList lines = {
        QStringLiteral("非法启动,请启动'Marvisten.exe'"),
        QStringLiteral("如有疑问，请联系作者，电话：%1").arg(ui::kAuthorPhone),
        QStringLiteral("请到下载站点下载最新的程序："),
        QString::fromUtf16(kDownloadSite),
    };
    return lines.join(QStringLiteral("\r\n"));
}

std::unique_ptr<Form1> Main(const QStringList& arguments, DialogHost& dialogs, const QString& resourceFolder)
{
    if (!carriesLaunchToken(arguments)) {
        dialogs.messageBox(nullptr, MessageIcon::Critical, QString::fromUtf16(kGateTitle), launchGateMessage());
        return nullptr;
    }
    // The caller owns the window through the returned pointer; it is destroyed when that pointer
    // is.
    auto window = std::make_unique<Form1>(dialogs, resourceFolder);
    window->show();
    return window;
}

} // namespace client::mdl_Main
