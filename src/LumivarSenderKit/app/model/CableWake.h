#pragma once

#include "LumivarSenderKit/app/model/AutoConnect.h"
#include "LumivarSenderKit/app/model/LinkSurvey.h"

namespace lumivar::sender {

/// Plugging a monitor in wakes a sleeping or closed computer, and so should plugging in the receiver. To the system
/// that is only a network cable, so the app plays the user until the session is up. Main queue.
class CableWake {
public:
    CableWake(ModelContext& context, SessionKeeper& keeper, AutoConnect& autoConnect, LinkSurvey& survey);

    /// A computer that dozes off again right after the cable woke it is nudged anew.
    void systemWillSleep();

private:
    void cablePluggedIn();
    void wake();
    void startNudging();
    void nudge(std::size_t number);

    ModelContext& context_;
    SessionKeeper& keeper_;
    AutoConnect& autoConnect_;
    LinkSurvey& survey_;

    std::optional<Instant> pluggedAt_;
    std::vector<Timer> nudges_;
    Timer refresh_;
    Subscription cable_;
};

} // namespace lumivar::sender
