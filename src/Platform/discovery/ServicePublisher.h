#pragma once

#include "Base/Queue.h"
#include "Platform/discovery/TextRecord.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace lumivar::platform {

struct ServiceDescription {
    static constexpr unsigned everyInterface = 0;

    std::string name;
    std::string type;
    unsigned interfaceIndex = everyInterface;
    std::uint16_t port = 0;
    TextRecord text;
};

struct PublishFailure {
    /// The discovery service's own error number.
    int code = 0;
    bool deniedByPolicy = false;
};

/// A service that is announced until this is destroyed.
class ServiceRegistration {
public:
    virtual ~ServiceRegistration() = default;
    virtual void setText(const TextRecord& text) = 0;
};

/// Announces DNS-SD services in the local domain. No call blocks.
class ServicePublisher {
public:
    /// None confirms that the service is announced. After a failure, which may also follow a confirmation, the
    /// registration is dead.
    using Reply = std::function<void(std::optional<PublishFailure>)>;

    virtual ~ServicePublisher() = default;

    /// A name that is taken is varied until it is unique. While there is no discovery service the registration waits
    /// for one. It is made, used and dropped on the queue on which it replies.
    [[nodiscard]] virtual std::unique_ptr<ServiceRegistration> publish(ServiceDescription service, QueueRef queue,
                                                                       Reply onReply) = 0;
};

} // namespace lumivar::platform
