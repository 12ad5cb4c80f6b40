#pragma once
// `marvisten-cli convert`: the main window's conversion for files and pipes.

#include <string>
#include <vector>

namespace cli {

/// Runs the convert command on its arguments (those after "convert") and
/// returns the process's exit code; output on standard output, errors on
/// standard error.
int runConvert(const std::vector<std::string>& args);

} // namespace cli
