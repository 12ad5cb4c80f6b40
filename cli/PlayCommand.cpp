/*
 * Implements the play command. After parsing its options, it checks that the report can be opened
 * and that the output folder can be made. It then plays the report through EnhMeta with two hooks:
 * PlayMessages holds back the closing message, and WatchedPages counts each page into a PageTally.
 * The tally and the playback result are read only after EnhMeta is gone, and they decide the exit
 * status in a fixed order: unreadable report, nothing played, failed pages, pages whose lines were
 * skipped, and no page at all. Only a run that passes all of these prints the kept closing message
 * to standard output.
 */
#include "cli/PlayCommand.hpp"

#include "cli/CommandLine.hpp"
#include "cli/ExitStatus.hpp"
#include "cli/InputFile.hpp"
#include "cli/PageCommandApplication.hpp"
#include "cli/PageFolder.hpp"

#include "client/meta/EnhMeta.hpp"
#include "client/meta/calls/ReportReader.hpp"
#include "platform/PagedPrinter.hpp"

#include <QFileInfo>
#include <QHash>

#include <iostream>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace cli {
namespace {

constexpr std::string_view kCommand = "play";

constexpr const char* kHelp =
    "Usage: marvisten-cli play [OPTION]... REPORT --out DIR\n"
    "Plays a report file (one recorded page-object call a line, GBK, as the\n"
    "practice sheet writes test9.epr) and draws its pages again into DIR, which\n"
    "is made when missing. A page is written only into DIR, under the file name\n"
    "that ends the path the report gives for it, and only as an .emf file other\n"
    "than REPORT. Lines that cannot be played are skipped and listed on standard\n"
    "error with their numbers and why. Once the report is played, its closing\n"
    "message \"Report File REPORTCreated\" goes to standard output.\n"
    "\n"
    "  -o, --out DIR   folder for the page files (needed)\n"
    "  -h, --help      show this help and exit\n"
    "  -V, --version   show the version and exit\n"
    "Options may come before or after REPORT.\n"
    "\n"
    "Exit status:\n"
    "  0  the report was played and every page it opens was made\n"
    "  1  the report is missing or cannot be read, no line of it could be\n"
    "     played, it opens no page, or a page could not be made (its line was\n"
    "     skipped, its file could not be written, or it grew past 256 MB)\n"
    "  2  a wrong option, or not one REPORT\n";

void error(const std::string& message)
{
    std::cerr << "marvisten-cli play: " << message << "\n";
}

std::string text(const QString& s)
{
    return s.toStdString();
}

// The page engine's messages on standard error, but for the player's closing
// message, which is kept for the end: it is shown only when the report made
// its pages.
class PlayMessages final : public meta::MessageSink {
public:
    QString closing;

    void showMessage(const QString& message, const QString&) override
    {
        // Any message beginning "Report File " is kept, a later one replacing an earlier one; all
        // other messages go straight to standard error.
        if (message.startsWith(QStringLiteral("Report File ")))
            closing = message;
        else
            error(text(message));
    }
};

// What became of the pages of a playback.
struct PageTally {
    static constexpr qsizetype kListed = 10;

    int made = 0;
    int failed = 0;
    int tooLarge = 0;        // of those that failed
    QStringList firstFailed; // file names and why, of the first kListed pages that failed

    void fail(const QString& path, const QString& why)
    {
        // failed counts every failure, but only the first kListed are named: with 13 failures, 10
        // names are kept and runPlay adds "and 3 more".
        if (++failed <= kListed)
            firstFailed.push_back(QFileInfo(path).fileName() + QStringLiteral(" (") + why + u')');
    }
};

// The EMF pages, counted into a tally that outlives them.
class WatchedPages final : public meta::PageFactory {
public:
    explicit WatchedPages(PageTally& tally)
        : tally_(tally)
    {
    }

    std::unique_ptr<meta::DeviceContext> createPage(const QString& path, const meta::ReferenceDevice& reference,
                                                    const meta::Rect& frame) override
    {
        // A page that could not be created is counted as failed at once and never reaches
        // closePage; a created page is remembered by its address so that closePage can name its
        // file.
        std::unique_ptr<meta::DeviceContext> page = pages_->createPage(path, reference, frame);
        if (page)
            paths_[page.get()] = path;
        else
            tally_.fail(path, QStringLiteral("cannot be created"));
        return page;
    }

