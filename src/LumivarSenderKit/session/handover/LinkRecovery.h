#pragma once

#include "Base/Timer.h"
#include "LumivarSenderKit/session/handover/Handoff.h"

#include <memory>

namespace lumivar::sender {

/// Looks for any link that can take over from one that died, in as many passes as fit into the 8 s for which the
/// receiver keeps the session. Main queue.
class LinkRecovery {
public:
    /// Starts at once. `onDone` runs once, on a later turn, and may destroy the recovery.
    LinkRecovery(SessionContext& context, Route lost, Handoff::Terms terms,
                 std::function<void(Handoff::Result)> onDone);

    /// The pass that is under way or about to begin.
    Handoff& handoff() { return *pass_; }

private:
    void preparePass();
    void plan(Duration wait);
    void watchForStall();
    void passEnded(Handoff::Result result);
    void deadlinePassed();
    bool hasTimeLeft() const;

    SessionContext& context_;
    const Route lost_;
    const Handoff::Terms terms_;
    const std::function<void(Handoff::Result)> onDone_;
    const Instant triesUntil_;
    std::unique_ptr<Handoff> pass_;
    /// The pause before this pass, or the watch on its progress.
    Timer passTimer_;
    Timer deadline_;
};

} // namespace lumivar::sender
