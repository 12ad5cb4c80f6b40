/*
 * Writes, reads and checks the signed release manifest, and converts between file times and its
 * date text. body() lays out the first three lines. writeManifest signs exactly those bytes and
 * appends the signature line. readManifest splits the text into four line-feed-ended lines, parses
 * each value, and verifies the signature last. describeFile streams a file through Sha256Hasher,
 * and checkFileManifest compares that result with a verified manifest.
 */
#include "launcher/Manifest.hpp"

#include "launcher/Decimal.hpp"

#include <QFile>

#include <sodium.h>

#include <chrono>
#include <cstdio>

namespace launcher {

namespace {

// Sha256Hasher::result has libsodium write its digest into a Sha256, so the two sizes must agree.
static_assert(sizeof(Sha256) == crypto_hash_sha256_BYTES);

// A FileTime counts ten million ticks a second; isoDate uses this to cut off the part below a
// whole second.
constexpr std::int64_t kTicksPerSecond = 10'000'000;

// toHex writes lower-case digits, which is the only form exactHex accepts, so a manifest this code
// writes reads back.
QByteArray hexOf(const auto& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())).toHex();
}

// Exactly 2 * N lower-case hexadecimal digits.
template <std::size_t N> std::optional<std::array<unsigned char, N>> exactHex(QByteArrayView digits)
{
    // Only one spelling of each digest and signature is accepted: upper-case letters or extra
    // characters fail.
    if (digits.size() != qsizetype(2 * N)) {
        return std::nullopt;
    }
    for (const char c : digits) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return std::nullopt;
        }
    }
    // After the check, fromHex yields exactly N bytes, so the copy fills the array exactly.
    const QByteArray bytes = QByteArray::fromHex(digits.toByteArray());
    std::array<unsigned char, N> result{};
    std::copy(bytes.begin(), bytes.end(), result.begin());
    return result;
}

// A whole number of `width` digits.
std::optional<int> digits(QByteArrayView text, qsizetype from, qsizetype width)
{
    // The upper bound of 9999 is there for the four-digit year; whether a month or day is real is
    // left to fileTimeFromSystemTime.
    const std::optional<qint64> value = parseDecimal(text.sliced(from, width), 9999);
    return value ? std::optional(int(*value)) : std::nullopt;
}

// A size of twelve digits at most, written without leading zeros.
std::optional<qint64> parseSize(QByteArrayView text)
{
    // "0" is accepted, but "012" is not, so each size has one spelling in the signed bytes.
    if (text.size() > 1 && text.front() == '0') {
        return std::nullopt;
    }
    return parseDecimal(text, 999'999'999'999);
}

// The value of a line "key=value", when the line has that key.
std::optional<QByteArrayView> valueOf(QByteArrayView line, QByteArrayView key)
{
    // The '=' must follow the key directly, so "sizex=1" is not a "size" line. "size=" gives an
    // empty value, which the value's own parser then rejects.
    if (!line.startsWith(key) || line.size() <= key.size() || line[key.size()] != '=') {
        return std::nullopt;
    }
    return line.sliced(key.size() + 1);
}

QByteArray body(const Manifest& manifest)
{
    // The field order here must match the line order that readManifest expects.
    return "date=" + isoDate(manifest.date) + "\nsize=" + QByteArray::number(manifest.size) +
           "\nsha256=" + hexOf(manifest.sha256) + '\n';
}

} // namespace

std::optional<platform::FileTime> parseIsoDate(QByteArrayView text)
{
    // The date must be exactly 20 characters, with each separator in its place. The digit groups
    // between them are then read by position.
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != 'Z') {
        return std::nullopt;
    }
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2);
    const auto minute = digits(text, 14, 2);
    const auto second = digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second) {
        return std::nullopt;
    }
    // A month or day out of range, or a year outside what FileTime holds, comes back from
    // fileTimeFromSystemTime as nothing.
    return platform::fileTimeFromSystemTime({*year, *month, 0, *day, *hour, *minute, *second, 0});
}

Sha256Hasher::Sha256Hasher()
    : state_(std::make_unique<crypto_hash_sha256_state>())
{
    // The state is kept on the heap, so the header only needs a forward declaration of libsodium's
    // type.
    crypto_hash_sha256_init(state_.get());
}

Sha256Hasher::~Sha256Hasher() = default;

void Sha256Hasher::add(QByteArrayView bytes)
{
    crypto_hash_sha256_update(state_.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                              std::size_t(bytes.size()));
}

