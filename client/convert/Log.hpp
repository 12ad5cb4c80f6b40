#pragma once
// Failures that the program passes over quietly (a table that does not load)
// still reach a developer: they are written to standard error when the
// environment variable MARVISTEN_LOG is set, and dropped otherwise.

#include <string_view>

namespace convert {

void logWarning(std::string_view message);

} // namespace convert
