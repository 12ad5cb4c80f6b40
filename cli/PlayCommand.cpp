#include "cli/PlayCommand.hpp"

#include "cli/ExitStatus.hpp"

#include "client/meta/EnhMeta.hpp"
#include "platform/Fonts.hpp"
#include "platform/Printer.hpp"

#include <QDir>
#include <QGuiApplication>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>

namespace cli {
namespace {

constexpr std::string_view kCommand = "play";

constexpr const char* kHelp =
    "Usage: marvisten-cli play REPORT --out DIR\n"
    "Plays a report file (one recorded page-object call a line, GBK, as the\n"
    "practice sheet writes test9.epr) and draws its pages again into DIR, which\n"
    "is made when missing. Pages are written only into DIR, under the file\n"
    "names the report gives; lines that cannot be played are skipped. The\n"
    "closing message goes to standard error.\n"
    "\n"
    "  --out DIR   folder for the page files\n"
    "  --help      show this help and exit\n"
    "\n"
    "Exit status: 0 once the report was played, 1 when it cannot be read,\n"
    "2 for a wrong option.\n";

// The page engine's messages, on standard error instead of a box.
class StandardError final : public meta::MessageSink {
public:
    void showMessage(const QString& text, const QString&) override
    {
        std::cerr << "marvisten-cli play: " << text.toStdString() << "\n";
    }
};

// Fonts need a GUI application; without a display the offscreen platform
// serves.
std::unique_ptr<QGuiApplication> startApplication()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "marvisten-cli";
    static char* argv[] = {name, nullptr};
    auto app = std::make_unique<QGuiApplication>(argc, argv);
    platform::installFontAliases();
    return app;
}

} // namespace

int runPlay(const std::vector<std::string>& args)
{
    std::optional<std::string> report;
    std::optional<std::string> out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help") {
            std::cout << kHelp;
            return 0;
        }
        if (arg == "--out") {
            if (i + 1 == args.size())
                return usageError(kCommand, "--out needs a folder");
            out = args[++i];
        } else if (arg.starts_with("--")) {
            return usageError(kCommand, "unknown option '" + arg + "'");
        } else if (report) {
            return usageError(kCommand, "one report at a time");
        } else {
            report = arg;
        }
    }
    if (!report)
        return usageError(kCommand, "no report file given");
    if (!out)
        return usageError(kCommand, "--out DIR is required");

    const auto app = startApplication();
    const QString folder = QString::fromStdString(*out);
    if (!QDir().mkpath(folder)) {
        std::cerr << "marvisten-cli play: cannot make the folder " << *out << "\n";
        return kFailure;
    }
    StandardError messages;
    const std::unique_ptr<platform::Printer> printer = platform::openDefaultPrinter();
    meta::EnhMeta page(*printer, &messages);
    if (!page.FromReport(QString::fromStdString(*report), folder)) {
        std::cerr << "marvisten-cli play: cannot read the report " << *report << "\n";
        return kFailure;
    }
    return 0;
}

} // namespace cli
