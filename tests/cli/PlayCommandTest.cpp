// marvisten-cli play: a report played into a folder, its closing message on
// standard error, and the exit status.

#include "client/meta/device/EmfReader.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    int status = -1;
    QString errors;
};

Outcome play(const QStringList& args)
{
    QProcess cli;
    cli.start(QStringLiteral(MARVISTEN_CLI), QStringList{QStringLiteral("play")} + args);
    if (!cli.waitForFinished(60000))
        return {};
    return {cli.exitCode(), QString::fromUtf8(cli.readAllStandardError())};
}

class PlayCommand : public ::testing::Test {
protected:
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/marvisten-XXXXXX")};
    QString report = dir.filePath(QStringLiteral("r.epr"));

    void writeReport(const QByteArray& lines)
    {
        QFile file(report);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines);
    }
};

TEST_F(PlayCommand, DrawsThePagesIntoTheFolderAndShowsTheClosingMessage)
{
    writeReport(
        "OpenMeta_/var/tmp/elsewhere/t0.emf_ 0_ 0_ 20000_ 25000\r\n"
        "LFBox_ 100_ 100_ 1000_ 800_ 2_ 255_ 0_ 65280\r\n"
        "no such call\r\n"
        "CloseMeta\r\n");
    const QString out = dir.filePath(QStringLiteral("pages"));
    const Outcome run = play({report, QStringLiteral("--out"), out});
    EXPECT_EQ(run.status, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("Report File ") + report + QStringLiteral("Created")))
        << run.errors.toStdString();
    QFile page(out + QStringLiteral("/t0.emf"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray bytes = page.readAll();
    meta::EmfFile file;
    std::string error;
    ASSERT_TRUE(meta::parseEmf({reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())},
                               file, error))
        << error;
    EXPECT_EQ(file.header.frame, (meta::Rect{0, 0, 20000, 25000}));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/var/tmp/elsewhere/t0.emf")));
}

TEST_F(PlayCommand, FailsOnlyWhenTheReportCannotBeRead)
{
    const QString out = dir.filePath(QStringLiteral("pages"));
    Outcome run = play({dir.filePath(QStringLiteral("missing.epr")), QStringLiteral("--out"), out});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("cannot read the report"))) << run.errors.toStdString();

    writeReport("nothing here plays\r\n");
    run = play({report, QStringLiteral("--out"), out});
    EXPECT_EQ(run.status, 0) << run.errors.toStdString();
}

TEST_F(PlayCommand, WrongOptionsAreUsageErrors)
{
    EXPECT_EQ(play({report}).status, 2);
    EXPECT_EQ(play({QStringLiteral("--out"), dir.path()}).status, 2);
    EXPECT_EQ(play({report, QStringLiteral("--out")}).status, 2);
    EXPECT_EQ(play({report, QStringLiteral("--pages"), dir.path()}).status, 2);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
