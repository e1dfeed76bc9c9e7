/*
 * Builds the keys and proofs for pairing two computers and for recognising them later. Pairing
 * derives a session key from the key agreement and the transcript; that key then authenticates the
 * transcript under separate labels to confirm the code, to acknowledge it and to derive the key
 * that is kept. Later connections prove the kept key with a label for each role. Both sides must
 * fill in the transcript identically, or their results differ.
 */
#include "LumivarCore/transport/Pairing.h"

#include <fmt/core.h>

#include <cstring>
#include <limits>

namespace lumivar::Pairing {
namespace {

namespace Crypto = platform::Crypto;

// The labels keep the uses of one key apart. The protocol fixes them: see docs/protocol.md.
constexpr std::string_view sessionKeyLabel = "lumivar session key";
constexpr std::string_view confirmLabel = "pair confirm";
constexpr std::string_view pairedLabel = "pair done";
constexpr std::string_view pairingKeyLabel = "pairing key";

constexpr std::size_t sessionKeySize = 32;
constexpr std::uint64_t codeCount = 1'000'000;

Bytes mac(const Bytes& key, std::string_view label, const Transcript& transcript, std::string_view code = {}) {
    return Crypto::hmacSHA256(key.span(), {bytesOf(label), transcript.canonicalBytes().span(), bytesOf(code)});
}

} // namespace

Bytes Transcript::canonicalBytes() const {
    std::vector<std::uint8_t> bytes;
    // The lengths keep the field boundaries distinct: without them the ids "ab" and "c" would give
    // the same bytes as "a" and "bc".
    for (const ByteSpan field : {bytesOf(senderID), bytesOf(receiverID), senderNonce.span(), receiverNonce.span(),
                                 senderKey.span(), receiverKey.span()}) {
        // A 16-byte nonce is preceded by the bytes 0, 0, 0, 16.
        for (const int shift : {24, 16, 8, 0})
            bytes.push_back(static_cast<std::uint8_t>(field.size() >> shift));
        bytes.insert(bytes.end(), field.begin(), field.end());
    }
    return bytes;
}

Bytes nonce() {
    return Crypto::randomBytes(nonceSize);
}

std::string code() {
    // A draw beyond the last whole million would favour the low codes.
    constexpr std::uint64_t fairLimit = std::numeric_limits<std::uint64_t>::max() / codeCount * codeCount;
    std::uint64_t draw = 0;
    // Draws from 18,446,744,073,709,000,000 up are thrown away. That is about 3 in 100 trillion,
    // so a second round is very rare.
    do
        std::memcpy(&draw, Crypto::randomBytes(sizeof draw).data(), sizeof draw);
    while (draw >= fairLimit);
    // The padding keeps leading zeros: a remainder of 42 becomes "000042".
    return fmt::format("{:06}", draw % codeCount);
}

PrivateKey newKey() {
    return PrivateKey::generate();
}

Bytes sessionKey(const PrivateKey& own, const Bytes& peer, const Transcript& transcript) {
    return Crypto::hkdfSHA256(own.sharedSecret(peer).span(), transcript.canonicalBytes().span(),
                              bytesOf(sessionKeyLabel), sessionKeySize);
}

Bytes confirm(const Bytes& sessionKey, std::string_view code, const Transcript& transcript) {
    return mac(sessionKey, confirmLabel, transcript, code);
}

Bytes pairedProof(const Bytes& sessionKey, const Transcript& transcript) {
    return mac(sessionKey, pairedLabel, transcript);
}

Bytes pairingKey(const Bytes& sessionKey, std::string_view code, const Transcript& transcript) {
    return mac(sessionKey, pairingKeyLabel, transcript, code);
}

Bytes proof(const Bytes& key, Role role, const Transcript& transcript) {
    return mac(key, rawValue(role), transcript);
}

bool matches(const Bytes& a, const Bytes& b) {
    return Crypto::equalInConstantTime(a.span(), b.span());
}

} // namespace lumivar::Pairing
