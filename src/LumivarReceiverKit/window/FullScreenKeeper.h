#pragma once

#include "Base/Queue.h"
#include "LumivarReceiverKit/window/StreamSurface.h"
#include "Platform/power/Power.h"

#include <functional>

namespace lumivar::receiver {

/// Gets a window into full screen and keeps it there: a request can go unheard while the screen is dark or locked, and
/// a window manager lets the user take it out again. Main queue.
class FullScreenKeeper {
public:
    /// For a window that has just asked. `onReady` is called when full screen has come, and also when the window stays
    /// in view without it: a picture in a frame is better than none.
    FullScreenKeeper(Queue& main, StreamSurface& surface, const platform::Power& power, std::function<void()> onReady);

    void surfaceChanged();
    /// For a stream that is configured anew.
    void checkSoon();

private:
    void askAgain();
    void check();
    void scheduleCheck(Duration delay);
    void scheduleRetry();

    Queue& main_;
    StreamSurface& surface_;
    std::function<void()> onReady_;
    bool isFullScreen_ = false;
    int misses_ = 0;
    Instant askedSince_;
    Timer retry_;
    Subscription woke_;
    Subscription unlocked_;
};

} // namespace lumivar::receiver
