// marvisten-cli play: a report played into a folder, the closing message, the
// lines and pages it could not make, and the exit status.

#include "client/meta/device/EmfDump.hpp"
#include "client/meta/device/EmfReader.hpp"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Status is -1 for a crash or a time-out, so neither can pass as exit code 0.
struct Outcome {
    int status = -1;
    QString out;
    QString errors;
};

Outcome run(const QStringList& args)
{
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Each command runs with XDG_RUNTIME_DIR removed from an otherwise unchanged environment.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    cli.setProcessEnvironment(environment);
    cli.start(QStringLiteral(MARVISTEN_CLI), args);
    // If the command has not finished within two minutes, the default Outcome is returned (status
    // -1, empty texts), so every check on it fails.
    if (!cli.waitForFinished(120000))
        return {};
    return {cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1,
            QString::fromUtf8(cli.readAllStandardOutput()), QString::fromUtf8(cli.readAllStandardError())};
}

// Prepends the play subcommand to the given arguments.
Outcome play(const QStringList& args)
{
    return run(QStringList{QStringLiteral("play")} + args);
}

class PlayCommand : public ::testing::Test {
protected:
    // The XXXXXX is replaced by a unique name; the folder and everything in it are removed when
    // the fixture ends.
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/marvisten-XXXXXX")};
    QString report = dir.filePath(QStringLiteral("r.epr"));
    // The out folder is not created here; some tests check that play does not create it when it
    // fails.
    QString out = dir.filePath(QStringLiteral("pages"));

    void writeReport(const QByteArray& lines, const QString& path = {})
    {
        QFile file(path.isEmpty() ? report : path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines);
    }

    // Only files count, sorted by name, so a folder such as blocked.emf is never listed as a page.
    QStringList pages() const { return QDir(out).entryList(QDir::Files, QDir::Name); }

    // Writes a sheet of text into folder with `sheet` and plays its report into out.
    Outcome sheetThenPlay(const QString& folder, const QStringList& options, const QByteArray& text)
    {
        QProcess sheet;
        sheet.start(QStringLiteral(MARVISTEN_CLI),
                    QStringList{QStringLiteral("sheet")} + options + QStringList{QStringLiteral("--out"), folder});
        sheet.write(text);
        // Closing the write channel gives sheet the end of its input; without it sheet would wait
        // for more text.
        sheet.closeWriteChannel();
        // Any failure of sheet becomes status -1 with sheet's own errors, so the test fails
        // showing why sheet failed rather than what play did.
        if (!sheet.waitForFinished(120000) || sheet.exitStatus() != QProcess::NormalExit || sheet.exitCode() != 0)
            return {-1, {}, QStringLiteral("sheet failed: ") + QString::fromUtf8(sheet.readAllStandardError())};
        return play({folder + QStringLiteral("/test9.epr"), QStringLiteral("--out"), out});
    }
};

// The frame from the header of a page file parsed as EMF; a default Rect when the file cannot be
// opened or parsed.
meta::Rect frameOf(const QString& path)
{
    QFile page(path);
    if (!page.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = page.readAll();
    meta::EmfFile file;
    std::string error;
    if (!meta::parseEmf({reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())}, file,
                        error))
        return {};
    return file.header.frame;
}

TEST_F(PlayCommand, DrawsThePagesIntoTheFolderAndListsTheLinesItSkipped)
{
    writeReport(
        "OpenMeta_/var/tmp/elsewhere/t0.emf_ 0_ 0_ 20000_ 25000\r\n"
        "LFBox_ 100_ 100_ 1000_ 800_ 2_ 255_ 0_ 65280\r\n"
        "no such call\r\n"
        "CloseMeta\r\n");
    const Outcome played = play({report, QStringLiteral("--out"), out});
    EXPECT_EQ(played.status, 0) << played.errors.toStdString();
    EXPECT_EQ(played.out, QStringLiteral("Report File ") + report + QStringLiteral("Created\n"));
    // The unknown third line is reported by its number and text, yet the status stays 0: a skipped
    // line does not fail the run.
    EXPECT_EQ(played.errors, QStringLiteral("marvisten-cli play: line 3 skipped: unknown call 'no such call'\n"));
    EXPECT_EQ(frameOf(out + QStringLiteral("/t0.emf")), (meta::Rect{0, 0, 20000, 25000}));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/var/tmp/elsewhere/t0.emf")));
}

