/*
 * Reduces an interface's hardware description to one kind of link. The flags are gathered first,
 * looking through a bridge at its members, and are then tested in a fixed order that needs no
 * access to the network.
 */
#include "LumivarCore/transport/LinkClassifier.h"

#include <algorithm>

namespace lumivar::LinkClassifier {

InterfaceFacts facts(const platform::Network& network, const std::string& interface) {
    const platform::InterfaceHardware hardware = network.hardware(interface);
    const auto& members = hardware.bridgeMembers;
    // all_of is true for an empty list, so without the first test an interface with no members
    // would count as Thunderbolt.
    const bool isThunderboltBridge = !members.empty() && std::ranges::all_of(members, [&](const std::string& member) {
        return network.hardware(member).isThunderbolt;
    });
    return {.name = interface,
            .isThunderbolt = hardware.isThunderbolt || isThunderboltBridge,
            .isUSBNCM = hardware.isUSB,
            .isWiFi = hardware.isWiFi,
            .isEthernet = hardware.isEthernet,
            .isLoopback = hardware.isLoopback};
}

// The order decides when several flags are set: USB together with Ethernet gives usb.
LinkKind classify(const InterfaceFacts& facts) {
    if (facts.isLoopback) return LinkKind::loopback;
    if (facts.isThunderbolt) return LinkKind::thunderbolt;
    if (facts.isUSBNCM) return LinkKind::usb;
    if (facts.isWiFi) return LinkKind::wifi;
    if (facts.isEthernet) return LinkKind::ethernet;
    return LinkKind::unsupported;
}

LinkKind kind(const platform::Network& network, const std::string& interface) {
    return classify(facts(network, interface));
}

} // namespace lumivar::LinkClassifier
