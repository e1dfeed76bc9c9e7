#pragma once

#include "LumivarSenderKit/app/model/SessionKeeper.h"

namespace lumivar::sender {

/// Makes the receiver behave like a monitor: whenever the Thunderbolt cable leads to the last one used, it shows this
/// computer. A user who ends the session has the last word until they connect, pull the cable, or the receiver goes
/// away. Main queue.
class AutoConnect {
public:
    AutoConnect(ModelContext& context, SessionKeeper& keeper);

    /// The kind of link that a session to a receiver reachable over `kinds`, best first, would take.
    static std::optional<LinkKind> linkToTake(const std::vector<LinkKind>& kinds, std::optional<LinkKind> pinned);
    /// How long the next attempt waits after so many that have failed: 3 s, doubled each time, at most a minute.
    static Duration retryDelay(int failures);

    bool isPaused() const { return paused_; }
    void connectIfPossible();
    void retryLater();
    void cancelRetry() { retry_.cancel(); }
    void startAfresh();

private:
    ModelContext& context_;
    SessionKeeper& keeper_;
    bool paused_ = false;
    /// Retries since the last stream.
    int failures_ = 0;
    Timer retry_;
    std::vector<Subscription> subscriptions_;
};

} // namespace lumivar::sender
