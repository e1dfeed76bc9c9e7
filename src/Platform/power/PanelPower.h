#pragma once

#include "Platform/power/Power.h"

#include <string>

namespace lumivar::platform {

/// The power of this computer's own panels, as its desktop switches them: all sleep and wake together. Main queue.
class PanelPower {
public:
    virtual ~PanelPower() = default;

    /// Whether the desktop can switch the panels off. If not, they count as awake.
    virtual bool canSleep() const = 0;
    virtual bool asleep() = 0;
    virtual void sleep() = 0;
    /// Lights the panels; false without a desktop to ask.
    virtual bool wake() = 0;
    /// Holds off the desktop's own blanking, naming `appName` and `reason` where the desktop shows its holders; empty
    /// where the desktop has none of its own to hold.
    virtual PowerHold keepAwake(const std::string& appName, const std::string& reason) = 0;
};

} // namespace lumivar::platform
