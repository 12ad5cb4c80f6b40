// marvisten-cli: the Marvisten conversion for batch work and machines without a display.

#include "cli/CommandLine.hpp"
#include "cli/ConvertCommand.hpp"
#include "cli/ExitStatus.hpp"
#include "cli/PagesProgram.hpp"

#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "Usage: marvisten-cli COMMAND [OPTION]... [FILE]\n"
    "Commands:\n"
    "  convert   convert Chinese text to pinyin (see 'marvisten-cli convert --help')\n"
    "  sheet     practice sheets as page files and a PDF (see 'marvisten-cli sheet --help')\n"
    "  play      draw the pages of a report file again (see 'marvisten-cli play --help')\n"
    "Options:\n"
    "  -h, --help      show this help and exit\n"
    "  -V, --version   show the version and exit\n"
    "Exit status: 0 on success, 1 when the program for sheet and play\n"
    "(marvisten-cli-pages) cannot be started, 2 for a missing or unknown\n"
    "command; each command lists its own in its help.\n";

} // namespace

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    if (argc < 2) {
        std::cerr << kUsage;
        return cli::kUsageError;
    }
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "convert")
        return cli::runConvert(args);
    if (command == "sheet" || command == "play")
        return cli::runPagesProgram(argv);
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kUsage;
        return 0;
    }
    if (command == "--version" || command == "-V") {
        std::cout << cli::versionText();
        return 0;
    }
    std::cerr << "marvisten-cli: unknown command '" << command << "'\n" << kUsage;
    return cli::kUsageError;
}
