#pragma once

// A page object on the fixed 600-dpi printer that writes real page files
// through the recorder into a temporary folder, and the renderer that draws
// them back with the player.

#include "tests/meta/PageFixture.hpp"
#include "tests/meta/device/DrawingFixture.hpp"

#include "client/meta/device/EmfPlayer.hpp"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

namespace meta::test {

class RecordedPages : public ::testing::Test {
protected:
    // No underscore in the folder's name: paths are fields of report lines.
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/marvisten-XXXXXX")};
    platform::FixedPrinter printer;
    RecordingMessages messages;
    EnhMeta meta{printer, &messages};

    QString file(const QString& name) const { return dir.filePath(name); }

    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The page file drawn onto a white image of the given size.
    static QImage render(const QString& path, QSize size)
    {
        const QByteArray bytes = read(path);
        PlayResult result;
        const QImage image =
            played(renderEmf, {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())},
                   size, result);
        EXPECT_TRUE(result.ok) << path.toStdString() << ": " << result.error;
        return image;
    }
};

} // namespace meta::test
