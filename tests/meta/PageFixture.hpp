#pragma once

#include "tests/meta/FakeDevice.hpp"

#include "client/meta/EnhMeta.hpp"
#include "platform/FixedPrinter.hpp"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <span>

namespace meta::test {

// The lines of a report file, without their CR LF; "<missing>" when there is
// no file.
inline QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<missing>")};
    QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The folder of the committed test files.
inline const QString kTestData = QStringLiteral(MARVISTEN_TEST_DATA);

// The bytes of a page file as the metafile readers take them.
inline std::span<const std::uint8_t> bytesOf(const QByteArray& data)
{
    return {reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size())};
}

class RecordingMessages final : public MessageSink {
public:
    QStringList shown;
    void showMessage(const QString& text, const QString&) override { shown << text; }
};

// A page object on the fixed 600-dpi printer whose pages are FakeDevices.
class PageTest : public ::testing::Test {
protected:
    platform::FixedPrinter printer;
    RecordingMessages messages;
    FakePages pageStore;
    FakePages* pages = &pageStore;
    EnhMeta meta{printer, &messages, std::make_unique<PagesProxy>(pageStore)};

    // Opens a 200 mm x 250 mm page and returns what its device records.
    Recorded& openPage()
    {
        meta.OpenMeta(QStringLiteral("page.emf"), 0, 0, 20000, 25000);
        return pages->last();
    }

    // After a drawing call: nothing it made is alive and the page's own pen
    // and brush are selected again.
    static void expectToolsReleased(const Recorded& page)
    {
        EXPECT_TRUE(page.live.empty());
        EXPECT_EQ(page.selectedPen, BLACK_PEN);
        EXPECT_EQ(page.selectedBrush, WHITE_BRUSH);
    }

    // The colour of the solid or hatched brush created for a handle; -1 when
    // none was.
    static std::int64_t brushColour(const Recorded& page, Handle brush)
    {
        for (const Call& call : page.calls) {
            if (call.name == "createSolidBrush" && call.args.size() == 2 && Handle(call.args[1]) == brush)
                return call.args[0];
            if (call.name == "createHatchBrush" && call.args.size() == 3 && Handle(call.args[2]) == brush)
                return call.args[1];
        }
        return -1;
    }

    // The pen created for a handle: {style, width, colour}.
    static std::vector<std::int64_t> penOf(const Recorded& page, Handle pen)
    {
        for (const Call& call : page.named("createPen")) {
            if (call.args.size() == 4 && Handle(call.args[3]) == pen)
                return {call.args[0], call.args[1], call.args[2]};
        }
        return {};
    }
};

} // namespace meta::test
