#pragma once

#include "Base/Bytes.h"
#include "Platform/crypto/Crypto.h"

#include <memory>

struct evp_pkey_st;

namespace lumivar::platform {

/// An X25519 private key (RFC 7748). Copies share the key, which is wiped with the last of them. Any thread.
class AgreementKey {
public:
    static AgreementKey generate();
    /// Throws `CryptoError` unless there are 32 bytes.
    static AgreementKey fromRaw(const Bytes& privateKey);

    /// 32 bytes.
    Bytes publicKey() const;
    /// Throws `CryptoError` when the peer's key has the wrong size or would force a known secret.
    Bytes sharedSecret(const Bytes& peerPublicKey) const;

private:
    explicit AgreementKey(evp_pkey_st* key);

    std::shared_ptr<evp_pkey_st> key_;
};

} // namespace lumivar::platform
