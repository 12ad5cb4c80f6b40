// marvisten-cli sheet, run as a process: page files, the report file and the
// PDF for both panes, the grid's colour, and the errors a user can make.

#include "tests/meta/PenColours.hpp"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct Finished {
    int exitCode = -1;
    QString out;
    QString err;
};

Finished sheet(const QStringList& args, const QByteArray& input = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(MARVISTEN_CLI), QStringList{QStringLiteral("sheet")} + args);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(120000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

int pdfPages(const QString& pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(30000);
    const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.readAll()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QStringList sheetFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("t*.emf"), QStringLiteral("test9.epr")}, QDir::Files, QDir::Name);
}

TEST(SheetCommand, OutputPaneAboveCharactersWithPdf)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("pages"));
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    // 20 characters at 16 points: 12 a line by default, so lines of 12 and 8,
    // four output lines, two rows on one page.
    const Finished run = sheet({"--layout", "above", "--font-size", "16", "--out", out, "--pdf", pdf},
                               QStringLiteral("床前明月光疑是地上霜举头望明月低头思故乡").toUtf8());
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_EQ(sheetFiles(out), (QStringList{"t0.emf", "test9.epr"}));
    EXPECT_TRUE(run.out.contains(pdf)) << qPrintable(run.out);
    EXPECT_EQ(pdfPages(pdf), 1);

    QFile report(out + QStringLiteral("/test9.epr"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QByteArray lines = report.readAll();
    // Syllables at 16 points and characters at 35, the empty field after each
    // line's last tab too: 13 and 9 of each.
    EXPECT_EQ(lines.count("_ 1_ 16_"), 22);
    EXPECT_EQ(lines.count("_ 0_ 35_"), 22);
}

TEST(SheetCommand, InputPaneLinesBecomeRows)
{
    QTemporaryDir dir;
    QByteArray text;
    for (int i = 0; i < 16; ++i)
        text += "我爱银行\r\n";
    const QString file = dir.filePath(QStringLiteral("input.txt"));
    QFile input(file);
    ASSERT_TRUE(input.open(QIODevice::WriteOnly));
    input.write(text.left(text.size() - 2).replace("\r\n", "\n"));
    input.close();

    const Finished run = sheet({"--pane", "input", "--grid", "off", "--out", dir.path(), file});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_EQ(sheetFiles(dir.path()), (QStringList{"t0.emf", "t1.emf", "test9.epr"}));
    EXPECT_TRUE(run.out.contains(QStringLiteral("2 pages"))) << qPrintable(run.out);
}

TEST(SheetCommand, GridColourReachesThePenRecords)
{
    QTemporaryDir dir;
    // RRGGBB: red 0C, green 22, blue 38.
    const Finished run = sheet({"--grid-color", "0C2238", "--out", dir.path()}, QByteArray("我爱银行"));
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    QFile page(dir.filePath(QStringLiteral("t0.emf")));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const std::vector<std::uint32_t> pens = meta::test::penColours(page.readAll());
    ASSERT_FALSE(pens.empty());
    EXPECT_EQ(std::count(pens.begin(), pens.end(), 0x38220Cu), std::ptrdiff_t(pens.size()));
}

struct Mistake {
    const char* name;
    QStringList args;
    int exitCode;
    const char* message;
    bool pagesMade = false;
};

class SheetMistakes : public ::testing::TestWithParam<Mistake> {};

TEST_P(SheetMistakes, AreNamedAndEndTheCommand)
{
    QTemporaryDir dir;
    const Mistake& m = GetParam();
    QStringList args = m.args;
    args.replaceInStrings(QStringLiteral("DIR"), dir.path());
    const Finished run = sheet(args, QByteArray("字"));
    EXPECT_EQ(run.exitCode, m.exitCode);
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(m.message))) << qPrintable(run.err);
    EXPECT_EQ(sheetFiles(dir.path()).isEmpty(), !m.pagesMade);
}

INSTANTIATE_TEST_SUITE_P(
    Sheet, SheetMistakes,
    ::testing::Values(
        Mistake{"NoOut", {}, 2, "--out DIR"},
        Mistake{"UnknownOption", {"--out", "DIR", "--colour", "red"}, 2, "unknown option '--colour'"},
        Mistake{"BadColour", {"--out", "DIR", "--grid-color", "12345G"}, 2, "'12345G' for option '--grid-color'"},
        Mistake{"FontTooSmall", {"--out", "DIR", "--font-size=0.5"}, 2, "'0.5' for option '--font-size'"},
        Mistake{"BadPane", {"--pane", "middle", "--out", "DIR"}, 2, "'middle' for option '--pane'"},
        Mistake{"MissingValue", {"--out"}, 2, "option '--out' needs a value"},
        Mistake{"UnreadableFile", {"--out", "DIR", "DIR/missing.txt"}, 1, "cannot read"},
        Mistake{"PdfFolderMissing",
                {"--out", "DIR", "--pdf", "DIR/no/such/sheet.pdf"},
                1,
                "cannot write the PDF file",
                true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
