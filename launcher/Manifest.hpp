#pragma once
// The release manifest that the publisher puts on the server beside
// CLIENT.EXE, as CLIENT.EXE.manifest. It names the release's date, size and
// SHA-256 and signs them with the publisher's Ed25519 key, so that neither the
// file nor its date can be changed by whoever serves it: the server's own
// Last-Modified is not signed, and trusting it would let a server roll clients
// back to an older signed release or stamp them with a date far ahead.
//
//   date=2020-09-13T12:26:40Z
//   size=1234567
//   sha256=<64 lower-case hexadecimal digits>
//   signature=<128 lower-case hexadecimal digits>
//
// Every line ends with a line feed, and nothing else may be in the file. The
// signature covers the exact bytes of the first three lines.

#include "launcher/Signature.hpp"

#include "platform/FileTime.hpp"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <memory>
#include <optional>

struct crypto_hash_sha256_state;

namespace launcher {

using Sha256 = std::array<unsigned char, 32>;

struct Manifest {
    platform::FileTime date = 0; // whole seconds
    qint64 size = 0;
    Sha256 sha256{};

    friend bool operator==(const Manifest&, const Manifest&) = default;
};

// A manifest file is never longer than this.
inline constexpr qsizetype kMaxManifestBytes = 512;

// The SHA-256 of bytes that arrive in pieces.
class Sha256Hasher {
public:
    Sha256Hasher();
    ~Sha256Hasher();
    void add(QByteArrayView bytes);
    Sha256 result();

private:
    std::unique_ptr<crypto_hash_sha256_state> state_;
};

// "2020-09-13T12:26:40Z" for a file time; fractions of a second are dropped.
QByteArray isoDate(platform::FileTime time);

// The file time of a date in exactly that form, from 1601 to 9999.
std::optional<platform::FileTime> parseIsoDate(QByteArrayView text);

// The signed manifest file of a release.
QByteArray writeManifest(const Manifest& manifest, const SecretSeed& seed);

// The manifest in `text` when it has exactly the form above, its date is a
// real date from 1601 to 9999, its size a plain decimal number, and its
// signature verifies against `key`; else nothing.
std::optional<Manifest> readManifest(QByteArrayView text, const PublicKey& key);

// The size and SHA-256 of the file at `path`, read in pieces, with date 0;
// nothing when it cannot be read.
std::optional<Manifest> describeFile(const QString& path);

// The name of the manifest that belongs to a file: "CLIENT.EXE.manifest" for
// "CLIENT.EXE".
QString manifestPathOf(const QString& path);

// The manifest kept beside the file at `path` (manifestPathOf), when it is
// signed with `key` and describes the file, by its size and SHA-256.
struct FileManifest {
    std::optional<Manifest> manifest;
    // Why there is none: "no readable manifest", "the manifest is malformed or
    // not signed with this key" or "the file is not the one its manifest
    // describes".
    const char* problem = nullptr;
};
FileManifest checkFileManifest(const QString& path, const PublicKey& key);

} // namespace launcher
