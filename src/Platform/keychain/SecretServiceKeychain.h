#pragma once

#include "Base/Clock.h"
#include "Base/SerialQueue.h"
#include "Platform/keychain/Keychain.h"

namespace lumivar::platform {

/// The desktop's keyring, through the Secret Service on the session bus. Any thread may call.
///
/// It never asks the user to unlock the keyring: a peer is waiting for the answer, and the dialog would open on a
/// screen that nobody may be looking at.
class SecretServiceKeychain final : public Keychain {
public:
    /// A call is given up after `patience`, by default just before a waiting peer would give us up.
    explicit SecretServiceKeychain(Duration patience = 3s);

    std::optional<Bytes> secret(const std::string& service, const std::string& account) override;
    void store(const std::string& service, const Item& item, const Bytes& secret) override;
    std::vector<Item> items(const std::string& service) override;
    void remove(const std::string& service, const std::string& account) override;
    void removeAll(const std::string& service) override;

private:
    const Duration patience_;
    SerialQueue deadlines_{"lumivar.keychain"};
};

} // namespace lumivar::platform
