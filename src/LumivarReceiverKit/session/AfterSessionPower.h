#pragma once

#include "Base/Lifetime.h"
#include "Base/Queue.h"
#include "LumivarReceiverKit/session/AfterSession.h"
#include "Platform/input/InputIdle.h"
#include "Platform/power/Power.h"

#include <functional>

namespace lumivar::receiver {

/// Carries out an `AfterSession`: blacks the panel out at once and acts a moment later, unless a sender has come back
/// or somebody is working at this computer. Main queue.
class AfterSessionPower {
public:
    struct Surroundings {
        QueueRef mainQueue;
        platform::Power& power;
        const platform::InputIdle& idle;
        /// A stream in a window is a guest on this desktop, and never takes the computer down with it.
        bool windowed = false;
        std::function<bool()> hasSession;
        std::function<bool()> endedInFront;
        std::function<void(Instant keysSince)> coverUntilAsleep;
    };

    explicit AfterSessionPower(Surroundings surroundings) : here_(std::move(surroundings)) {}

    void afterSessionDisplay(AfterSession after);

private:
    void sleepPanelAfterSession(AfterSession after, Instant end);

    const Surroundings here_;
    Lifetime lifetime_;
};

} // namespace lumivar::receiver
