#pragma once
// Where marvisten-cli writes: standard output, or a file that is replaced only
// once all of it is written, so that a failed run never leaves half a file
// over an existing one.

#include <stdexcept>
#include <string>
#include <string_view>

namespace cli {

/// A file that cannot be read or written; what() is the message for the user.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class OutputFile {
public:
    /// Standard output for an empty path or "-". For a regular file, or a path
    /// where none exists yet, a temporary file beside it (in the folder of the
    /// file a symbolic link names), given the file's permissions, or those of
    /// a new file. Other files (a device, a pipe) are written directly.
    /// Throws FileError.
    explicit OutputFile(const std::string& path);
    /// Removes the temporary file unless commit() has run.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    /// Throws FileError.
    void write(std::string_view bytes);
    /// Puts the written file in place of the file named; throws FileError.
    void commit();

private:
    [[noreturn]] void fail(const char* what) const;

    std::string path_;      // as the user gave it, for messages
    std::string target_;    // the file to replace, empty when written directly
    std::string temporary_; // the temporary file, until committed
    int fd_ = 1;
};

} // namespace cli
