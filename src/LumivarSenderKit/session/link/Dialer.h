#pragma once

#include "LumivarCore/transport/Connector.h"
#include "LumivarSenderKit/session/routes/Route.h"

#include <functional>
#include <memory>

namespace lumivar::sender {

class SessionContext;

/// Bound to the route's interface, so that the connection really runs over the link that it is trusted for.
Endpoint endpointFor(const Route& route, std::uint16_t port);

/// One attempt at a time to connect to the session's receiver. A connection that stands after its attempt was given up
/// (by another `dial`, by `cancel`, by destruction, or by the session's end) is closed. Main queue.
class Dialer {
public:
    using Completion = std::function<void(ConnectResult)>;

    explicit Dialer(SessionContext& context) : context_(context) {}
    Dialer(const Dialer&) = delete;
    Dialer& operator=(const Dialer&) = delete;

    /// The completion may destroy the dialer.
    void dial(const Route& route, Completion completion);
    void cancel() { pending_.reset(); }

private:
    SessionContext& context_;
    std::shared_ptr<Completion> pending_;
};

} // namespace lumivar::sender
