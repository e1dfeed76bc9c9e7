#pragma once

#include "LumivarCore/transport/PairingStoring.h"
#include "Platform/keychain/Keychain.h"

namespace lumivar {

/// One keychain item for each peer, under the service of one role. It keeps nothing itself, so it sees another
/// process's changes at once. A failure is logged with its cause and answered as "nothing". Any thread may call.
class KeychainPairingStore final : public PairingStoring {
public:
    KeychainPairingStore(platform::Keychain& keychain, std::string service);

    std::optional<Bytes> key(const std::string& id) override;
    bool save(const Bytes& key, const std::string& id, const std::string& name) override;
    void remove(const std::string& id) override;
    /// In the order of a file manager: case is ignored and numbers compare by value.
    std::vector<PairedPeer> pairs() override;

private:
    platform::Keychain& keychain_;
    const std::string service_;
};

} // namespace lumivar
