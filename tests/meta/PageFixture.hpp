#pragma once

#include "FakeDevice.hpp"

#include "client/meta/EnhMeta.hpp"
#include "platform/FixedPrinter.hpp"

#include <QStringList>

#include <gtest/gtest.h>

namespace meta::test {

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
    EnhMeta meta{ printer, &messages, std::make_unique<PagesProxy>(pageStore) };

    // Opens a 200 mm x 250 mm page and returns what its device records.
    Recorded& openPage()
    {
        meta.OpenMeta(QStringLiteral("page.emf"), 0, 0, 20000, 25000);
        return pages->last();
    }

    // The pen created for a handle: {style, width, colour}.
    static std::vector<std::int64_t> penOf(const Recorded& page, Handle pen)
    {
        for (const Call& call : page.named("createPen")) {
            if (call.args.size() == 4 && Handle(call.args[3]) == pen)
                return { call.args[0], call.args[1], call.args[2] };
        }
        return {};
    }
};

} // namespace meta::test
