#pragma once

#include "LumivarSenderKit/app/model/SessionKeeper.h"

namespace lumivar::sender {

/// Makes the receiver behave like a monitor: whenever the Thunderbolt cable leads to the last one used, it shows this
/// computer. A user who ends the session has the last word until they connect, pull the cable, or the receiver goes
/// away. Main queue.
class AutoConnect {
public:
    AutoConnect(ModelContext& context, SessionKeeper& keeper);

    bool isPaused() const { return paused_; }
    void connectIfPossible();
    void retryLater();
    void cancelRetry() { retry_.cancel(); }
    void startAfresh();

private:
    bool reachableByCable(const DiscoveredReceiver& receiver) const;

    ModelContext& context_;
    SessionKeeper& keeper_;
    bool paused_ = false;
    /// Retries since the last stream.
    int failures_ = 0;
    Timer retry_;
    std::vector<Subscription> subscriptions_;
};

} // namespace lumivar::sender
