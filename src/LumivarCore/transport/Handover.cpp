/*
 * Derives a secret from a session's token and optional pairing key, then uses it to authenticate a
 * role label and both nonces.
 */
#include "LumivarCore/transport/Handover.h"

#include "Platform/crypto/Crypto.h"

namespace lumivar::Handover {
namespace {

namespace Crypto = platform::Crypto;

// The protocol fixes it: see docs/protocol.md.
constexpr std::string_view secretLabel = "handover base secret";

} // namespace

Bytes secret(const std::optional<Bytes>& key, const Bytes& token) {
    const auto message = {bytesOf(secretLabel), token.span()};
    return key ? Crypto::hmacSHA256(key->span(), message) : Crypto::sha256(message);
}

Bytes proof(const Bytes& secret, Role role, const Bytes& senderNonce, const Bytes& receiverNonce) {
    // Both sides must pass the nonces in the same order, sender first, or their proofs differ.
    return Crypto::hmacSHA256(secret.span(), {bytesOf(rawValue(role)), senderNonce.span(), receiverNonce.span()});
}

} // namespace lumivar::Handover
