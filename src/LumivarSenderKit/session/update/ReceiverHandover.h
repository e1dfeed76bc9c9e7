#pragma once

#include "Base/Lifetime.h"
#include "LumivarCore/transport/Connector.h"
#include "LumivarCore/wire/Welcome.h"
#include "LumivarSenderKit/session/routes/Discovery.h"
#include "LumivarSenderKit/session/routes/RoutePlanner.h"
#include "Platform/posix/Files.h"

#include <map>
#include <memory>
#include <set>

namespace lumivar::sender {

/// The receiver build that brings a receiver of the earlier product over to this one: it installs the successor that
/// it carries in its turn.
struct CarriedBridge {
    platform::Path zip;
    std::string build;

    static std::optional<CarriedBridge> ofThisApp();
};

/// Whether a receiver that answered the probe gets the bridge: it must take updates over the wire that we speak, sit
/// on a link that others do not share, and run an older build. Pure.
bool takesBridge(const std::string& bridgeBuild, const std::optional<Welcome>& welcome, LinkKind verifiedKind);

/// Brings receivers of the earlier product, which announce their own service type, over to this one: finds them on
/// the cable, asks each for its build with a short probe, and sends the bridge to those that run an older one. Works
/// outside any session for the life of the app, and reports only through the log. Main queue; the probes run on a
/// serial queue of their own.
class ReceiverHandover {
public:
    struct Services {
        platform::ServiceBrowser& browser;
        platform::Network& network;
        const RoutePlanner& planner;
        Connector& connector;
        QueueRef main;
        /// For the probes, their deadlines and reading the bridge.
        QueueRef queue;
    };

    /// The earlier product's name, which its receivers announce whatever this product is called now.
    static constexpr const char* earlierName = "Lumivar";
    static constexpr const char* earlierType = "_lumivar._tcp";
    /// A receiver that failed this many times is left alone until the app starts again.
    static constexpr int attempts = 5;
    static constexpr Duration routeWait = 500ms;
    static constexpr Duration connectTimeout = 3s;
    static constexpr Duration welcomeDeadline = 10s;
    static constexpr Duration retryPause = 15s;

    /// None without a bridge.
    static std::unique_ptr<ReceiverHandover> make(std::optional<CarriedBridge> bridge, Services services);

    ReceiverHandover(CarriedBridge bridge, Services services);

    void start();
    /// The receivers that discovery lists now.
    void changed(const std::vector<DiscoveredReceiver>& receivers);

private:
    /// Called on the main queue, wherever it was made.
    using Finish = std::function<void(bool ok)>;

    void planned(const std::string& key, const DiscoveredReceiver& receiver, const std::vector<Route>& routes);
    void finished(const std::string& key, bool ok);
    /// The steps after the connection has been made, which need nothing of this object. On the probe's queue.
    static void probe(const ConnectionRef& connection, const std::string& name, const Route& route,
                      const CarriedBridge& bridge, const Services& services, const Finish& finish);
    static void offer(const Bytes& payload, const std::string& name, const Route& route, const CarriedBridge& bridge,
                      const Services& services, const Finish& finish);

    const CarriedBridge bridge_;
    const Services services_;
    Discovery discovery_;
    /// Done with: sent the bridge, or found to need none.
    std::set<std::string> asked_;
    std::set<std::string> asking_;
    std::map<std::string, int> failures_;
    std::vector<DiscoveredReceiver> latest_;
    Lifetime lifetime_;
};

} // namespace lumivar::sender
