#pragma once

#include "Base/Queue.h"
#include "LumivarSenderKit/session/routes/DiscoveredReceiver.h"
#include "LumivarSenderKit/session/routes/Route.h"
#include "Platform/discovery/ServiceBrowser.h"
#include "Platform/network/Network.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumivar::sender {

struct LocalInterface {
    std::string name;
    /// The IPv4 address and its mask; empty when there is none.
    std::string ip;
    std::string netmask;
    LinkKind kind = LinkKind::unsupported;
    /// Without their scopes.
    std::vector<std::string> v6 = {};

    bool operator==(const LocalInterface&) const = default;
};

struct RemoteAddress {
    std::string ip;
    /// The local interface on which the address was heard, when that is known.
    std::optional<std::string> via = std::nullopt;

    bool operator==(const RemoteAddress&) const = default;
};

/// Works out the ways to a receiver, best link first: Thunderbolt, USB, Ethernet, Wi-Fi.
///
/// Any thread may call. The work and the completions run on the planner's serial queue, and use only the network and
/// the browser, which must outlast them.
class RoutePlanner {
public:
    struct Selection {
        std::vector<Route> routes;
        /// The preferred kind had no route, so these are all routes.
        bool fellBack = false;

        bool operator==(const Selection&) const = default;
    };

    RoutePlanner(const platform::Network& network, platform::ServiceBrowser& browser, QueueRef queue);

    /// While on, only links that are trusted without a key take part in planning.
    bool cableOnly() const { return cableOnly_; }
    void setCableOnly(bool on) { cableOnly_ = on; }

    /// Listens for `wait` for the receiver's addresses on each usable interface, then plans.
    void routes(DiscoveredReceiver receiver, Duration wait, std::function<void(std::vector<Route>)> completion) const;
    /// The interfaces that are up and might lead to another computer.
    std::vector<LocalInterface> currentInterfaces() const;
    /// The kind that the route's interface has now. Trust rests on this, never on the planned kind.
    LinkKind verifiedKind(const Route& route) const;

    /// At most one route for each local interface; for a receiver on this computer, the loopback route alone.
    static std::vector<Route> plan(const std::vector<LocalInterface>& local, const std::vector<RemoteAddress>& remote,
                                   const std::string& loopbackName);
    static Selection select(const std::vector<Route>& routes, std::optional<LinkKind> prefer);
    /// The routes that `select` left out.
    static std::vector<Route> fallback(const std::vector<Route>& routes, std::optional<LinkKind> prefer);
    /// The distinct kinds, in order.
    static std::vector<LinkKind> kinds(const std::vector<Route>& routes);
    static bool belowFastest(std::optional<LinkKind> kind);
    /// The first of `available`, when that is a better link than the current one.
    static std::optional<LinkKind> upgrade(std::optional<LinkKind> from, const std::vector<LinkKind>& available);

private:
    const platform::Network& network_;
    platform::ServiceBrowser& browser_;
    const QueueRef queue_;
    std::atomic<bool> cableOnly_ = false;
};

} // namespace lumivar::sender
