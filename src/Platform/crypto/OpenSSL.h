#pragma once

#include "Platform/crypto/Crypto.h"

#include <openssl/err.h>

#include <memory>
#include <string>

namespace lumivar::platform::OpenSSL {

inline void require(bool succeeded, const char* operation) {
    if (succeeded) return;
    // What is left in the thread's error queue would be blamed on its next use of the library.
    ERR_clear_error();
    throw CryptoError(std::string(operation) + " failed");
}

template <class Object>
std::unique_ptr<Object, void (*)(Object*)> own(Object* object, void (*free)(Object*), const char* operation) {
    require(object != nullptr, operation);
    return {object, free};
}

} // namespace lumivar::platform::OpenSSL
