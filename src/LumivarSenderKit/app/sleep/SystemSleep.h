#pragma once

#include "Base/Signal.h"
#include "Platform/power/Power.h"

#include <functional>

namespace lumivar::sender {

/// Tells its owner that the computer is about to sleep, and holds the sleep back until the owner is ready. Main queue.
class SystemSleep {
public:
    explicit SystemSleep(platform::Power& power);

    /// The sleep goes ahead when `allow` is called or dropped. Without a handler it does so at once.
    std::function<void(std::function<void()> allow)> onSleep;

private:
    void delayNextSleep();
    void willSleep();

    platform::Power& power_;
    platform::PowerHold delay_;
    Subscription sleeping_;
    Subscription waking_;
};

} // namespace lumivar::sender
