/*
 * Reads input through a POSIX file descriptor. The constructor opens a named file or keeps
 * descriptor 0 for standard input, and read loops until the buffer is full or the input ends.
 * Every error becomes a FileError, worded by cannotRead.
 */
#include "cli/InputFile.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

std::string cannotRead(const std::string& path, int error)
{
    // Only ENOENT and EISDIR get their own wording; any other error uses the text from strerror.
    const char* why = error == ENOENT ? "no such file" : error == EISDIR ? "it is a folder" : std::strerror(error);
    return "cannot read '" + path + "': " + why;
}

InputFile::InputFile(const std::optional<std::string>& path)
{
    // fd_ stays 0 (standard input) and path_ stays unset, so messages say "standard input".
    if (!path || *path == "-")
        return;
    path_ = path;
    fd_ = open(path->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        fail(errno);
    // A folder opens for reading; it fails only at the first read.
    struct stat info {};
    if (fstat(fd_, &info) == 0 && S_ISDIR(info.st_mode)) {
        close(fd_);
        fail(EISDIR);
    }
}

InputFile::~InputFile()
{
    // Descriptor 0, standard input, is left open.
    if (fd_ > 0)
        close(fd_);
}

std::size_t InputFile::read(char* buffer, std::size_t size)
{
    std::size_t got = 0;
    // Pipes give what they hold; a read is worth its call only when full.
    while (got < size) {
        const ssize_t n = ::read(fd_, buffer + got, size - got);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        got += static_cast<std::size_t>(n);
    }
    return got;
}

std::string InputFile::readAll()
{
    std::string all;
    // A read shorter than the 64 KiB piece means the input ended, because read returns less only
    // at the end.
    constexpr std::size_t kPiece = 1 << 16;
    for (;;) {
        const std::size_t had = all.size();
        all.resize(had + kPiece);
        const std::size_t got = read(all.data() + had, kPiece);
        all.resize(had + got);
        if (got < kPiece)
            return all;
    }
}

void InputFile::fail(int error) const
{
    if (path_)
        throw FileError(cannotRead(*path_, error));
    throw FileError(std::string("cannot read standard input: ") + std::strerror(error));
}

} // namespace cli