// A folder with "_" in its name, as a user may give to sheet: the OpenMeta
// line's path holds the field separator.
TEST_F(PlayCommand, PlaysWhatSheetWroteIntoAFolderWithAnUnderscore)
{
    // The underscore in the folder name also appears in the OpenMeta path that sheet writes, next
    // to the "_" field separator.
    const QString sheets = dir.filePath(QStringLiteral("practice_sheets"));
    const Outcome played = sheetThenPlay(sheets, {}, "我爱银行");
    EXPECT_EQ(played.status, 0) << played.errors.toStdString();
    EXPECT_EQ(played.errors, QString());
    EXPECT_EQ(pages(), QStringList{QStringLiteral("t0.emf")});
    // The frame of the played page must equal the frame of the page sheet drew.
    EXPECT_EQ(frameOf(out + QStringLiteral("/t0.emf")), frameOf(sheets + QStringLiteral("/t0.emf")));
}

// The dump of a page file, one line a record; empty when it cannot be read.
std::string dumpOf(const QString& path)
{
    QFile page(path);
    if (!page.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = page.readAll();
    return meta::dumpEmf({reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())});
}

// Stroke rows are filled outlines: played back, the page has the same paths.
TEST_F(PlayCommand, PlaysStrokeRowsRecordForRecord)
{
    const QString sheets = dir.filePath(QStringLiteral("sheets"));
    const Outcome played = sheetThenPlay(sheets, {QStringLiteral("--style"), QStringLiteral("strokes")}, "永");
    EXPECT_EQ(played.status, 0) << played.errors.toStdString();
    EXPECT_EQ(played.errors, QString());
    const std::string original = dumpOf(sheets + QStringLiteral("/t0.emf"));
    // The whole character and one square a stroke: 5 + 1 + 2 + 3 + 4 + 5.
    std::size_t fills = 0;
    // Each search starts one byte after the last find, so every EMR_FILLPATH in the dump is
    // counted once.
    for (std::size_t at = original.find("EMR_FILLPATH"); at != std::string::npos;
         at = original.find("EMR_FILLPATH", at + 1))
        ++fills;
    EXPECT_EQ(fills, 20u);
    // The whole dumps are compared, so every record must match in order and in value, not only the
    // number of fills.
    EXPECT_EQ(dumpOf(out + QStringLiteral("/t0.emf")), original);
}

