// marvisten-cli-pages: the page commands of marvisten-cli (sheet, play), which
// marvisten-cli hands on to this program so that convert starts without Qt.

#include "cli/ExitStatus.hpp"
#include "cli/PlayCommand.hpp"
#include "cli/SheetCommand.hpp"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    const std::string command = argc > 1 ? argv[1] : "";
    const std::vector<std::string> args(argv + std::min(argc, 2), argv + argc);
    if (command == "sheet")
        return cli::runSheet(args);
    if (command == "play")
        return cli::runPlay(args);
    std::cerr << "marvisten-cli-pages: run it as 'marvisten-cli sheet' or 'marvisten-cli play'\n";
    return cli::kUsageError;
}
