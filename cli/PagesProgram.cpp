/*
 * Finds the page program from this executable's own location and replaces this process with it
 * through execv, passing argv on. The copy beside the executable is taken when it can be executed;
 * otherwise the installed path is tried without a check. Any failure is reported on standard error
 * and returns kFailure.
 */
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
    // Found from our own executable's place, never through PATH, the working
    // folder or a name the caller gives.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        std::cerr << "marvisten-cli: cannot find its own folder: " << error.message() << "\n";
        return kFailure;
    }
    const std::filesystem::path folder = self.parent_path();
    const std::filesystem::path beside = folder / kPagesProgram;
    const std::filesystem::path installed = (folder / MARVISTEN_PAGES_FOLDER / kPagesProgram).lexically_normal();
    const std::filesystem::path& program = ::access(beside.c_str(), X_OK) == 0 ? beside : installed;
    ::execv(program.c_str(), argv);
    // Reached only when execv fails; errno holds its error, even though only one of the two named
    // paths was tried.
    std::cerr << "marvisten-cli: cannot start " << kPagesProgram << " (looked for " << beside.string() << " and "
              << installed.string() << "): " << std::strerror(errno) << "\n";
    return kFailure;
}

} // namespace cli