// Page names that are no page's: neither the report nor another file of the
// folder is replaced.
TEST_F(PlayCommand, RefusesPageNamesThatAreNoPageFiles)
{
    const QString inFolder = dir.filePath(QStringLiteral("in"));
    ASSERT_TRUE(QDir().mkpath(inFolder));
    // The report both is self.emf and names self.emf as its page; the Windows folder is dropped,
    // so the page would land on the report itself.
    const QString selfNamed = inFolder + QStringLiteral("/self.emf");
    writeReport("OpenMeta_C:\\sheets\\self.emf_ 0_ 0_ 2000_ 2000\r\nCloseMeta\r\n", selfNamed);
    writeReport("OpenMeta_notes.txt_ 0_ 0_ 2000_ 2000\r\nCloseMeta\r\n");
    // notes.txt already holds "keep" in the folder where the second report's page named notes.txt
    // would go.
    writeReport("keep", inFolder + QStringLiteral("/notes.txt"));
    const QByteArray selfBefore = [&] {
        QFile f(selfNamed);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    Outcome played = play({selfNamed, QStringLiteral("--out"), inFolder});
    // Status 1, because the only page was refused and no page was made.
    EXPECT_EQ(played.status, 1);
    EXPECT_TRUE(played.errors.contains(QStringLiteral("line 1 skipped: the page 'self.emf' is the report itself")))
        << played.errors.toStdString();
    EXPECT_TRUE(played.errors.contains(QStringLiteral("1 page was not made"))) << played.errors.toStdString();
    QFile self(selfNamed);
    ASSERT_TRUE(self.open(QIODevice::ReadOnly));
    // The report's bytes are unchanged after play refused to write over it.
    EXPECT_EQ(self.readAll(), selfBefore);

    played = play({report, QStringLiteral("--out"), inFolder});
    EXPECT_EQ(played.status, 1);
    EXPECT_TRUE(played.errors.contains(QStringLiteral("the page 'notes.txt' is not named as an .emf file")))
        << played.errors.toStdString();
    QFile notes(inFolder + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    // The existing notes.txt still holds "keep".
    EXPECT_EQ(notes.readAll(), QByteArray("keep"));
}

// Each case: the report's bytes (none: no report file at all), the exit
// status, and what standard error says.
struct Report {
    const char* name;
    // std::nullopt means no report file is written at all, which is the Missing case.
    std::optional<QByteArray> bytes;
    int status;
    const char* error;
};

// Each case runs in a fresh PlayCommand fixture with its own temporary folder.
class PlayReports : public PlayCommand, public ::testing::WithParamInterface<Report> {};

TEST_P(PlayReports, FailWithTheReasonWhenNoPageCouldBeMade)
{
    // A page of this name cannot be created.
    ASSERT_TRUE(QDir().mkpath(out + QStringLiteral("/blocked.emf")));
    if (GetParam().bytes)
        writeReport(*GetParam().bytes);
    const Outcome played = play({report, QStringLiteral("--out"), out});
    EXPECT_EQ(played.status, GetParam().status);
    EXPECT_TRUE(played.errors.contains(QString::fromUtf8(GetParam().error))) << played.errors.toStdString();
    // A failed run prints no closing "Report File" message on standard output.
    if (GetParam().status != 0) {
        EXPECT_EQ(played.out, QString()) << played.out.toStdString();
    }
}

// The test names come from the name field. PageLeftOpen has an OpenMeta without a CloseMeta and
// still ends with status 0; its empty error text is contained in any output.
INSTANTIATE_TEST_SUITE_P(
    Play, PlayReports,
    ::testing::Values(Report{"Missing", std::nullopt, 1, "cannot read '"},
                      Report{"NoReport", QByteArray("my-host\n"), 1, "could be played: it is no report file"},
                      Report{"Empty", QByteArray(), 1, "could be played: it is no report file"},
                      Report{"OpensNoPage", QByteArray("LineWidth_ 3\r\n"), 1, "opens no page"},
                      Report{"PageFileCannotBeWritten",
                             QByteArray("OpenMeta_blocked.emf_ 0_ 0_ 2000_ 2000\r\nCloseMeta\r\n"), 1,
                             "1 page could not be made: blocked.emf (cannot be created)"},
                      Report{"PageLeftOpen", QByteArray("OpenMeta_t0.emf_ 0_ 0_ 2000_ 2000\r\n"), 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayCommand, MissingReportLeavesNoFolderBehind)
{
    // Only missing.epr's name and the reason are checked.
    const Outcome played = play({dir.filePath(QStringLiteral("missing.epr")), QStringLiteral("--out"), out});
    EXPECT_EQ(played.status, 1);
    EXPECT_TRUE(played.errors.contains(QStringLiteral("missing.epr': no such file"))) << played.errors.toStdString();
    // A report that cannot be read does not create the --out folder.
    EXPECT_FALSE(QFileInfo::exists(out));
}

struct PlayCase {
    const char* name;
    QStringList args; // REPORT and DIR stand for the report and the folder
    int status;
    const char* out;
    const char* error;
    // Whether t0.emf is in the out folder after the run.
    bool played;
};

class PlayArguments : public PlayCommand, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(PlayArguments, AreReadAsTheOtherCommandsReadThem)
{
    // The report opens one page, t0.emf, so pages() shows whether the report was actually played.
    writeReport("OpenMeta_t0.emf_ 0_ 0_ 2000_ 2000\r\nCloseMeta\r\n");
    QStringList args = GetParam().args;
    // replaceInStrings() replaces the placeholder inside every argument, so "--out=DIR" and
    // "-oDIR" also get the folder's path.
    args.replaceInStrings(QStringLiteral("REPORT"), report);
    args.replaceInStrings(QStringLiteral("DIR"), out);
    const Outcome played = play(args);
    EXPECT_EQ(played.status, GetParam().status) << played.errors.toStdString();
    EXPECT_TRUE(played.out.contains(QString::fromUtf8(GetParam().out))) << played.out.toStdString();
    EXPECT_TRUE(played.errors.contains(QString::fromUtf8(GetParam().error))) << played.errors.toStdString();
    EXPECT_EQ(pages().contains(QStringLiteral("t0.emf")), GetParam().played);
}

// Usage errors end with status 2; help and version end with 0 and draw no page. An empty expected
// text matches any output.
INSTANTIATE_TEST_SUITE_P(
    Play, PlayArguments,
    ::testing::Values(
        PlayCase{"OutBeforeReport", {"--out", "DIR", "REPORT"}, 0, "Report File", "", true},
        PlayCase{"OutWithEquals", {"REPORT", "--out=DIR"}, 0, "Report File", "", true},
        PlayCase{"ShortOut", {"REPORT", "-o", "DIR"}, 0, "Report File", "", true},
        PlayCase{"ShortOutAttached", {"-oDIR", "REPORT"}, 0, "Report File", "", true},
        PlayCase{"DashesEndTheOptions", {"-o", "DIR", "--", "REPORT"}, 0, "Report File", "", true},
        PlayCase{"ShortHelp", {"-h"}, 0, "Usage: marvisten-cli play", "", false},
        PlayCase{"HelpListsEveryStatus", {"REPORT", "--help"}, 0, "  2  a wrong option", "", false},
        PlayCase{"Version", {"-V"}, 0, "marvisten-cli 1.", "", false},
        PlayCase{"NoReport", {"--out", "DIR"}, 2, "", "no report file given", false},
        PlayCase{"NoFolder", {"REPORT"}, 2, "", "--out DIR", false},
        PlayCase{"FolderMissingItsValue", {"REPORT", "--out"}, 2, "", "option '--out' needs a value", false},
        PlayCase{"EmptyFolder", {"REPORT", "--out="}, 2, "", "invalid value '' for option '--out'", false},
        PlayCase{"UnknownOption", {"REPORT", "--pages", "DIR"}, 2, "", "unknown option '--pages'", false},
        PlayCase{"TwoReports", {"REPORT", "REPORT", "-o", "DIR"}, 2, "", "one report at a time", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MarvistenCli, VersionAndHelpAtTheTopAndInEveryCommand)
{
    for (const QString& command :
         {QString(), QStringLiteral("convert"), QStringLiteral("sheet"), QStringLiteral("play")}) {
        QStringList args;
        if (!command.isEmpty())
            args << command;
        const Outcome version = run(args + QStringList{QStringLiteral("--version")});
        EXPECT_EQ(version.status, 0) << command.toStdString();
        // Only the leading "marvisten-cli 1." is checked, so later parts of the version may
        // change.
        EXPECT_TRUE(version.out.startsWith(QStringLiteral("marvisten-cli 1."))) << command.toStdString();
        const Outcome help = run(args + QStringList{QStringLiteral("-h")});
        EXPECT_EQ(help.status, 0) << command.toStdString();
        EXPECT_TRUE(help.out.contains(QStringLiteral("Usage: marvisten-cli"))) << command.toStdString();
        EXPECT_TRUE(help.out.contains(QStringLiteral("-V, --version"))) << command.toStdString();
    }
}

} // namespace
