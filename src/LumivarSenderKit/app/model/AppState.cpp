/*
 * Merges the changes of all the state's values into the one willChange signal, and answers lookups
 * by receiver.
 */
#include "LumivarSenderKit/app/model/AppState.h"

#include <algorithm>

namespace lumivar::sender {

AppState::AppState() {
    const auto announce = [this](const auto&... values) {
        (announcements_.push_back(values.onWillSet([this](const auto&) { willChange_.emit(); })), ...);
    };
    // A new observable must be added to this list, or willChange stays silent about it.
    announce(receivers, links, snapshot, activeReceiver, lastMessage, screenRecordingGranted, localNetworkDenied,
             isTesting, testReport, pairedReceivers, pairingWith, pairingAttempt, wrongCodes, macVolume, showsSettings,
             popoverHeight, flashBlocks, setup.rows(), setup.devices());
}

const DiscoveredReceiver* AppState::receiverNamed(const std::optional<std::string>& name) const {
    // An empty optional equals no string, so asking without a name gives null.
    const auto found = std::ranges::find_if(*receivers, [&](const auto& receiver) { return receiver.name == name; });
    return found == receivers->end() ? nullptr : &*found;
}

std::vector<LinkKind> AppState::linksTo(const std::string& receiverName) const {
    const auto found = links->find(receiverName);
    return found == links->end() ? std::vector<LinkKind>() : found->second;
}

bool AppState::isPaired(const DiscoveredReceiver& receiver) const {
    // Matched by ID and not by name; a receiver without an ID counts as unpaired.
    return !receiver.deviceID.empty() && std::ranges::count(*pairedReceivers, receiver.deviceID, &PairedPeer::id) > 0;
}

} // namespace lumivar::sender
