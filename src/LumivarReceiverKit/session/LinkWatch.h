#pragma once

#include "LumivarReceiverKit/session/SessionContext.h"
#include "Platform/network/Network.h"

namespace lumivar::receiver {

/// TCP takes seconds to notice a pulled cable, and meanwhile the picture merely looks frozen. This watches the
/// interface and the sender's silence, so that the user is told at once. Session queue.
class LinkWatch {
public:
    /// With `endsWhenUnplugged` there is no other link to wait for.
    LinkWatch(SessionContext session, const platform::Network& network, bool endsWhenUnplugged);

    void start();
    void stop() { timer_.cancel(); }

    void noteMessage() { lastHeard_ = session_.queues.now(); }
    Duration silence() const { return session_.queues.now() - lastHeard_; }

private:
    void tick();
    bool linkIsDown();

    const SessionContext session_;
    const platform::Network& network_;
    const bool endsWhenUnplugged_;
    Instant lastHeard_;
    /// Remembered, because an interface that has lost its address can no longer be told from the connection.
    std::optional<std::string> linkName_;
    /// The connection that `linkName_` was read from.
    std::weak_ptr<Connection> named_;
    int downChecks_ = 0;
    bool waiting_ = false;
    Timer timer_;
};

} // namespace lumivar::receiver
