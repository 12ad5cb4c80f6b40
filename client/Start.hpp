#pragma once
// The client's start-up: the launch gate in front of the main window, and two
// small routines the windows share.

#include <QString>
#include <QStringList>

#include <memory>

namespace client {

class DialogHost;
class Form1;

namespace mdl_Main {

inline constexpr auto kGateTitle = u"墨川工作室";
inline constexpr auto kAuthorPhone = u"0571-5550-1234";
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

/// The part of text before the last separator, or all of text when the
/// separator does not occur in it: LeftOfLast(u"a\\b\\c", u"\\") == u"a\\b".
QString LeftOfLast(const QString& text, const QString& separator);

/// Key filter for typed characters: keyCode when its character is in allowed
/// (compared without regard to case) or is a backspace (8) that allowBackspace
/// lets through; otherwise a beep and 0, which cancels the key.
/// FilterKey('7', u"0123456789", true) == '7'; FilterKey('x', u"0123456789", true) == 0.
int FilterKey(int keyCode, const QString& allowed, bool allowBackspace);

}  // namespace mdl_Main

}  // namespace client
