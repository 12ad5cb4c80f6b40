/*
 * Wraps libsodium's Ed25519 calls. Hex keys are parsed into fixed arrays, and a seed is expanded
 * into a temporary key pair whose secret half is wiped when it goes out of scope. Verification and
 * signing work on the raw message bytes. Every call that touches libsodium first runs the one-time
 * initialisation, which aborts the process when it fails.
 */
#include "launcher/Signature.hpp"

#include <sodium.h>

#include <cstdlib>

namespace launcher {

namespace {

// The header's array sizes must match libsodium's constants, or the build stops.
static_assert(sizeof(PublicKey) == crypto_sign_PUBLICKEYBYTES);
static_assert(sizeof(SecretSeed) == crypto_sign_SEEDBYTES);
static_assert(sizeof(Signature) == crypto_sign_BYTES);

void initialiseSodiumOnce()
{
    // The function-local static runs sodium_init once per process, even when several threads call
    // it first; later calls only recheck the stored result.
    static const int initialised = sodium_init();
    if (initialised < 0) {
        // Without a working random source or CPU set-up nothing here is safe.
        std::abort();
    }
}

template <std::size_t N> std::optional<std::array<unsigned char, N>> parseHex(QByteArrayView hex)
{
    const QByteArray digits = hex.trimmed().toByteArray();
    std::array<unsigned char, N> bytes{};
    std::size_t length = 0;
    const char* end = nullptr;
    // Exactly 2·N digits are required after trimming, so 63 or 65 digits, or separators between
    // them, are refused rather than being cut short or partly filled.
    if (digits.size() != qsizetype(2 * N) ||
        sodium_hex2bin(bytes.data(), N, digits.constData(), std::size_t(digits.size()), nullptr, &length, &end) != 0 ||
        length != N) {
        return std::nullopt;
    }
    return bytes;
}

struct KeyPair {
    PublicKey publicKey{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey{};
    // The expanded secret key is zeroed on every exit path, including after signing.
    ~KeyPair() { sodium_memzero(secretKey.data(), secretKey.size()); }
};

void derive(const SecretSeed& seed, KeyPair& pair)
{
    initialiseSodiumOnce();
    crypto_sign_seed_keypair(pair.publicKey.data(), pair.secretKey.data(), seed.data());
}

const unsigned char* bytesOf(QByteArrayView view)
{
    return reinterpret_cast<const unsigned char*>(view.data());
}

} // namespace

std::optional<PublicKey> parsePublicKey(QByteArrayView hex)
{
    return parseHex<crypto_sign_PUBLICKEYBYTES>(hex);
}

std::optional<SecretSeed> parseSecretSeed(QByteArrayView hex)
{
    return parseHex<crypto_sign_SEEDBYTES>(hex);
}

bool verifySignature(QByteArrayView message, const Signature& signature, const PublicKey& key)
{
    initialiseSodiumOnce();
    return crypto_sign_verify_detached(signature.data(), bytesOf(message), std::size_t(message.size()), key.data()) ==
           0;
}

SecretSeed generateSecretSeed()
{
    initialiseSodiumOnce();
    SecretSeed seed{};
    randombytes_buf(seed.data(), seed.size());
    return seed;
}

PublicKey publicKeyOf(const SecretSeed& seed)
{
    KeyPair pair;
    derive(seed, pair);
    return pair.publicKey;
}

Signature sign(QByteArrayView message, const SecretSeed& seed)
{
    KeyPair pair;
    derive(seed, pair);
    Signature signature{};
    crypto_sign_detached(signature.data(), nullptr, bytesOf(message), std::size_t(message.size()),
                         pair.secretKey.data());
    return signature;
}

} // namespace launcher
