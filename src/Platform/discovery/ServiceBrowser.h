#pragma once

#include "Base/Queue.h"
#include "Base/Signal.h"
#include "Platform/discovery/TextRecord.h"
#include "Platform/network/IPAddress.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace lumivar::platform {

/// One sighting of a service. A host is seen once for each interface and address family over which it is heard.
struct ServiceInstance {
    std::string name;
    std::string type;
    unsigned interfaceIndex = 0;
    AddressFamily family = AddressFamily::v4;

    bool operator==(const ServiceInstance&) const = default;
};

struct ResolvedService {
    std::string host;
    std::uint16_t port = 0;
    std::optional<IPAddress> address;
    TextRecord text;
};

/// Finds DNS-SD services and hosts in the local domain.
///
/// No call blocks. Each query answers on the queue it was given for as long as its subscription is held, and is made
/// and dropped on that queue. A link-local IPv6 address carries the scope of the interface on which it was heard.
class ServiceBrowser {
public:
    enum class Change { found, removed };

    virtual ~ServiceBrowser() = default;

    [[nodiscard]] virtual Subscription browse(const std::string& type, QueueRef queue,
                                              std::function<void(Change, const ServiceInstance&)> onChange) = 0;
    /// Answers again whenever the service's records change, and with none after 5 s without them.
    [[nodiscard]] virtual Subscription resolve(const ServiceInstance& instance, QueueRef queue,
                                               std::function<void(const std::optional<ResolvedService>&)> onResult) = 0;
    /// Answers with the addresses, of either family, that the host announces on one interface.
    [[nodiscard]] virtual Subscription lookUp(const std::string& host, unsigned interfaceIndex, QueueRef queue,
                                              std::function<void(const IPAddress&)> onAddress) = 0;
};

} // namespace lumivar::platform
