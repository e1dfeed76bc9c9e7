#pragma once

#include "Base/Bytes.h"
#include "LumivarCore/wire/RawValue.h"
#include "Platform/crypto/AgreementKey.h"

#include <string>
#include <string_view>

/// How two computers that do not share a cable come to trust each other: once with a six-digit code, and from then on
/// by proving the key that this left on both. Everything here is stateless and may run on any thread.
namespace lumivar::Pairing {

using PrivateKey = platform::AgreementKey;

enum class Role { sender, receiver };

/// Each role's proof begins with its label, so that one side's proof never passes for the other's. The protocol fixes
/// them: see docs/protocol.md.
constexpr auto rawTexts(Role) {
    return std::array{"auth sender", "auth receiver"};
}

/// What both sides know of this connection. Every key and proof is bound to it, so none is of use on another.
struct Transcript {
    std::string senderID;
    std::string receiverID;
    Bytes senderNonce;
    Bytes receiverNonce;
    /// The public keys; empty outside pairing.
    Bytes senderKey = {};
    Bytes receiverKey = {};

    /// The fields in order, each after its length as a 32-bit big-endian number.
    Bytes canonicalBytes() const;

    bool operator==(const Transcript&) const = default;
};

inline constexpr std::size_t nonceSize = 16;

Bytes nonce();
/// Six random decimal digits.
std::string code();
PrivateKey newKey();

/// The key of one pairing attempt. Throws `platform::CryptoError` when `peer` is no usable public key.
Bytes sessionKey(const PrivateKey& own, const Bytes& peer, const Transcript& transcript);
/// The sender's proof that it knows the code.
Bytes confirm(const Bytes& sessionKey, std::string_view code, const Transcript& transcript);
/// The receiver's proof that it accepted the code.
Bytes pairedProof(const Bytes& sessionKey, const Transcript& transcript);
/// The key that both sides keep. It is never sent.
Bytes pairingKey(const Bytes& sessionKey, std::string_view code, const Transcript& transcript);
/// One side's proof that it holds the kept key.
Bytes proof(const Bytes& key, Role role, const Transcript& transcript);

/// Compares two proofs in constant time.
bool matches(const Bytes& a, const Bytes& b);

} // namespace lumivar::Pairing
