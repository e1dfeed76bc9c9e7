#pragma once

#include "LumivarSenderKit/session/handover/HandoverOutcome.h"
#include "LumivarSenderKit/session/handover/LinkRecovery.h"

#include <functional>
#include <memory>
#include <optional>

namespace lumivar::sender {

class RunningStream;
class SessionLink;

/// Moves a running stream to another link, when asked to or because its link has died. Display, capture and encoders
/// stay as they are; only the connection and the configuration change. At most one move runs at a time. Main queue.
class LinkHandover {
public:
    struct Events {
        /// The stream is on its new link; the snapshot says so, and is yet to be published.
        std::function<void()> onMoved;
        std::function<void(bool resumed, LinkKind lost)> onRecovered;
    };

    LinkHandover(SessionContext& context, SessionLink& link, RunningStream& stream, Events events)
        : context_(context), link_(link), stream_(stream), events_(std::move(events)) {}

    /// Allows moves, if the receiver offers them. `key` is the pairing key that it proved.
    void prepare(const std::optional<Bytes>& key, std::optional<PixelSize> videoCap);

    bool isMoving() const { return planned_ || recovery_; }
    bool canMove(LinkKind to) const;
    bool move(LinkKind to, std::function<void(HandoverOutcome)> done);

    void mainConnectionClosed(const std::string& reason);
    /// To be called twice a second: a socket does not notice that its cable has been pulled.
    void checkLinkActive();

    /// The session is ending: drops the move without an outcome.
    void leave(const Bye& bye);
    void abandon(const std::string& reason);

private:
    struct PlannedMove {
        std::unique_ptr<Handoff> handoff;
        std::function<void(HandoverOutcome)> done;
        Timer deadline;
        /// The old link died during the switch, so the move ends as a recovery does.
        bool outlivedOldLink = false;
    };

    bool isPossible() const;
    bool canRecover() const;
    bool isSwitching() const { return planned_ && planned_->handoff->isSwitching(); }
    Handoff* handoff();
    void linkLost(const std::string& reason);
    void plannedMoveEnded(Handoff::Result result);
    void recoveryEnded(Handoff::Result result);
    void complete(const Handoff::NewLink& link, bool afterLoss);
    void giveUp(const Handoff::Failure& failure);

    SessionContext& context_;
    SessionLink& link_;
    RunningStream& stream_;
    const Events events_;
    std::optional<Handoff::Terms> terms_;
    std::optional<PlannedMove> planned_;
    std::unique_ptr<LinkRecovery> recovery_;
    int inactiveChecks_ = 0;
};

} // namespace lumivar::sender
