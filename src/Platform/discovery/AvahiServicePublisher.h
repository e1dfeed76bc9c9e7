#pragma once

#include "Platform/discovery/ServicePublisher.h"

namespace lumivar::platform {

class AvahiLink;

/// Announces services through avahi-daemon. A registration fails when the daemon goes away. Any thread may call.
class AvahiServicePublisher final : public ServicePublisher {
public:
    AvahiServicePublisher();

    std::unique_ptr<ServiceRegistration> publish(ServiceDescription service, QueueRef queue, Reply onReply) override;

private:
    const std::shared_ptr<AvahiLink> link_;
};

} // namespace lumivar::platform
