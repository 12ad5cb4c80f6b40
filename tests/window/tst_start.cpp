// The launch gate and the two small routines of the start-up module.

#include "tests/window/ScriptedDialogs.hpp"

#include "client/window/MainWindow.hpp"
#include "client/window/Start.hpp"
#include "client/ui/Author.hpp"
#include "client/ui/Routines.hpp"
#include "platform/LaunchToken.hpp"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace client;

class StartTest : public QObject {
    Q_OBJECT
private slots:
    void launchGate_data();
    void launchGate();
    void refusedStartShowsErrorBox();
    void acceptedStartOpensWindow();
    void leftOfLast_data();
    void leftOfLast();
    void filterKey_data();
    void filterKey();
    void withoutDisplay_data();
    void withoutDisplay();
};

// Rows for launchGate: the token is accepted only as the second of exactly two arguments, in any
// letter case; a blank on either side, a shortened token, any further argument (even an empty one)
// or the token in the program's place is refused.
void StartTest::launchGate_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("accepted");
    // Every accepted or refused variant below is built from this one constant, so the rows keep
    // holding whatever the token is.
    const QString token = QLatin1String(platform::kLaunchToken);
    const QString program = QStringLiteral("/opt/marvisten/CLIENT.EXE");
    QTest::newRow("token") << QStringList{program, token} << true;
    QTest::newRow("token in capitals") << QStringList{program, token.toUpper()} << true;
    QTest::newRow("token mixed case") << QStringList{program, token.left(1).toUpper() + token.mid(1)} << true;
    QTest::newRow("no argument") << QStringList{program} << false;
    QTest::newRow("further argument") << QStringList{program, token, QStringLiteral("x")} << false;
    QTest::newRow("trailing blank") << QStringList{program, token + QLatin1Char(' ')} << false;
    QTest::newRow("empty further argument") << QStringList{program, token, QString()} << false;
    QTest::newRow("leading blank") << QStringList{program, QLatin1Char(' ') + token} << false;
    // chopped(1) drops the last character, so a token that is only a prefix must not pass: the
    // whole argument has to match.
    QTest::newRow("part of the token") << QStringList{program, token.chopped(1)} << false;
    // A one-element list: index 0 is the program name, so the token there is no argument and the
    // gate refuses it.
    QTest::newRow("token as program name") << QStringList{token} << false;
}

void StartTest::launchGate()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, accepted);
    // The whole argument list goes in, program name at index 0, as the process received it.
    QCOMPARE(mdl_Main::carriesLaunchToken(arguments), accepted);
}

// A refused start gives no window and exactly one critical box; its text has four lines joined by
// "\r\n", the first naming the program to start instead, the second holding kAuthorPhone and the
// fourth a web address.
void StartTest::refusedStartShowsErrorBox()
{
    ScriptedDialogs dialogs;
    QTemporaryDir folder;
    // "hello" is not the token, so the gate refuses before any window is built; folder is only a
    // temporary directory for the start-up to use.
    const auto window = mdl_Main::Main({QStringLiteral("CLIENT.EXE"), QStringLiteral("hello")}, dialogs, folder.path());
    QVERIFY(!window);
    QCOMPARE(dialogs.messages.size(), size_t(1));
    const ScriptedDialogs::Message& box = dialogs.messages.front();
    QCOMPARE(box.icon, MessageIcon::Critical);
    QCOMPARE(box.title, QStringLiteral("墨川工作室"));
    // The box's lines are split on "\r\n", so a plain "\n" would leave one line and fail the count
    // of 4; the third line is not checked.
    const QStringList lines = box.text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QStringLiteral("非法启动,请启动'Marvisten.exe'"));
    QVERIFY(lines[1].contains(QString::fromUtf16(ui::kAuthorPhone)));
    QVERIFY(lines[3].startsWith(QStringLiteral("https://")));
}

void StartTest::acceptedStartOpensWindow()
{
    ScriptedDialogs dialogs;
    QTemporaryDir folder;
    // The token in capitals passes the gate, as in the "token in capitals" row above.
    const auto window = mdl_Main::Main(
        {QStringLiteral("CLIENT.EXE"), QString::fromLatin1(platform::kLaunchToken).toUpper()}, dialogs, folder.path());
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(dialogs.messages.empty());
    // Closed here so the window does not stay open past this test function.
    window->close();
}

