#pragma once
// `marvisten-cli play`: plays a report file back into page files.

#include <string>
#include <vector>

namespace cli {

/// Runs the play command on its arguments (those after "play") and returns
/// the process's exit code; messages on standard error.
int runPlay(const std::vector<std::string>& args);

} // namespace cli
