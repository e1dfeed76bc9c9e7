/*
 * Offers hashing, key derivation, random bytes and signature checks as plain functions over
 * OpenSSL's contexts, which are freed on each way out. A failing library call throws through
 * `require` or `own`, while a bad key or signature in `verifiesEd25519` is an ordinary false.
 */
#include "Platform/crypto/Crypto.h"

#include "Platform/crypto/OpenSSL.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

namespace lumivar::platform::Crypto {
namespace {

using OpenSSL::own;
using OpenSSL::require;

/// OpenSSL takes a null pointer for "not given", also where an empty value is meant.
const std::uint8_t* nonNull(ByteSpan bytes) {
    // Static, so that the pointer still holds after the return.
    static constexpr std::uint8_t nothing = 0;
    return bytes.empty() ? &nothing : bytes.data();
}

int sizeOf(ByteSpan bytes) {
    return static_cast<int>(bytes.size());
}

} // namespace

Bytes randomBytes(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    require(RAND_bytes(bytes.data(), sizeOf(bytes)) == 1, "drawing random bytes");
    return bytes;
}

Bytes sha256(std::initializer_list<ByteSpan> message) {
    const auto context = own(EVP_MD_CTX_new(), EVP_MD_CTX_free, "SHA-256");
    require(EVP_DigestInit(context.get(), EVP_sha256()) == 1, "SHA-256");
    // The parts' lengths are not hashed, so {"ab", "c"} and {"a", "bc"} give the same digest.
    // Callers that need the boundaries to count must encode them.
    for (const ByteSpan part : message)
        require(EVP_DigestUpdate(context.get(), part.data(), part.size()) == 1, "SHA-256");
    std::vector<std::uint8_t> digest(SHA256_DIGEST_LENGTH);
    require(EVP_DigestFinal(context.get(), digest.data(), nullptr) == 1, "SHA-256");
    return digest;
}

Bytes hmacSHA256(ByteSpan key, std::initializer_list<ByteSpan> message) {
    // The one-shot `HMAC` takes a single buffer, so the parts are copied together first.
    std::vector<std::uint8_t> joined;
    for (const ByteSpan part : message)
        joined.insert(joined.end(), part.begin(), part.end());
    std::vector<std::uint8_t> mac(SHA256_DIGEST_LENGTH);
    require(HMAC(EVP_sha256(), nonNull(key), sizeOf(key), nonNull(joined), joined.size(), mac.data(), nullptr), "HMAC");
    return mac;
}

Bytes hkdfSHA256(ByteSpan secret, ByteSpan salt, ByteSpan info, std::size_t size) {
    const auto context = own(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr), EVP_PKEY_CTX_free, "HKDF");
    std::vector<std::uint8_t> key(size);
    // The order matters: the context must be set up for deriving before it takes the hash, secret,
    // salt and info. `size` goes in as the room in `key`. HKDF gives at most 255 blocks, here 255
    // * 32 = 8160 bytes, and a larger size ends in the throw.
    require(EVP_PKEY_derive_init(context.get()) == 1 && EVP_PKEY_CTX_set_hkdf_md(context.get(), EVP_sha256()) == 1 &&
                EVP_PKEY_CTX_set1_hkdf_key(context.get(), nonNull(secret), sizeOf(secret)) == 1 &&
                EVP_PKEY_CTX_set1_hkdf_salt(context.get(), nonNull(salt), sizeOf(salt)) == 1 &&
                EVP_PKEY_CTX_add1_hkdf_info(context.get(), nonNull(info), sizeOf(info)) == 1 &&
                EVP_PKEY_derive(context.get(), key.data(), &size) == 1,
            "HKDF");
    return key;
}

bool verifiesEd25519(std::string_view publicKey, ByteSpan message, ByteSpan signature) {
    const auto source =
        own(BIO_new_mem_buf(publicKey.data(), static_cast<int>(publicKey.size())), BIO_vfree, "Ed25519");
    EVP_PKEY* read = PEM_read_bio_PUBKEY(source.get(), nullptr, nullptr, nullptr);
    if (!read) {
        // An unreadable key is an answer and not a failure, so its errors are cleared here instead
        // of being left for the thread's next use of OpenSSL.
        ERR_clear_error();
        return false;
    }
    const auto key = own(read, EVP_PKEY_free, "Ed25519");
    const auto context = own(EVP_MD_CTX_new(), EVP_MD_CTX_free, "Ed25519");
    // Ed25519 hashes the message itself, so no digest is named, and it takes the message whole.
    const bool verified =
        EVP_PKEY_get_base_id(key.get()) == EVP_PKEY_ED25519 &&
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
        EVP_DigestVerify(context.get(), nonNull(signature), signature.size(), nonNull(message), message.size()) == 1;
    // A signature that does not match may leave errors in the queue as well.
    ERR_clear_error();
    return verified;
}

bool equalInConstantTime(ByteSpan a, ByteSpan b) {
    // The sizes must be compared first, as `CRYPTO_memcmp` reads the same count from both sides.
    return a.size() == b.size() && CRYPTO_memcmp(nonNull(a), nonNull(b), a.size()) == 0;
}

} // namespace lumivar::platform::Crypto
