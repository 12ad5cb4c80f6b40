#pragma once
// The input file of a command: standard input, or a file named on the command
// line. Every command words what keeps it from reading its input the same
// way. Without Qt, so that convert starts without it.

#include "cli/OutputFile.hpp"

#include <optional>
#include <string>

namespace cli {

/// The message for an input that cannot be read, with `error` the errno that
/// said so: "cannot read 'a.txt': no such file" (ENOENT), "cannot read
/// 'notes': it is a folder" (EISDIR), else the system's own reason.
std::string cannotRead(const std::string& path, int error);

class InputFile {
public:
    /// Standard input for none or "-", else the file opened for reading.
    /// Throws FileError (cannotRead) when it is missing, a folder or cannot be
    /// opened.
    explicit InputFile(const std::optional<std::string>& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    /// Fills buffer as far as the input goes; fewer bytes only at its end.
    /// Throws FileError.
    std::size_t read(char* buffer, std::size_t size);
    /// The rest of the input. Throws FileError.
    std::string readAll();

private:
    [[noreturn]] void fail(int error) const;

    std::optional<std::string> path_; // none for standard input
    int fd_ = 0;
};

} // namespace cli
