#pragma once
// A practice sheet written for real: the page object on the fixed 600-dpi
// printer, EMF page files and the report file in a temporary folder.

#include "client/meta/EnhMeta.hpp"
#include "client/meta/MessageSink.hpp"
#include "client/sheet/PageFiles.hpp"
#include "client/sheet/SheetLayout.hpp"
#include "platform/FixedPrinter.hpp"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace sheet::test {

class RecordingMessages final : public meta::MessageSink {
public:
    struct Message {
        QString text;
        QString title;
    };
    QList<Message> shown;
    void showMessage(const QString& text, const QString& title) override { shown.append({text, title}); }
};

class SheetTest : public ::testing::Test {
protected:
    // No underscore in the path: it would split the report's OpenMeta line.
    QTemporaryDir folder{QDir::tempPath() + QStringLiteral("/sheet-XXXXXX")};
    platform::FixedPrinter printer;
    RecordingMessages messages;

    // Writes the sheet of source into folder and returns its page count.
    std::int32_t write(const SheetSource& source)
    {
        meta::EnhMeta page(printer, &messages);
        return writeSheet(page, source, folder.path());
    }

    QString pageFile(int index) const { return pageFilePath(folder.path(), index); }

    // The report file's lines, each split into its fields.
    QList<QStringList> reportLines() const
    {
        QFile file(reportFilePath(folder.path()));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringDecoder gbk("GBK");
        QStringList lines = QString(gbk(file.readAll())).split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        QList<QStringList> result;
        for (const QString& line : lines)
            result.append(line.split(QLatin1Char('_')));
        return result;
    }
};

// n lines of the given text, joined by CR LF.
inline QString repeatedLines(const QString& line, int n)
{
    QStringList lines;
    for (int i = 0; i < n; ++i)
        lines << line;
    return lines.join(QStringLiteral("\r\n"));
}

/// The report line of a grid line as the writer puts it: "LLine", " 5", "-5", …
inline QStringList lineCall(int x1, int y1, int x2, int y2)
{
    auto field = [](int v) { return v < 0 ? QString::number(v) : QStringLiteral(" %1").arg(v); };
    return {QStringLiteral("LLine"), field(x1), field(y1), field(x2), field(y2), QStringLiteral(" 0"),
            QStringLiteral(" 0"), QStringLiteral(" 0")};
}

} // namespace sheet::test
