#pragma once

#include "Platform/discovery/ServiceBrowser.h"

#include <memory>

namespace lumivar::platform {

class AvahiLink;

/// Finds services through avahi-daemon. While the daemon is away every service counts as removed. Any thread may call.
class AvahiServiceBrowser final : public ServiceBrowser {
public:
    AvahiServiceBrowser();

    Subscription browse(const std::string& type, QueueRef queue,
                        std::function<void(Change, const ServiceInstance&)> onChange) override;
    Subscription resolve(const ServiceInstance& instance, QueueRef queue,
                         std::function<void(const std::optional<ResolvedService>&)> onResult) override;
    Subscription lookUp(const std::string& host, unsigned interfaceIndex, QueueRef queue,
                        std::function<void(const IPAddress&)> onAddress) override;

private:
    const std::shared_ptr<AvahiLink> link_;
};

} // namespace lumivar::platform
