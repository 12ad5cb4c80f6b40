#pragma once
// `marvisten-cli sheet`: practice sheets of a text as page files and a PDF,
// without a display.

#include <string>
#include <vector>

namespace cli {

/// Runs the sheet command on its arguments (those after "sheet") and returns
/// the process's exit code; what was written goes to standard output, errors
/// to standard error.
int runSheet(const std::vector<std::string>& args);

} // namespace cli