    bool closePage(meta::DeviceContext& page) override
    {
        const bool closed = pages_->closePage(page);
        // take also removes the entry, so the map holds only pages that are still open.
        const QString path = paths_.take(&page);
        if (closed)
            ++tally_.made;
        else if (static_cast<meta::EmfRecorder&>(page).tooLarge()) {
            ++tally_.tooLarge;
            tally_.fail(path, QStringLiteral("larger than 256 MB"));
        } else
            tally_.fail(path, QStringLiteral("cannot be written"));
        return closed;
    }

private:
    PageTally& tally_;
    // Made by EmfRecorder, whose pages tell why they failed.
    std::unique_ptr<meta::PageFactory> pages_ = meta::makeEmfPageFactory();
    QHash<const meta::DeviceContext*, QString> paths_;
};

// Why the report cannot be played at all; nothing when it can be opened.
std::optional<std::string> unreadable(const std::string& report)
{
    // Checked before it is opened: opening a pipe would wait for a writer.
    struct stat info {};
    // A path that stat cannot see falls through to InputFile, whose FileError gives the reason;
    // directories pass this test and are also left to InputFile.
    if (stat(report.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
        return "cannot read '" + report + "': not a regular file";
    try {
        InputFile file(report);
    } catch (const FileError& error) {
        return error.what();
    }
    return std::nullopt;
}

void listSkipped(const calls::ReportPlayback& playback)
{
    for (const calls::SkippedLine& line : playback.firstSkipped)
        error("line " + std::to_string(line.number) + " skipped: " + text(line.reason));
    // The playback lists only its first skipped lines; the rest are summed up, so 25 skipped with
    // 20 listed gives "and 5 more lines skipped".
    const int unlisted = playback.skipped - int(playback.firstSkipped.size());
    if (unlisted > 0)
        error("and " + std::to_string(unlisted) + (unlisted == 1 ? " more line" : " more lines") + " skipped");
}

} // namespace

int runPlay(const std::vector<std::string>& args)
{
    std::optional<std::string> out;
    const Option options[] = {
        {'o', "out",
         [&out](const std::string& value) {
             // The value is stored even when it is empty, but returning false refuses an empty
             // folder.
             out = value;
             return !value.empty();
         }},
    };
    std::vector<std::string> reports;
    if (const auto exit = parseArguments(kCommand, kHelp, options, args, reports))
        return *exit;
    if (reports.empty())
        return usageError(kCommand, "no report file given");
    if (reports.size() > 1)
        return usageError(kCommand, "one report at a time: '" + reports[1] + "'");
    if (!out)
        return usageError(kCommand, "the folder for the pages is missing: --out DIR");

    // The Qt application must exist before the printer and the pages below are made.
    const PageCommandApplication application;
    const QString report = QString::fromStdString(reports.front());
    if (const std::optional<std::string> why = unreadable(reports.front())) {
        error(*why);
        return kFailure;
    }
    // A relative DIR is made absolute against the working folder, so messages name the full
    // folder.
    const QString folder = QFileInfo(QString::fromStdString(*out)).absoluteFilePath();
    if (const std::optional<QString> problem = makePageFolder(folder)) {
        error(text(*problem));
        return kFailure;
    }

    PlayMessages messages;
    PageTally pages;
    // The printer sheet makes its pages for, so that its report plays back
    // into the same pages.
    const std::unique_ptr<platform::Printer> printer = platform::PagedPrinter::pdfPrinter(QString());
    calls::ReportPlayback playback;
    {
        // The block ends the EnhMeta, which owns the WatchedPages, before playback and the tally
        // are read, so anything it does as it is destroyed is already counted.
        meta::EnhMeta page(*printer, &messages, std::make_unique<WatchedPages>(pages));
        playback = page.FromReport(report, folder);
    }
    listSkipped(playback);
    if (!playback.read) {
        error("cannot read '" + reports.front() + "'");
        return kFailure;
    }
    // A file that opened but gave no playable line is taken as not being a report at all.
    if (playback.played == 0) {
        error("nothing in '" + reports.front() + "' could be played: it is no report file");
        return kFailure;
    }
    bool failed = false;
    if (pages.failed > 0) {
        const qsizetype unlisted = pages.failed - pages.firstFailed.size();
        error(std::to_string(pages.failed) + (pages.failed == 1 ? " page" : " pages") +
              " could not be made: " + text(pages.firstFailed.join(QStringLiteral(", "))) +
              (unlisted > 0 ? " and " + std::to_string(unlisted) + " more" : std::string()));
        // The folder is probed for a reason only when some failure was not a size overflow: with 3
        // failed and all 3 too large, nothing more is said.
        if (pages.failed > pages.tooLarge)
            error(text(pagesNotWritten(folder)));
        failed = true;
    }
    if (playback.pagesSkipped > 0) {
        error(std::to_string(playback.pagesSkipped) + (playback.pagesSkipped == 1
                                                           ? " page was not made: its line was skipped"
                                                           : " pages were not made: their lines were skipped"));
        failed = true;
    }
    // Reached with failed still false only when no page failed and none was skipped: a report that
    // played but made no page still fails.
    if (!failed && pages.made == 0) {
        error("'" + reports.front() + "' opens no page");
        failed = true;
    }
    if (failed)
        return kFailure;
    // Prints the closing message kept by PlayMessages, or an empty line when none came.
    std::cout << text(messages.closing) << "\n";
    return 0;
}

} // namespace cli
