#pragma once

#include "Base/Bytes.h"

#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string_view>

namespace lumivar::platform {

class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The primitives, from OpenSSL. Any thread may call. They throw `CryptoError` only when the library itself is broken.
namespace Crypto {

Bytes randomBytes(std::size_t count);

/// The message is its parts back to back.
Bytes sha256(std::initializer_list<ByteSpan> message);
Bytes hmacSHA256(ByteSpan key, std::initializer_list<ByteSpan> message);
/// RFC 5869.
Bytes hkdfSHA256(ByteSpan secret, ByteSpan salt, ByteSpan info, std::size_t size);

/// Whether the signature is the Ed25519 signature of the message under the public key, given as PEM. A key that does
/// not read as an Ed25519 public key verifies nothing.
bool verifiesEd25519(std::string_view publicKey, ByteSpan message, ByteSpan signature);

/// Takes a time that depends on the sizes alone.
bool equalInConstantTime(ByteSpan a, ByteSpan b);

} // namespace Crypto
} // namespace lumivar::platform
