/*
 * Plans routes by pairing this computer's interfaces with the receiver's addresses. The
 * asynchronous routes call gathers usable interfaces, listens for the host on each, adds the
 * announced addresses and passes everything to the static plan. The other static functions work on
 * finished plans: select and fallback split one by preferred kind, while kinds, belowFastest and
 * upgrade compare link kinds by their place in one preference order.
 */
#include "LumivarSenderKit/session/routes/RoutePlanner.h"

#include "LumivarCore/transport/Interfaces.h"
#include "LumivarCore/transport/LinkClassifier.h"

#include <algorithm>
#include <array>

namespace lumivar::sender {
namespace {

using platform::AddressFamily;
using platform::IPAddress;

// Both the order of planned routes and the ranks come from this array, where a lower index is a
// better link. Kinds left out, such as loopback, have no rank and get no route from the interface
// loop in plan.
constexpr std::array preferenceOrder{LinkKind::thunderbolt, LinkKind::usb, LinkKind::ethernet, LinkKind::wifi};

/// The place in the preference order, for a kind that has one.
std::optional<std::size_t> rank(std::optional<LinkKind> kind) {
    for (std::size_t place = 0; place < preferenceOrder.size(); ++place)
        if (preferenceOrder[place] == kind) return place;
    return std::nullopt;
}

bool isV4(const std::string& text) {
    return text.find(':') == std::string::npos && IPAddress::parse(text);
}

// The remote's scope is cut off because v6 holds unscoped text: "fe80::1%en0" is compared as
// "fe80::1". Without a "%", find gives npos and substr keeps the whole text. The empty check keeps
// an interface without IPv4 from matching an empty address.
bool owns(const LocalInterface& interface, const RemoteAddress& remote) {
    return (!interface.ip.empty() && interface.ip == remote.ip) ||
           std::ranges::count(interface.v6, remote.ip.substr(0, remote.ip.find('%'))) > 0;
}

/// Where an address was heard counts for more than its subnet: every link-local link has the same one.
const RemoteAddress* addressOn(const LocalInterface& interface, const std::vector<RemoteAddress>& remote) {
    const auto own = IPAddress::parse(interface.ip);
    const auto netmask = IPAddress::parse(interface.netmask);
    // IPv4 is tried over the whole list before any IPv6 address. An address heard on en1 is never
    // taken for en0, even if the subnets match; the subnet decides only when via is unknown.
    for (const RemoteAddress& address : remote) {
        if (!own || !netmask || !isV4(address.ip)) continue;
        if (address.via ? address.via == interface.name : own->sharesSubnet(*IPAddress::parse(address.ip), *netmask))
            return &address;
    }
    // IPv6 needs a known interface, so announced addresses, which carry no via, are not matched
    // here.
    for (const RemoteAddress& address : remote)
        if (!isV4(address.ip) && address.via == interface.name) return &address;
    return nullptr;
}

std::vector<LocalInterface> localInterfaces(const platform::Network& network) {
    std::vector<LocalInterface> interfaces;
    for (const platform::NetworkInterface& interface : network.interfaces()) {
        if (!interface.isUp || interface.isLoopback || interface.addresses.empty()) continue;
        LocalInterface local{.name = interface.name, .kind = LinkClassifier::kind(network, interface.name)};
        for (const auto& [address, netmask] : interface.addresses) {
            if (address.family() == AddressFamily::v6) {
                local.v6.push_back(address.withoutScope().text());
            } else {
                // With several IPv4 addresses on one interface, the last one and its mask are
                // kept.
                local.ip = address.text();
                local.netmask = netmask.text();
            }
        }
        // An interface with IPv6 only and an unsupported kind is dropped as a tunnel, unless it
        // has bridge members.
        const bool isTunnel = local.ip.empty() && local.kind == LinkKind::unsupported &&
                              network.hardware(interface.name).bridgeMembers.empty();
        if (!isTunnel) interfaces.push_back(std::move(local));
    }
    return interfaces;
}

/// Collects a host's addresses on some interfaces for as long as it lives.
class HostLookUp {
public:
    // The callbacks hold this, so the object must stay at one address while queries are open;
    // routes keeps it on the heap for that reason. An empty host starts no query.
    HostLookUp(const platform::Network& network, platform::ServiceBrowser& browser, const QueueRef& queue,
               const std::string& host, const std::vector<LocalInterface>& interfaces) {
        if (host.empty()) return;
        for (const platform::NetworkInterface& interface : network.interfaces()) {
            if (std::ranges::count(interfaces, interface.name, &LocalInterface::name) == 0) continue;
            queries_.push_back(
                browser.lookUp(host, interface.index, queue, [this, via = interface.name](const IPAddress& address) {
                    addresses_.push_back({address.text(), via});
                }));
        }
    }

    bool isListening() const { return !queries_.empty(); }

