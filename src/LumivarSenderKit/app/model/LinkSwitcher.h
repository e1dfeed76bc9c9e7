#pragma once

#include "LumivarSenderKit/app/model/FasterLinkTries.h"
#include "LumivarSenderKit/app/model/LinkSurvey.h"
#include "LumivarSenderKit/app/model/SessionKeeper.h"

namespace lumivar::sender {

/// Moves the running stream to the link that the user pins, or else to the fastest there is: live where it can, and by
/// a restart where it cannot. Main queue.
class LinkSwitcher {
public:
    LinkSwitcher(ModelContext& context, SessionKeeper& keeper, LinkSurvey& survey);

    void setLink(std::optional<LinkKind> kind);

private:
    void surveyed(const LinkSurvey::Result& result);
    void streamingBegan();
    void resumed(LinkKind lost, LinkKind now);

    /// The display session, unless it is on its way to another link already.
    SenderSession* movableSession() const;
    void tryFasterLink();
    void fasterMoveFinished(HandoverOutcome outcome, const std::string& receiver, LinkKind kind);
    void pinnedMoveFinished(HandoverOutcome outcome, LinkKind kind);
    void recheckAfter(Duration delay);

    ModelContext& context_;
    AppState& state_;
    SessionKeeper& keeper_;
    LinkSurvey& survey_;

    /// Outlasts a session, so that a restart does not shorten the pauses.
    std::optional<FasterLinkTries> tries_;
    /// The faster link for whose sake the session restarts.
    std::optional<LinkKind> awaited_;
    Timer recheck_;
    std::vector<Subscription> subscriptions_;
    Lifetime lifetime_;
};

} // namespace lumivar::sender
