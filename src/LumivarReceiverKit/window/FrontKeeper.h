#pragma once

#include "Base/Lifetime.h"
#include "Base/Queue.h"
#include "LumivarReceiverKit/window/StreamSurface.h"
#include "LumivarReceiverKit/window/input/InputCapture.h"
#include "Platform/power/Power.h"

namespace lumivar::receiver {

/// Gives a full-screen stream the keyboard again after whatever took it away: a wake, a visit to another desktop, the
/// sender's sleep. It leaves a user who has chosen another desktop alone. Main queue.
class FrontKeeper {
public:
    FrontKeeper(Queue& main, StreamSurface& surface, InputCapture& capture, const platform::Power& power);

    void surfaceChanged();
    /// A stream that was in front when the sender's display fell asleep comes back there when it wakes.
    void senderAsleep(bool asleep);
    void forgetSleep() { frontAtSleep_ = false; }

private:
    void bringToFront();
    void bringToFrontLater();
    void checkReturn(Duration since);
    void backToStream(Duration since);

    Queue& main_;
    StreamSurface& surface_;
    InputCapture& capture_;
    bool onActiveSpace_ = true;
    bool frontAtSleep_ = false;
    Subscription woke_;
    Lifetime lifetime_;
};

} // namespace lumivar::receiver
