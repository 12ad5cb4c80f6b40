/*
 * Prints a usage error and a hint to try --help, both on standard error, and returns status 2.
 */
#include "cli/ExitStatus.hpp"

#include <iostream>

namespace cli {

int usageError(std::string_view command, const std::string& message)
{
    std::cerr << "marvisten-cli " << command << ": " << message << "\n"
              << "Try 'marvisten-cli " << command << " --help'.\n";
    return kUsageError;
}

} // namespace cli
