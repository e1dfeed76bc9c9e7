/*
 * Wraps an OpenSSL X25519 key for key agreement: a key is generated or read from raw bytes, gives
 * out its public half, and is combined with a peer's public key into a shared secret. A failed
 * OpenSSL call ends in `CryptoError`, through `own` or `require`.
 */
#include "Platform/crypto/AgreementKey.h"

#include "Platform/crypto/OpenSSL.h"

#include <openssl/evp.h>

namespace lumivar::platform {
namespace {

using OpenSSL::own;
using OpenSSL::require;

constexpr std::size_t keySize = 32;

} // namespace

// Both factories pass OpenSSL's result on unchecked, and a null throws here. The `shared_ptr`
// takes over the deleter along with the key.
AgreementKey::AgreementKey(EVP_PKEY* key) : key_(own(key, EVP_PKEY_free, "making an X25519 key")) {}

AgreementKey AgreementKey::generate() {
    return AgreementKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "X25519"));
}

AgreementKey AgreementKey::fromRaw(const Bytes& privateKey) {
    require(privateKey.size() == keySize, "reading an X25519 key");
    return AgreementKey(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, privateKey.data(), keySize));
}

Bytes AgreementKey::publicKey() const {
    std::vector<std::uint8_t> raw(keySize);
    std::size_t size = keySize;
    require(EVP_PKEY_get_raw_public_key(key_.get(), raw.data(), &size) == 1, "writing an X25519 key");
    return raw;
}

Bytes AgreementKey::sharedSecret(const Bytes& peerPublicKey) const {
    // Checked first, because the next call reads `keySize` bytes from the pointer whatever the
    // vector holds.
    require(peerPublicKey.size() == keySize, "reading the peer's key");
    const auto peer = own(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peerPublicKey.data(), keySize),
                          EVP_PKEY_free, "reading the peer's key");
    const auto context = own(EVP_PKEY_CTX_new(key_.get(), nullptr), EVP_PKEY_CTX_free, "key agreement");
    std::vector<std::uint8_t> secret(keySize);
    std::size_t size = keySize;
    require(EVP_PKEY_derive_init(context.get()) == 1 && EVP_PKEY_derive_set_peer(context.get(), peer.get()) == 1 &&
                EVP_PKEY_derive(context.get(), secret.data(), &size) == 1,
            "key agreement");
    return secret;
}

} // namespace lumivar::platform
