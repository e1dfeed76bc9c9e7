#pragma once

#include "Platform/keychain/Keychain.h"

#include <optional>
#include <string>
#include <vector>

namespace lumivar::test {

/// Holds nothing, and remembers which services were emptied; while `locked` holds a reason, emptying fails with it.
struct FakeKeychain final : platform::Keychain {
    std::optional<std::string> locked;
    std::vector<std::string> emptied;

    std::optional<Bytes> secret(const std::string&, const std::string&) override { return {}; }
    void store(const std::string&, const Item&, const Bytes&) override {}
    std::vector<Item> items(const std::string&) override { return {}; }
    void remove(const std::string&, const std::string&) override {}
    void removeAll(const std::string& service) override {
        if (locked) throw platform::KeychainError(*locked);
        emptied.push_back(service);
    }
};

} // namespace lumivar::test
