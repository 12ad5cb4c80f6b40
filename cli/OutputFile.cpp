/*
 * Writes output to standard output, directly to a non-regular file, or to a hidden temporary file
 * beside the target that commit renames over it. The constructor chooses among these and leaves
 * target_ empty in the direct cases. While a temporary file exists, its name sits in a fixed
 * global buffer, so interrupt, terminate and hangup handlers can unlink it before the process
 * dies. The destructor unlinks an uncommitted temporary file; commit closes, renames and releases
 * the guard, in that order.
 */
#include "cli/OutputFile.hpp"

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace cli {
namespace {

// The temporary file of the run, removed by the signals that end a run early
// (an interrupt at the terminal, a kill). A signal handler may only touch a
// plain buffer, so the name is copied here.
std::array<char, PATH_MAX> temporaryName{};

// Restoring the default action and raising the signal again ends the process by that signal, so
// the shell sees the same cause.
extern "C" void removeTemporaryAndDie(int signal)
{
    if (temporaryName[0] != '\0')
        unlink(temporaryName.data());
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void guardTemporary(const std::string& name)
{
    // A name that does not fit with its terminator is left unguarded rather than cut short.
    if (name.size() >= temporaryName.size())
        return;
    std::memcpy(temporaryName.data(), name.c_str(), name.size() + 1);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, removeTemporaryAndDie);
}

void releaseTemporary()
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, SIG_DFL);
    temporaryName[0] = '\0';
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The umask can only be read by setting it, so it is set to 0 and then restored. With umask 022,
// 0666 gives 0644.
mode_t newFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

OutputFile::OutputFile(const std::string& path)
    : path_(path)
{
    if (path.empty() || path == "-")
        return;
    struct stat existing {};
    mode_t mode = newFileMode();
    target_ = path;
    // An existing non-regular file, such as a device or a pipe, cannot be replaced by rename, so
    // it is truncated and written in place.
    if (stat(path.c_str(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode)) {
            target_.clear();
            fd_ = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (fd_ < 0)
                fail("cannot write");
            return;
        }
        // An existing regular file passes all its permission bits, including setuid and sticky, on
        // to the replacement.
        mode = existing.st_mode & 07777;
        // Through a symbolic link, the file it names is the one replaced.
        if (char* real = realpath(path.c_str(), nullptr)) {
            target_ = real;
            std::free(real);
        }
    }
    // For "out/a.txt" the template is "out/.a.txt.XXXXXX", which mkostemp fills in. Keeping it in
    // the same folder keeps rename within one file system.
    std::string name = folderOf(target_) + "/." + baseNameOf(target_) + ".XXXXXX";
    fd_ = mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0)
        fail("cannot write");
    temporary_ = name;
    // The file is guarded at once, so a signal arriving after this point still removes it.
    guardTemporary(temporary_);
    if (fchmod(fd_, mode) != 0)
        fail("cannot write");
}

OutputFile::~OutputFile()
{
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        releaseTemporary();
    }
    if (fd_ > 2)
        close(fd_);
}

void OutputFile::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot write");
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void OutputFile::commit()
{
    if (target_.empty())
        return;
    // fd_ is cleared first so the destructor does not close the descriptor again if close or
    // rename throws.
    const int fd = std::exchange(fd_, -1);
    if (close(fd) != 0)
        fail("cannot write");
    if (rename(temporary_.c_str(), target_.c_str()) != 0)
        fail("cannot write");
    // Once renamed, the temporary name is the target's, so it is cleared to keep the destructor
    // from unlinking it.
    temporary_.clear();
    releaseTemporary();
}

void OutputFile::fail(const char* what) const
{
    const std::string where = path_.empty() || path_ == "-" ? "standard output" : "'" + path_ + "'";
    throw FileError(std::string(what) + " " + where + ": " + std::strerror(errno));
}

} // namespace cli
