// Times what a user waits for with a long text: the import of a UTF-8 file
// into the input pane, and the conversion until the output pane shows it, in
// the real window on Qt's offscreen platform. Also reports the longest time
// the window went without processing its messages, and the peak memory.
//
//   QT_QPA_PLATFORM=offscreen build/bin/bench_window 10 [only|above|import]
//
// The text is the 10M benchmark corpus (bench/make-corpus), or where that was
// not made the Debian FAQ of bench/data, repeated or cut to SIZE megabytes. One
// size per run, so that the peak memory is that size's own; bench/window-bench
// runs 1, 10 and 64 MB, and the import alone of 10 and 50 MB ("import": the
// time until the pane holds the whole text, the longest the window went
// without processing its messages meanwhile, and the peak memory of the import).

#include "client/Dialogs.hpp"
#include "client/MainWindow.hpp"
#include "client/RichText.hpp"
#include "client/convert/LargeHeap.hpp"

#include "platform/Fonts.hpp"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

/// Answers the import's file dialog with one path; shows nothing.
class FileAnswer final : public client::DialogHost {
public:
    explicit FileAnswer(QString path)
        : path_(std::move(path))
    {
    }
    QString fileDialog(QWidget*, const client::FileDialogRequest&) override { return path_; }
    std::optional<client::ColorRef> colorDialog(QWidget*, const client::ColorDialogRequest&) override { return {}; }
    std::optional<client::FontDialogResult> fontDialog(QWidget*, const client::FontDialogRequest&) override
    {
        return {};
    }
    void messageBox(QWidget*, client::MessageIcon, const QString&, const QString& text) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    bool askYesNo(QWidget*, const QString&, const QString&) override { return false; }

private:
    QString path_;
};

/// The longest gap between two turns of the event loop while it runs.
class StallMeter : public QObject {
public:
    StallMeter()
    {
        connect(&ticks_, &QTimer::timeout, this, [this] { longest_ = std::max(longest_, sinceTick_.restart()); });
        ticks_.start(1);
        sinceTick_.start();
    }
    void restart()
    {
        longest_ = 0;
        sinceTick_.restart();
    }
    qint64 longestMs() const { return std::max(longest_, sinceTick_.elapsed()); }

private:
    QTimer ticks_;
    QElapsedTimer sinceTick_;
    qint64 longest_ = 0;
};

/// A field of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double statusMegabytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field)) + 1).trimmed().split(' ').front().toDouble() / 1024;
    }
    return 0;
}

/// Starts the peak memory afresh from the memory in use now.
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

/// Processor time used so far, user and system, in seconds.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    convert::prepareLargeHeap(); // as CLIENT.EXE does
    QApplication app(argc, argv);
    const double megabytes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 10;
    const bool above = argc > 2 && QByteArray(argv[2]) == "above";
    const bool importOnly = argc > 2 && QByteArray(argv[2]) == "import";
    platform::installFontAliases();

    // The benchmark corpus when bench/make-corpus has written it, else the FAQ.
    QFile source(QStringLiteral(MARVISTEN_SOURCE_DIR "/bench/corpus/prose-10M.txt"));
    if (!source.exists())
        source.setFileName(QStringLiteral(MARVISTEN_SOURCE_DIR "/bench/data/debian-faq-zh-cn.txt"));
    if (!source.open(QIODevice::ReadOnly) || megabytes <= 0) {
        std::fprintf(stderr, "usage: bench_window SIZE-MB [only|above|import]\n");
        return 2;
    }
    QByteArray sample = source.readAll();
    QByteArray text;
    const qsizetype size = qsizetype(megabytes * 1024 * 1024);
    text.reserve(size);
    while (text.size() < size) {
        // Whole lines only, so that no character is cut.
        const qsizetype room = size - text.size();
        const qsizetype end = room >= sample.size() ? sample.size() : sample.lastIndexOf('\n', room - 1) + 1;
        if (end <= 0)
            break;
        text.append(sample.constData(), end);
    }
    sample = QByteArray();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("text.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return 1;
    file.close();
    const qsizetype bytes = text.size();
    text = QByteArray();

    FileAnswer dialogs(path);
    client::Form1 window(dialogs, folder.path());
    window.show();
    if (above) {
        auto* layout = window.findChild<QComboBox*>(QStringLiteral("Combo2"));
        layout->setCurrentIndex(layout->findData(QVariant::fromValue(convert::Layout::PinyinAbove)));
    }
    QApplication::processEvents();
    resetPeakMemory();
    const double baseline = statusMegabytes("VmRSS:");
    const double cpuBefore = cpuSeconds();

    StallMeter stalls;
    QElapsedTimer clock;
    clock.start();
    window.findChild<QAction*>(QStringLiteral("ImpTxt"))->trigger();
    const double importSeconds = clock.nsecsElapsed() / 1e9;
    const qint64 importStall = stalls.longestMs();
    if (importOnly) {
        std::printf(
            "%5.1f MB import %6.3f s (processor %6.3f s)  longest stall %4lld ms  %5.1f M chars  "
            "peak %5.0f MB over the window's %3.0f MB\n",
            bytes / 1048576.0, importSeconds, cpuSeconds() - cpuBefore, static_cast<long long>(importStall),
            window.inputPane()->document()->characterCount() / 1e6, statusMegabytes("VmHWM:") - baseline, baseline);
        return 0;
    }

    stalls.restart();
    clock.restart();
    window.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    const double convertSeconds = clock.nsecsElapsed() / 1e9;
    const qint64 convertStall = stalls.longestMs();

    const double cpu = cpuSeconds() - cpuBefore;

    // The font command on the full panes (cancelled: the input pane still
    // takes over the output pane's font and text colour).
    clock.restart();
    window.findChild<QAction*>(QStringLiteral("FontSize"))->trigger();
    const double fontSeconds = clock.nsecsElapsed() / 1e9;
    const qsizetype outputChars = window.outputPane()->document()->characterCount();
    std::printf(
        "%5.1f MB %-12s import %6.3f s  convert+show %6.3f s  total %6.3f s (processor %6.3f s)  "
        "longest stall %4lld / %4lld ms  output %5.1f M chars, %7d lines  peak %5.0f MB over the window's %3.0f MB  "
        "font command %5.3f s\n",
        bytes / 1048576.0, above ? "pinyin-above" : "pinyin-only", importSeconds, convertSeconds,
        importSeconds + convertSeconds, cpu, static_cast<long long>(importStall), static_cast<long long>(convertStall),
        outputChars / 1e6, window.outputPane()->blockCount(), statusMegabytes("VmHWM:") - baseline, baseline,
        fontSeconds);
    return 0;
}
