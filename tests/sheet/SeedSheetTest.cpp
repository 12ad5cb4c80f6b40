// The sheet of the pane as it stands, with every worksheet option at its
// default, stays the sheet the window has always made: its page files and
// its report file keep the digests recorded before worksheets existed, for
// both panes and both layouts of the output pane. To accept a reviewed
// change, run the test with MARVISTEN_UPDATE_GOLDEN=1.

#include "tests/sheet/SheetFixture.hpp"

#include <QCryptographicHash>
#include <QFile>
#include <QTextStream>

namespace sheet::test {
namespace {

const QString kDigestFile = QStringLiteral(MARVISTEN_TEST_DATA "/sheet/seed-sheets.sha256");

struct SeedCase {
    const char* name;
    SheetContent content;
    double points;
    QString text;
    bool printGrid;
    std::int32_t gridLineColor;
};

std::vector<SeedCase> seedCases()
{
    const QString poem = QStringLiteral("床前明月光，疑是地上霜。");
    const QString pinyin = QStringLiteral("Chuáng\tQián\tMíng\tYuè\tGuāng\t，\tYí\tShì\tDì\tShàng\tShuāng\t。\t");
    const QString above = pinyin + QStringLiteral("\r\n床\t前\t明\t月\t光\t，\t疑\t是\t地\t上\t霜\t。\t");
    return {
        {"input", SheetContent::InputPane, 10.5, repeatedLines(poem, 16), true, kDefaultGridLineColor},
        {"input-no-grid", SheetContent::InputPane, 12, repeatedLines(poem, 3), false, kDefaultGridLineColor},
        {"pinyin", SheetContent::PinyinOnly, 10.5, repeatedLines(pinyin, 17), true, 0x0000FF},
        {"above", SheetContent::PinyinAboveCharacters, 16, repeatedLines(above, 9), true, kDefaultGridLineColor},
    };
}

class SeedSheet : public SheetTest {
protected:
    // "name file digest" for every file of the sheet, the report's folder
    // written as DIR so that the digest does not depend on where it lies.
    QStringList digests(const SeedCase& c)
    {
        SheetSource source;
        source.content = c.content;
        source.fontPoints = c.points;
        source.text = c.text;
        source.printGrid = c.printGrid;
        source.gridLineColor = c.gridLineColor;
        const int pages = write(source);
        QStringList lines;
        const auto add = [&](const QString& file, QByteArray bytes) {
            const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
            lines << QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(c.name), file, QString::fromLatin1(digest));
        };
        for (int i = 0; i < pages; ++i) {
            QFile page(pageFile(i));
            EXPECT_TRUE(page.open(QIODevice::ReadOnly));
            add(pageFileName(i), page.readAll());
        }
        QFile report(reportFilePath(folder.path()));
        EXPECT_TRUE(report.open(QIODevice::ReadOnly));
        add(QString::fromUtf16(kReportFileName), report.readAll().replace(folder.path().toUtf8(), "DIR"));
        return lines;
    }
};

TEST_F(SeedSheet, PagesAndReportKeepTheirBytes)
{
    QStringList lines;
    for (const SeedCase& c : seedCases())
        lines << digests(c);

    QFile file(kDigestFile);
    if (qEnvironmentVariableIsSet("MARVISTEN_UPDATE_GOLDEN")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((lines.join(u'\n') + u'\n').toUtf8());
        GTEST_SKIP() << "digests written to " << kDigestFile.toStdString();
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << kDigestFile.toStdString();
    const QStringList recorded = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines, recorded);
}

} // namespace
} // namespace sheet::test
