/*
 * Finds the network interface that an address or an index belongs to, by asking the network for
 * its interfaces and filtering them. A name comes back only when exactly one candidate is left, so
 * no match and several matches both give none.
 */
#include "LumivarCore/transport/Interfaces.h"

#include <algorithm>
#include <set>

namespace lumivar::Interfaces {
namespace {

using platform::IPAddress;
using platform::NetworkInterface;

template <class Test>
std::optional<std::string> onlyInterface(const platform::Network& network, Test test) {
    std::vector<NetworkInterface> interfaces = network.interfaces();
    // std::not_fn calls through std::invoke, which lets loopbackName pass a pointer to member as
    // its test.
    std::erase_if(interfaces, std::not_fn(test));
    return interfaces.size() == 1 ? std::optional(interfaces.front().name) : std::nullopt;
}

} // namespace

std::optional<std::string> loopbackName(const platform::Network& network) {
    return onlyInterface(network, &NetworkInterface::isLoopback);
}

std::optional<std::string> name(const platform::Network& network, unsigned index) {
    return onlyInterface(network, [&](const NetworkInterface& interface) { return interface.index == index; });
}

std::optional<std::string> owningInterface(const platform::Network& network, const IPAddress& local) {
    return onlyInterface(network, [&](const NetworkInterface& interface) {
        // Scope 0 names no interface, so each one stays a candidate; fe80::1 with scope 4 can only
        // belong to interface 4.
        if (local.scope() != 0 && local.scope() != interface.index) return false;
        return std::ranges::any_of(interface.addresses, [&](const platform::InterfaceAddress& held) {
            return held.address.withoutScope() == local.withoutScope();
        });
    });
}

std::optional<std::string> localInterface(const platform::Network& network, const IPAddress& local,
                                          const IPAddress& peer) {
    const auto owner = owningInterface(network, local);
    return peer.isLoopback() || owner != loopbackName(network) ? owner : std::nullopt;
}

std::optional<std::string> reachingInterface(const platform::Network& network, const IPAddress& peer) {
    // A scoped address already names its link, so the neighbour table is not needed.
    if (peer.scope() != 0) return name(network, peer.scope());
    // A set, because one link may list the peer more than once; entries on two different links
    // leave the answer open.
    std::set<unsigned> links;
    for (const platform::Neighbour& neighbour : network.neighbours())
        if (neighbour.address == peer) links.insert(neighbour.interfaceIndex);
    return links.size() == 1 ? name(network, *links.begin()) : std::nullopt;
}

} // namespace lumivar::Interfaces
