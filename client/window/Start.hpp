#pragma once
// The client's start-up: the launch gate in front of the main window.

#include <QString>
#include <QStringList>

#include <memory>

namespace client {

class DialogHost;
class Form1;

namespace mdl_Main {

inline constexpr auto kGateTitle = u"墨川工作室";
inline constexpr auto kDownloadSite = u"https://marvisten.example.org/download/";

/// The arguments after the program's own name, joined by single blanks and
/// lower-cased: {"/opt/m/CLIENT.EXE", "QingShanYun"} gives u"qingshanyun".
QString commandTail(const QStringList& arguments);

/// True when commandTail(arguments) is exactly the launch token.
bool carriesLaunchToken(const QStringList& arguments);

/// The four lines of the error box, joined by CR LF.
QString launchGateMessage();

/// The start-up routine. With the launch token it creates the main window
/// (keeping its resource files in resourceFolder), shows it and returns it;
/// otherwise it shows the error box and returns nullptr.
std::unique_ptr<Form1> Main(const QStringList& arguments, DialogHost& dialogs, const QString& resourceFolder);

} // namespace mdl_Main

} // namespace client
