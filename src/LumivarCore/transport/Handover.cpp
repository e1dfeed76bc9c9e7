#include "LumivarCore/transport/Handover.h"

#include "Platform/crypto/Crypto.h"

namespace lumivar::Handover {
namespace {

namespace Crypto = platform::Crypto;

// The protocol fixes these: see docs/protocol.md.
constexpr std::string_view secretLabel = "handover base secret";
constexpr std::string_view senderLabel = "handover sender";
constexpr std::string_view receiverLabel = "handover receiver";

} // namespace

Bytes secret(const std::optional<Bytes>& key, const Bytes& token) {
    const auto message = {bytesOf(secretLabel), token.span()};
    return key ? Crypto::hmacSHA256(key->span(), message) : Crypto::sha256(message);
}

Bytes proof(const Bytes& secret, Role role, const Bytes& senderNonce, const Bytes& receiverNonce) {
    const std::string_view label = role == Role::sender ? senderLabel : receiverLabel;
    return Crypto::hmacSHA256(secret.span(), {bytesOf(label), senderNonce.span(), receiverNonce.span()});
}

} // namespace lumivar::Handover
