// Fuzz entry for the report player: any bytes played as a report must not
// crash, leak, hang or read outside the input, and no page may be created
// anywhere but in the playback folder, nor under any name but an .emf file's
// (checked for every page; any other page aborts). Pages are recorded in memory. Reports can name the
// pictures p.bmp, p.emf and p.wmf, which lie in the playback folder, the
// working folder of the run.
// Built as a libFuzzer target with clang (MARVISTEN_FUZZ=ON), and linked
// with CorpusDriver.cpp into a program CTest runs over the stored corpus.

#include "client/meta/EnhMeta.hpp"
#include "client/meta/PageFactory.hpp"
#include "client/report/format/ReportReader.hpp"
#include "platform/FixedPrinter.hpp"
#include "tests/fuzz/FuzzApplication.hpp"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

class ConfinedPages final : public meta::PageFactory {
public:
    explicit ConfinedPages(const QString& folder)
        : folder_(folder)
    {
    }

    std::unique_ptr<meta::DeviceContext> createPage(const QString& path, const meta::ReferenceDevice& reference,
                                                    const meta::Rect& frame) override
    {
        const QFileInfo page(path);
        if (page.absolutePath() != folder_ || !page.fileName().endsWith(QStringLiteral(".emf"), Qt::CaseInsensitive) ||
            page.isSymLink()) {
            std::fprintf(stderr, "page outside the playback folder: %s\n", qPrintable(path));
            std::abort();
        }
        return std::make_unique<meta::EmfRecorder>(reference, frame);
    }

    bool closePage(meta::DeviceContext& page) override
    {
        return !static_cast<meta::EmfRecorder&>(page).finish().empty();
    }

private:
    QString folder_;
};

// The playback folder, made once: the working folder, with the pictures.
const QDir& playbackFolder()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/marvisten-report-fuzz-XXXXXX"));
    static const QDir folder = [] {
        const QDir made(dir.path());
        QImage bitmap(4, 3, QImage::Format_RGB32);
        bitmap.fill(Qt::blue);
        bitmap.save(made.filePath(QStringLiteral("p.bmp")));
        const QString data = QStringLiteral(MARVISTEN_TEST_DATA);
        QFile::copy(data + QStringLiteral("/emf/pages/shapes.emf"), made.filePath(QStringLiteral("p.emf")));
        QFile::copy(data + QStringLiteral("/wmf/foreign/libreoffice-shapes.wmf"),
                    made.filePath(QStringLiteral("p.wmf")));
        QDir::setCurrent(made.path());
        return made;
    }();
    return folder;
}

class QuietMessages final : public meta::MessageSink {
public:
    void showMessage(const QString&, const QString&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ensureGuiApplication();
    const QDir& folder = playbackFolder();
    platform::FixedPrinter printer;
    QuietMessages messages;
    meta::EnhMeta meta(printer, &messages, std::make_unique<ConfinedPages>(folder.absolutePath()));
    QBuffer report;
    report.setData(reinterpret_cast<const char*>(data), qsizetype(size));
    report.open(QIODevice::ReadOnly);
    meta::playReportLines(meta, report, folder);
    if (meta.pageOpen())
        meta.CloseMeta();
    return 0;
}
