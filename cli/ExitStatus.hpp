#pragma once
// The exit statuses that every command of marvisten-cli shares, and the one
// way they report a wrong command line.

#include <string>
#include <string_view>

namespace cli {

/// The command could not do its work: its input could not be read or its
/// output not written.
inline constexpr int kFailure = 1;
/// A missing or unknown command, option or value.
inline constexpr int kUsageError = 2;

/// Writes the message and a pointer to the command's help to standard error
/// and returns kUsageError. usageError("play", "no report file given") writes
/// "marvisten-cli play: no report file given" and
/// "Try 'marvisten-cli play --help'.".
int usageError(std::string_view command, const std::string& message);

} // namespace cli
