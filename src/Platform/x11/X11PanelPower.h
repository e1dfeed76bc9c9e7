#pragma once

#include "Platform/power/PanelPower.h"
#include "Platform/x11/X11Connection.h"

#include <memory>

namespace lumivar::platform {

/// The panels' power and the screen saver, as the X server controls them. Main queue.
class X11PanelPower final : public PanelPower {
public:
    X11PanelPower();

    /// The server can switch the panels off with DPMS.
    bool canSleep() const override { return canSleep_; }
    bool asleep() override;
    void sleep() override;
    /// Also restarts the server's screen saver timer.
    bool wake() override;
    /// The X server keeps no list of holders, so nothing is named to it.
    PowerHold keepAwake(const std::string& appName, const std::string& reason) override;

private:
    void restoreSettings();

    std::shared_ptr<X11Connection> connection_;
    bool canSleep_ = false;
    bool canSuspend_ = false;
    /// The user has DPMS off, and it is on only for the present sleep.
    bool borrowed_ = false;
};

} // namespace lumivar::platform
