#pragma once

#include "Base/Bytes.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumivar::platform {

/// Says why the keychain could not be used, and what would cure it.
class KeychainError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The user's store of secrets, each filed under a service and an account.
///
/// Any thread may call. A call blocks, for a few seconds at worst, and throws `KeychainError` when the store is
/// missing, locked or silent. That an item is not there is no error.
class Keychain {
public:
    struct Item {
        std::string account;
        std::string label;
    };

    virtual ~Keychain() = default;

    virtual std::optional<Bytes> secret(const std::string& service, const std::string& account) = 0;
    /// Replaces the secret and the label of an item that exists.
    virtual void store(const std::string& service, const Item& item, const Bytes& secret) = 0;
    /// Lists without reading any secret.
    virtual std::vector<Item> items(const std::string& service) = 0;
    virtual void remove(const std::string& service, const std::string& account) = 0;
    virtual void removeAll(const std::string& service) = 0;
};

} // namespace lumivar::platform
