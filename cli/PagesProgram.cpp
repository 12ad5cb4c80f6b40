#include "cli/PagesProgram.hpp"

#include "cli/ExitStatus.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace cli {

int runPagesProgram(char** argv)
{
    // The program beside our own executable, never one found through PATH
    // or named by the caller.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        std::cerr << "marvisten-cli: cannot find its own folder: " << error.message() << "\n";
        return kFailure;
    }
    const std::string program = (self.parent_path() / kPagesProgram).string();
    ::execv(program.c_str(), argv);
    std::cerr << "marvisten-cli: cannot start " << program << ": " << std::strerror(errno) << "\n";
    return kFailure;
}

} // namespace cli