Sha256 Sha256Hasher::result()
{
    Sha256 digest{};
    crypto_hash_sha256_final(state_.get(), digest.data());
    return digest;
}

QByteArray isoDate(platform::FileTime time)
{
    using namespace std::chrono;
    // Worked example: a Unix time of 1600000000 seconds becomes day 2020-09-13 and time 12:26:40,
    // which gives "2020-09-13T12:26:40Z".
    const platform::UnixTime unix = platform::unixFromFileTime(time - time % kTicksPerSecond);
    const sys_seconds instant{seconds(unix.seconds)};
    const sys_days day = floor<days>(instant);
    const year_month_day date(day);
    const hh_mm_ss clock(instant - day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()), int(clock.hours().count()), int(clock.minutes().count()),
                  int(clock.seconds().count()));
    return text;
}

QByteArray writeManifest(const Manifest& manifest, const SecretSeed& seed)
{
    const QByteArray signedPart = body(manifest);
    // The signature covers the three body lines together with their line feeds. readManifest cuts
    // out the same bytes before it verifies.
    return signedPart + "signature=" + hexOf(sign(signedPart, seed)) + '\n';
}

std::optional<Manifest> readManifest(QByteArrayView text, const PublicKey& key)
{
    // The length is checked before any parsing. checkFileManifest reads one byte past the limit,
    // so an oversized file fails here rather than being cut down to a prefix that might parse.
    if (text.size() > kMaxManifestBytes) {
        return std::nullopt;
    }
    // Four lines, each ended by a line feed, in their fixed order.
    std::array<QByteArrayView, 4> lines;
    QByteArrayView rest = text;
    for (QByteArrayView& line : lines) {
        const qsizetype end = rest.indexOf('\n');
        if (end < 0) {
            return std::nullopt;
        }
        line = rest.first(end);
        rest = rest.sliced(end + 1);
    }
    // Anything after the fourth line feed, even one more blank line, fails.
    if (!rest.isEmpty()) {
        return std::nullopt;
    }
    const auto date = valueOf(lines[0], "date");
    const auto size = valueOf(lines[1], "size");
    const auto sha256 = valueOf(lines[2], "sha256");
    const auto signature = valueOf(lines[3], "signature");
    if (!date || !size || !sha256 || !signature) {
        return std::nullopt;
    }
    const auto dateValue = parseIsoDate(*date);
    const auto sizeValue = parseSize(*size);
    const auto digest = exactHex<sizeof(Sha256)>(*sha256);
    const auto signatureValue = exactHex<sizeof(Signature)>(*signature);
    if (!dateValue || !sizeValue || !digest || !signatureValue) {
        return std::nullopt;
    }
    // The signed part runs from the start of the text up to the first byte of the signature line.
    const QByteArrayView signedPart = text.first(lines[3].data() - text.data());
    // The signature is verified only after every field has parsed.
    if (!verifySignature(signedPart, *signatureValue, key)) {
        return std::nullopt;
    }
    return Manifest{*dateValue, *sizeValue, *digest};
}

std::optional<Manifest> describeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    Sha256Hasher hasher;
    Manifest manifest;
    while (!file.atEnd()) {
        const QByteArray piece = file.read(1 << 20);
        // An empty read before the end of the file is a read error. It fails the whole description
        // rather than giving a short hash.
        if (piece.isEmpty()) {
            return std::nullopt;
        }
        hasher.add(piece);
        manifest.size += piece.size();
    }
    manifest.sha256 = hasher.result();
    return manifest;
}

QString manifestPathOf(const QString& path)
{
    return path + QStringLiteral(".manifest");
}

FileManifest checkFileManifest(const QString& path, const PublicKey& key)
{
    QFile file(manifestPathOf(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return {std::nullopt, "no readable manifest"};
    }
    // One byte more than the limit is read, so that readManifest can tell an oversized file apart
    // from one at the limit.
    const std::optional<Manifest> manifest = readManifest(file.read(kMaxManifestBytes + 1), key);
    if (!manifest) {
        return {std::nullopt, "the manifest is malformed or not signed with this key"};
    }
    // The size first: it needs no reading of the file.
    const QFile described(path);
    // When the size on disk already differs, the file is never hashed.
    const std::optional<Manifest> actual = described.size() == manifest->size ? describeFile(path) : std::nullopt;
    // The size is compared again with the bytes actually hashed, because the file can change
    // between the two reads.
    if (!actual || actual->size != manifest->size || actual->sha256 != manifest->sha256) {
        return {std::nullopt, "the file is not the one its manifest describes"};
    }
    return {manifest, nullptr};
}

} // namespace launcher
