// marvisten-sign: the publisher's side of the launcher's verified updates.
//
//   marvisten-sign keygen SECRET-KEY-FILE     a new key; prints its public half
//   marvisten-sign public SECRET-KEY-FILE     prints the public half of a key
//   marvisten-sign sign SECRET-KEY-FILE FILE [DATE]
//                                             writes the signed manifest
//                                             FILE.manifest: DATE (as
//                                             2024-05-01T08:00:00Z, by default
//                                             FILE's last-write time), size
//                                             and SHA-256 of FILE
//   marvisten-sign verify PUBLIC-KEY FILE     checks FILE against FILE.manifest
//
// The public key is what the launcher is built with
// (-DMARVISTEN_PUBLISHER_KEY=...). CLIENT.EXE.manifest goes to the server
// folder beside CLIENT.EXE.

#include "launcher/Manifest.hpp"
#include "launcher/Signature.hpp"

#include "platform/FileTime.hpp"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <string_view>
#include <unistd.h>

namespace {

// Exit status 2 marks a wrong command or argument count, and 1 marks a failed step.
int usage()
{
    std::fputs(
        "usage: marvisten-sign keygen SECRET-KEY-FILE\n"
        "       marvisten-sign public SECRET-KEY-FILE\n"
        "       marvisten-sign sign SECRET-KEY-FILE FILE [DATE]\n"
        "       marvisten-sign verify PUBLIC-KEY FILE\n",
        stderr);
    return 2;
}

// Prints "path: what" and returns 1, so callers can return its result directly.
int fail(const char* what, const char* path)
{
    std::fprintf(stderr, "marvisten-sign: %s: %s\n", path, what);
    return 1;
}

// Takes any container with data() and size() and gives lowercase hexadecimal, e.g. bytes 0x0A 0xFF
// become "0aff".
QByteArray hexOf(const auto& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())).toHex();
}

std::optional<QByteArray> readFile(const char* path)
{
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

// Empty when the file cannot be read or its text does not parse as a seed.
std::optional<launcher::SecretSeed> readSecretKey(const char* path)
{
    const std::optional<QByteArray> text = readFile(path);
    return text ? launcher::parseSecretSeed(*text) : std::nullopt;
}

// Derives the public half from the seed and prints it as hexadecimal on one line.
int printPublic(const char* path)
{
    const std::optional<launcher::SecretSeed> seed = readSecretKey(path);
    if (!seed) {
        return fail("not a secret key file", path);
    }
    std::printf("%s\n", hexOf(launcher::publicKeyOf(*seed)).constData());
    return 0;
}

int keygen(const char* path)
{
    // Never over an existing key, and readable by its owner only.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return fail(std::strerror(errno), path);
    }
    // The key is stored as one hexadecimal line.
    launcher::SecretSeed seed = launcher::generateSecretSeed();
    const QByteArray line = hexOf(seed) + '\n';
    const bool written = ::write(fd, line.constData(), std::size_t(line.size())) == line.size();
    // The seed is wiped from memory whether or not the write succeeded.
    sodium_memzero(seed.data(), seed.size());
    // On a short write or a failed close, the new file is removed so no partial key is left
    // behind.
    if (::close(fd) != 0 || !written) {
        ::unlink(path);
        return fail("cannot write the key", path);
    }
    // Reading the file back means the printed public key comes from what is on disk.
    return printPublic(path);
}

int signFile(const char* keyPath, const char* path, const char* date)
{
    const std::optional<launcher::SecretSeed> seed = readSecretKey(keyPath);
    if (!seed) {
        return fail("not a secret key file", keyPath);
    }
    std::optional<launcher::Manifest> manifest = launcher::describeFile(QFile::decodeName(path));
    if (!manifest) {
        return fail("cannot read", path);
    }
    // An explicit date is parsed; without one, the file's last-write time is used.
    const std::optional<platform::FileTime> released =
        date != nullptr ? launcher::parseIsoDate(date)
                        : std::optional(platform::lastWriteTime(QFile::decodeName(path)));
    // A zero time counts as no date.
    if (!released || *released == 0) {
        return fail("not a date of the form 2024-05-01T08:00:00Z", date != nullptr ? date : path);
    }
    // Drops the remainder modulo 10,000,000, e.g. 123,456,789 becomes 120,000,000.
    manifest->date = *released - *released % 10'000'000;
    QFile out(launcher::manifestPathOf(QFile::decodeName(path)));
    const QByteArray text = launcher::writeManifest(*manifest, *seed);
    // Truncating replaces any older manifest, and the write, its byte count and the flush must all
    // succeed.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size() || !out.flush()) {
        return fail("cannot write the manifest", qPrintable(out.fileName()));
    }
    // The manifest is echoed to standard output as well.
    std::printf("%s", text.constData());
    return 0;
}

int verifyFile(const char* publicKey, const char* path)
{
    const std::optional<launcher::PublicKey> key = launcher::parsePublicKey(publicKey);
    if (!key) {
        return fail("not a public key (64 hexadecimal digits)", publicKey);
    }
    // The check reads FILE.manifest next to the file and gives either a verified manifest or a
    // problem text, which is reported.
    const launcher::FileManifest checked = launcher::checkFileManifest(QFile::decodeName(path), *key);
    if (!checked.manifest) {
        return fail(checked.problem, path);
    }
    std::printf("%s: manifest verifies, released %s\n", path, launcher::isoDate(checked.manifest->date).constData());
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // With no command the view is empty, so every test below fails and usage is shown.
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "keygen" && argc == 3) {
        return keygen(argv[2]);
    }
    if (command == "public" && argc == 3) {
        return printPublic(argv[2]);
    }
    // The date is optional, so 4 or 5 arguments are accepted, and a missing date is passed as
    // null.
    if (command == "sign" && (argc == 4 || argc == 5)) {
        return signFile(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    }
    if (command == "verify" && argc == 4) {
        return verifyFile(argv[2], argv[3]);
    }
    return usage();
}
