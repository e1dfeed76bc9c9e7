#pragma once

#include "Platform/power/Power.h"
#include "Platform/x11/X11Connection.h"

#include <memory>

namespace lumivar::platform {

/// The panels' power and the screen saver, as the X server controls them. Main queue.
class X11PanelPower {
public:
    X11PanelPower();

    /// Whether the server can switch the panels off (DPMS). If not, they count as awake.
    bool canSleep() const { return canSleep_; }
    bool asleep();
    void sleep();
    /// False without an X server.
    bool wake();
    PowerHold keepAwake();

private:
    void restoreSettings();

    std::shared_ptr<X11Connection> connection_;
    bool canSleep_ = false;
    bool canSuspend_ = false;
    /// The user has DPMS off, and it is on only for the present sleep.
    bool borrowed_ = false;
};

} // namespace lumivar::platform
