#pragma once
// Detached Ed25519 signatures (libsodium). The publisher signs the manifest
// of a release (Manifest.hpp) with a secret key; the launcher accepts it only
// when the signature verifies against the publisher's public key.
//
// Keys are written as hexadecimal text: the public key as 64 digits, the
// secret key file as the 64 digits of its 32-byte seed.

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <optional>

namespace launcher {

using PublicKey = std::array<unsigned char, 32>;
using SecretSeed = std::array<unsigned char, 32>;
using Signature = std::array<unsigned char, 64>;

// Parses 64 hexadecimal digits, blanks and line breaks around them ignored.
std::optional<PublicKey> parsePublicKey(QByteArrayView hex);
std::optional<SecretSeed> parseSecretSeed(QByteArrayView hex);

// True when `signature` is the publisher's signature of exactly `message`.
bool verifySignature(QByteArrayView message, const Signature& signature, const PublicKey& key);

// For publishers: a new random key, the public key of a seed, and signing.
SecretSeed generateSecretSeed();
PublicKey publicKeyOf(const SecretSeed& seed);
Signature sign(QByteArrayView message, const SecretSeed& seed);

} // namespace launcher
