/*
 * Keeps pairing keys as keychain items, with the peer's id as the account and its name as the
 * label. Each keychain call goes through one wrapper that turns a KeychainError into a log line
 * and a false result, so callers get an absent key or a failed save, not that exception.
 */
#include "LumivarCore/transport/KeychainPairingStore.h"

#include "Base/Log.h"

#include <fmt/core.h>

#include <algorithm>
#include <cstring>

namespace lumivar {
namespace {

/// Answers false, and logs the cause, when the keychain cannot be used.
template <class Use>
bool attempt(std::string_view purpose, Use use) {
    // Other exceptions still reach the caller.
    try {
        use();
        return true;
    } catch (const platform::KeychainError& error) {
        logLine(fmt::format("keychain: cannot {}: {}", purpose, error.what()));
        return false;
    }
}

/// The name in lower case with every number padded to one width, so that collation compares numbers by value.
std::string sortKey(std::string_view name) {
    // "Mac 9" ends in nineteen zeros and a 9, "Mac 10" in eighteen zeros and 10, so 9 sorts first.
    // A run of more than 20 digits is left as it is, and only ASCII letters change case.
    constexpr int numberWidth = 20;
    std::string key;
    while (!name.empty()) {
        // The search gives npos when nothing but digits remains, hence the limit to the size.
        const std::size_t digits = std::min(name.find_first_not_of("0123456789"), name.size());
        if (digits > 0)
            key += fmt::format("{:0>{}}", name.substr(0, digits), numberWidth);
        else
            key += name[0] >= 'A' && name[0] <= 'Z' ? static_cast<char>(name[0] - 'A' + 'a') : name[0];
        // A character that is no digit must also be consumed, or the loop would never end.
        name.remove_prefix(std::max<std::size_t>(digits, 1));
    }
    return key;
}

bool listsBefore(const PairedPeer& a, const PairedPeer& b) {
    const int order = std::strcoll(sortKey(a.name).c_str(), sortKey(b.name).c_str());
    // Names with equal keys, such as "Mac 1" and "mac 01", fall back to the id, which keeps their
    // order fixed.
    return order != 0 ? order < 0 : a.id < b.id;
}

} // namespace

KeychainPairingStore::KeychainPairingStore(platform::Keychain& keychain, std::string service)
    : keychain_(keychain), service_(std::move(service)) {}

std::optional<Bytes> KeychainPairingStore::key(const std::string& id) {
    std::optional<Bytes> key;
    attempt("read a pairing key", [&] { key = keychain_.secret(service_, id); });
    return key;
}

bool KeychainPairingStore::save(const Bytes& key, const std::string& id, const std::string& name) {
    return attempt("keep a pairing key", [&] { keychain_.store(service_, {.account = id, .label = name}, key); });
}

void KeychainPairingStore::remove(const std::string& id) {
    attempt("remove a pairing key", [&] { keychain_.remove(service_, id); });
}

std::vector<PairedPeer> KeychainPairingStore::pairs() {
    std::vector<PairedPeer> peers;
    attempt("list the pairings", [&] {
        for (const auto& [account, label] : keychain_.items(service_))
            peers.push_back({account, label.empty() ? account : label});
    });
    std::ranges::sort(peers, listsBefore);
    return peers;
}

} // namespace lumivar
