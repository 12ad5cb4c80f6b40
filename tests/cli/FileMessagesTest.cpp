// What every command of marvisten-cli says about its files: one wording for a
// missing input and for a folder given as input, across convert, sheet and
// play; and, after the page engine's own message, which folder the pages could
// not be written into, and why.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <grp.h>
#include <unistd.h>

namespace {

struct Ran {
    int status = -1;
    QString errors;
};

// Runs `program` with `args`, standard input `input`, and `prepare` run in
// the child before it starts.
Ran runCommand(const QString& program, const QStringList& args, const QByteArray& input = {},
               const std::function<void()>& prepare = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    process.setProcessEnvironment(environment);
    if (prepare)
        process.setChildProcessModifier(prepare);
    process.start(program, args);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(120000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

TEST(FileMessages, OneWordingForAMissingInputAndAFolder)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("pages"));
    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    const std::pair<QString, QString> inputs[] = {{missing, QStringLiteral("no such file")},
                                                  {dir.path(), QStringLiteral("it is a folder")}};
    const std::pair<QString, QStringList> commands[] = {
        {QStringLiteral("convert"), {}},
        {QStringLiteral("sheet"), {QStringLiteral("--out"), out}},
        {QStringLiteral("play"), {QStringLiteral("--out"), out}},
    };
    for (const auto& [command, options] : commands) {
        for (const auto& [input, why] : inputs) {
            SCOPED_TRACE((command + u' ' + input).toStdString());
            const Ran outcome =
                runCommand(QStringLiteral(MARVISTEN_CLI), QStringList{command} + options + QStringList{input});
            EXPECT_EQ(outcome.status, 1);
            EXPECT_EQ(outcome.errors,
                      QStringLiteral("marvisten-cli %1: cannot read '%2': %3\n").arg(command, input, why));
        }
    }
    EXPECT_FALSE(QFileInfo::exists(out)) << "no folder made for an input that cannot be read";
}

// The commands that write pages, each with its input: the text on standard
// input for sheet, a report of one page for play.
struct PageCommand {
    QString name;
    QStringList args; // OUT stands for the folder
    QByteArray input;
};

class PageFolderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString out;
    std::vector<PageCommand> commands;

    void SetUp() override
    {
        // Other users may look in, so that a command run as one of them
        // reaches the folder and its report.
        ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::permissions(QStringLiteral("/bin"))));
        out = dir.filePath(QStringLiteral("pages"));
        ASSERT_TRUE(QDir().mkpath(out));
        const QString report = dir.filePath(QStringLiteral("one.epr"));
        QFile file(report);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("OpenMeta_t0.emf_ 0_ 0_ 20000_ 25000\r\nCloseMeta\r\n");
        file.close();
        commands = {{QStringLiteral("sheet"), {QStringLiteral("--out"), QStringLiteral("OUT")}, "字"},
                    {QStringLiteral("play"), {report, QStringLiteral("--out"), QStringLiteral("OUT")}, {}}};
    }

    static QStringList argsOf(const PageCommand& command, const QString& folder)
    {
        QStringList args = QStringList{command.name} + command.args;
        args.replaceInStrings(QStringLiteral("OUT"), folder);
        return args;
    }

    void expectSaid(const Ran& outcome, const QString& why) const
    {
        EXPECT_EQ(outcome.status, 1);
        const QString said = QStringLiteral("cannot write the pages into '%1': %2\n").arg(out, why);
        EXPECT_TRUE(outcome.errors.contains(said)) << outcome.errors.toStdString();
    }
};

TEST_F(PageFolderTest, SaysWhichFolderRefusedThePagesAndWhy)
{
    ASSERT_TRUE(QFile::setPermissions(out, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                               QFile::ReadOther | QFile::ExeOther));
    // Root may write anywhere: the command then runs as nobody.
    const bool root = ::geteuid() == 0;
    const auto asNobody = [] {
        constexpr uid_t kNobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(126);
    };
    for (const PageCommand& command : commands) {
        SCOPED_TRACE(command.name.toStdString());
        const Ran outcome = runCommand(QStringLiteral(MARVISTEN_CLI), argsOf(command, out), command.input,
                                       root ? std::function<void()>(asNobody) : std::function<void()>());
        expectSaid(outcome, QStringLiteral("Permission denied"));
    }
}

TEST_F(PageFolderTest, SaysWhenTheDiskIsFull)
{
    // A full file system of its own, mounted over the folder in a mount
    // namespace of the command's own.
    if (runCommand(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")}).status != 0)
        GTEST_SKIP() << "no user and mount namespaces here";
    const QString fullDisk = QStringLiteral(R"(mount -t tmpfs -o size=64k none "$1" || exit 125
head -c 131072 /dev/zero >"$1/filler" 2>/dev/null
shift
exec "$@")");
    for (const PageCommand& command : commands) {
        SCOPED_TRACE(command.name.toStdString());
        const Ran outcome = runCommand(QStringLiteral("unshare"),
                                       QStringList{QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                                                   fullDisk, QStringLiteral("sh"), out, QStringLiteral(MARVISTEN_CLI)} +
                                           argsOf(command, out),
                                       command.input);
        ASSERT_NE(outcome.status, 125) << "cannot mount: " << outcome.errors.toStdString();
        expectSaid(outcome, QStringLiteral("No space left on device"));
    }
}

} // namespace