    std::vector<RemoteAddress> finish() {
        // The queries end before the vector they append to is moved out.
        queries_.clear();
        return std::move(addresses_);
    }

private:
    std::vector<RemoteAddress> addresses_;
    std::vector<Subscription> queries_;
};

std::vector<Route> filtered(std::vector<Route> routes, const auto& keep) {
    std::erase_if(routes, std::not_fn(keep));
    return routes;
}

} // namespace

RoutePlanner::RoutePlanner(const platform::Network& network, platform::ServiceBrowser& browser, QueueRef queue)
    : network_(network), browser_(browser), queue_(std::move(queue)) {}

void RoutePlanner::routes(DiscoveredReceiver receiver, Duration wait,
                          std::function<void(std::vector<Route>)> completion) const {
    // The closure copies the cable-only setting at the time of the call, so a later change affects
    // only later plans. It captures no pointer to the planner itself, which may be gone when it
    // runs.
    queue_->post([&network = network_, &browser = browser_, queue = queue_, cableOnly = cableOnly(),
                  receiver = std::move(receiver), wait, completion = std::move(completion)] {
        std::vector<LocalInterface> usable = localInterfaces(network);
        std::erase_if(usable, [&](const LocalInterface& interface) {
            return interface.kind == LinkKind::unsupported || (cableOnly && !trustedWithoutKey(interface.kind));
        });
        auto lookUp = std::make_unique<HostLookUp>(network, browser, queue, receiver.host, usable);
        // The whole wait, however soon an answer comes: the first need not be from the best link.
        const Duration delay = lookUp->isListening() ? wait : Duration::zero();
        queue->postAfter(delay, [lookUp = std::move(lookUp), usable, announced = receiver.addresses, completion,
                                 loopback = Interfaces::loopbackName(network).value_or("")] {
            std::vector<RemoteAddress> remote = lookUp->finish();
            // Announced addresses come after the heard ones, so when both fit an interface,
            // addressOn returns the heard one.
            for (const std::string& address : announced)
                remote.push_back({address});
            completion(plan(usable, remote, loopback));
        });
    });
}

std::vector<LocalInterface> RoutePlanner::currentInterfaces() const {
    return localInterfaces(network_);
}

LinkKind RoutePlanner::verifiedKind(const Route& route) const {
    // Only the loopback kind is taken from the route. Any other is classified anew, since an
    // interface may have changed since planning.
    return route.kind == LinkKind::loopback ? LinkKind::loopback : LinkClassifier::kind(network_, route.interface);
}

std::vector<Route> RoutePlanner::plan(const std::vector<LocalInterface>& local,
                                      const std::vector<RemoteAddress>& remote, const std::string& loopbackName) {
    // One address in common with this computer is enough to discard all other routes.
    for (const RemoteAddress& address : remote)
        if (std::ranges::any_of(local, [&](const LocalInterface& interface) { return owns(interface, address); }))
            return {{loopbackName, "127.0.0.1", LinkKind::loopback}};

    std::vector<Route> routes;
    // The outer loop over kinds puts better links first; interfaces of the same kind keep their
    // local order.
    for (const LinkKind kind : preferenceOrder)
        for (const LocalInterface& interface : local)
            if (const RemoteAddress* address = interface.kind == kind ? addressOn(interface, remote) : nullptr)
                routes.push_back({interface.name, address->ip, kind});
    return routes;
}

RoutePlanner::Selection RoutePlanner::select(const std::vector<Route>& routes, std::optional<LinkKind> prefer) {
    std::vector<Route> preferred = filtered(routes, [&](const Route& route) { return route.kind == prefer; });
    // No preference matches no route, so all routes are returned with fellBack false. A preference
    // without a route gives the same routes with fellBack true.
    if (preferred.empty()) return {routes, prefer.has_value()};
    return {std::move(preferred), false};
}

std::vector<Route> RoutePlanner::fallback(const std::vector<Route>& routes, std::optional<LinkKind> prefer) {
    std::vector<Route> others = filtered(routes, [&](const Route& route) { return route.kind != prefer; });
    // If nothing was removed, select had already returned every route, so there is nothing to fall
    // back to. For Thunderbolt and Wi-Fi routes with Wi-Fi preferred, this gives the Thunderbolt
    // one.
    return others.size() < routes.size() ? others : std::vector<Route>();
}

std::vector<LinkKind> RoutePlanner::kinds(const std::vector<Route>& routes) {
    std::vector<LinkKind> kinds;
    for (const Route& route : routes)
        if (std::ranges::count(kinds, route.kind) == 0) kinds.push_back(route.kind);
    return kinds;
}

bool RoutePlanner::belowFastest(std::optional<LinkKind> kind) {
    // Thunderbolt has rank 0 and USB 1, so USB is below the fastest. An absent or unranked kind
    // counts as 0 and is not.
    return rank(kind).value_or(0) > 0;
}

std::optional<LinkKind> RoutePlanner::upgrade(std::optional<LinkKind> from, const std::vector<LinkKind>& available) {
    if (available.empty()) return std::nullopt;
    // Only the first entry is looked at, so the list must be best first, as kinds gives it for a
    // plan. From Wi-Fi (3) with USB (1) in front the answer is USB; from USB with Wi-Fi in front
    // it is none.
    const auto current = rank(from), offered = rank(available.front());
    return current && offered && *offered < *current ? std::optional(available.front()) : std::nullopt;
}

} // namespace lumivar::sender
