#pragma once

#include "Base/Queue.h"
#include "Base/Signal.h"
#include "Base/Timer.h"
#include "LumivarSenderKit/session/routes/DiscoveredReceiver.h"
#include "Platform/discovery/ServiceBrowser.h"
#include "Platform/network/Network.h"

#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace lumivar::sender {

/// Keeps the list of the receivers that announce one service type. Runs on the queue it is given, the main queue.
class Discovery {
public:
    Discovery(std::string type, platform::ServiceBrowser& browser, platform::Network& network, QueueRef queue);

    /// Gets the whole list, ordered by name, whenever it changes.
    std::function<void(const std::vector<DiscoveredReceiver>&)> onChange;

    void start();
    /// Asks afresh for a receiver's port and addresses.
    void resolveAgain(const std::string& name);

private:
    /// A receiver as heard over one interface and address family.
    struct Sighting {
        platform::ServiceInstance instance;
        /// The browser remembers a service for minutes after its cable was pulled; such a sighting does not count.
        bool linkIsUp = true;
        std::optional<platform::ResolvedService> service;
        Subscription resolution;
        std::size_t failures = 0;
        Timer retry;
    };

    void found(const platform::ServiceInstance& instance);
    void removed(const platform::ServiceInstance& instance);
    void followLinks();
    void resolve(Sighting& sighting);
    void resolved(Sighting& sighting, const platform::ResolvedService& service);
    void failed(Sighting& sighting);
    void lost(const std::string& name);
    DiscoveredReceiver merged(const std::string& name, const platform::ResolvedService& newest) const;
    bool linkIsUp(unsigned interfaceIndex) const;
    void publish() const;

    const std::string type_;
    platform::ServiceBrowser& browser_;
    platform::Network& network_;
    const QueueRef queue_;
    /// In the order found. Callbacks refer to their sighting, which a list never moves.
    std::list<Sighting> sightings_;
    std::map<std::string, DiscoveredReceiver> receivers_;
    Subscription browsing_;
    Subscription linkChanges_;
};

} // namespace lumivar::sender