// Rows for LeftOfLast: the text left of the last occurrence of the separator, e.g. "a--b--c" with
// "--" finds the last "--" at index 4 and gives "a--b"; with no occurrence, an empty separator or
// a separator longer than the text, the whole text comes back.
void StartTest::leftOfLast_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");
    QTest::newRow("path") << "a\\b\\c"
                          << "\\"
                          << "a\\b";
    QTest::newRow("unix path") << "/opt/m/t0.emf"
                               << "/"
                               << "/opt/m";
    QTest::newRow("no separator") << "abc"
                                  << "\\"
                                  << "abc";
    // The only separator at index 0 leaves nothing to its left, so the result is empty.
    QTest::newRow("separator first") << "\\abc"
                                     << "\\"
                                     << "";
    QTest::newRow("separator last") << "ab\\"
                                    << "\\"
                                    << "ab";
    QTest::newRow("longer separator") << "ab"
                                      << "abc"
                                      << "ab";
    QTest::newRow("several characters") << "a--b--c"
                                        << "--"
                                        << "a--b";
    QTest::newRow("empty text") << ""
                                << "\\"
                                << "";
    QTest::newRow("empty separator") << "abc"
                                     << ""
                                     << "abc";
}

void StartTest::leftOfLast()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    QCOMPARE(ui::LeftOfLast(text, separator), expected);
}

// Rows for FilterKey: the key code comes back unchanged when it is in allowed, or when it is 8 and
// allowBackspace is set; anything else gives 0.
void StartTest::filterKey_data()
{
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<QString>("allowed");
    QTest::addColumn<bool>("allowBackspace");
    QTest::addColumn<int>("expected");
    const QString digits = QStringLiteral("0123456789");
    QTest::newRow("digit") << int('7') << digits << true << int('7');
    QTest::newRow("letter among digits") << int('x') << digits << true << 0;
    QTest::newRow("backspace allowed") << 8 << digits << true << 8;
    QTest::newRow("backspace refused") << 8 << digits << false << 0;
    // A letter matches its other case in allowed, and the result keeps the key's own case: 'a'
    // against "ABC" gives 'a', not 'A'.
    QTest::newRow("lower case against upper") << int('a') << QStringLiteral("ABC") << false << int('a');
    QTest::newRow("upper case against lower") << int('B') << QStringLiteral("abc") << false << int('B');
    QTest::newRow("not in set") << int('d') << QStringLiteral("abc") << false << 0;
    QTest::newRow("blank") << int(' ') << digits << true << 0;
    // A zero code gives 0 even with backspace allowed.
    QTest::newRow("zero") << 0 << digits << true << 0;
    QTest::newRow("Chinese character") << int(u'中') << QStringLiteral("中文") << false << int(u'中');
    // 0x110000 is one past the last Unicode code point, 0x10FFFF, and must give 0.
    QTest::newRow("out of range") << 0x110000 << digits << true << 0;
}

void StartTest::filterKey()
{
    QFETCH(int, keyCode);
    QFETCH(QString, allowed);
    QFETCH(bool, allowBackspace);
    QFETCH(int, expected);
    QCOMPARE(ui::FilterKey(keyCode, allowed, allowBackspace), expected);
}

// Two ways of having no display: DISPLAY unset, or set to a display number with no X server.
void StartTest::withoutDisplay_data()
{
    QTest::addColumn<QString>("display");
    QTest::newRow("no DISPLAY") << QString();
    QTest::newRow("no X server there") << QStringLiteral(":1729");
}

void StartTest::withoutDisplay()
{
    QFETCH(QString, display);
    // XDG_RUNTIME_DIR points here below, so no Wayland server can be found either.
    QTemporaryDir runtime; // holds no Wayland socket
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removed so that nothing in the test's own environment chooses a platform or display for the
    // child.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    QProcess client;
    client.setProcessEnvironment(environment);
    // The token is passed so the client gets past the launch gate and fails only at the display.
    client.start(QStringLiteral(CLIENT_EXE), {QString::fromLatin1(platform::kLaunchToken)});
    QVERIFY(client.waitForFinished(30000));

    // NormalExit means the client returned by itself rather than crashing; exit code 1 is its
    // refusal.
    QCOMPARE(client.exitStatus(), QProcess::NormalExit); // no abort
    QCOMPARE(client.exitCode(), 1);
    const QStringList lines =
        QString::fromUtf8(client.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Exactly one non-empty line on standard error, naming the graphical interface in Chinese and
    // the word "display".
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.front().contains(QStringLiteral("图形界面")) && lines.front().contains(QStringLiteral("display")),
             qPrintable(lines.front()));
}

QTEST_MAIN(StartTest)
#include "tst_start.moc"
