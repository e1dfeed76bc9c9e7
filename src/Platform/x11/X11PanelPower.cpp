/*
 * Switches the panels off and on through DPMS and holds off the screen saver on request, all over
 * one shared X connection. Where DPMS was disabled, sleep() enables it for the time being, and
 * asleep(), which wake() also calls, disables it again once it finds the panel on. Without a
 * connection both abilities stay false and no request is sent.
 */
#include "Platform/x11/X11PanelPower.h"

#include "Base/Log.h"

#include <utility>

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>

namespace lumivar::platform {
namespace {

struct PanelState {
    CARD16 level = DPMSModeOn;
    BOOL enabled = False;
};

PanelState readState(Display* display) {
    PanelState state;
    DPMSInfo(display, &state.level, &state.enabled);
    return state;
}

/// Stops the server's screen saver and panel timers. The server counts these, and forgets them if we crash.
class Suspension {
public:
    explicit Suspension(std::shared_ptr<X11Connection> connection) : connection_(std::move(connection)) { set(True); }
    ~Suspension() { set(False); }

private:
    void set(Bool suspended) {
        XScreenSaverSuspend(connection_->get(), suspended);
        XFlush(connection_->get());
    }

    // Shared, so that the connection is still open when the destructor asks the server to resume,
    // even if the hold outlives the X11PanelPower.
    std::shared_ptr<X11Connection> connection_;
};

} // namespace

X11PanelPower::X11PanelPower() : connection_(X11Connection::openOrLog("power: no control of the panels")) {
    if (!connection_) return;
    canSleep_ = connection_->hasExtension(DPMSExtensionName) && DPMSCapable(connection_->get());
    canSuspend_ = connection_->hasExtension(ScreenSaverName);
}

bool X11PanelPower::asleep() {
    if (!canSleep_) return false;
    const PanelState state = readState(connection_->get());
    // With DPMS disabled the level does not count, and the panel is taken to be on.
    const bool asleep = state.enabled && state.level != DPMSModeOn;
    if (!asleep) restoreSettings();
    return asleep;
}

void X11PanelPower::sleep() {
    if (!canSleep_) return logLine("power: the panel stays on: it takes Xorg with the DPMS extension to switch it off");
    auto* display = connection_->get();
    // The server refuses to force a level while DPMS is disabled, so it has to be enabled first.
    if (!readState(display).enabled) {
        DPMSEnable(display);
        borrowed_ = true;
    }
    DPMSForceLevel(display, DPMSModeOff);
    connection_->forgetErrors();
}

bool X11PanelPower::wake() {
    if (!connection_) return false;
    if (asleep()) DPMSForceLevel(connection_->get(), DPMSModeOn);
    XResetScreenSaver(connection_->get());
    XFlush(connection_->get());
    return true;
}

PowerHold X11PanelPower::keepAwake(const std::string&, const std::string&) {
    return canSuspend_ ? PowerHold(std::make_shared<Suspension>(connection_)) : PowerHold();
}

void X11PanelPower::restoreSettings() {
    // Clears the flag as it reads it, so DPMS is disabled once for each borrowing, and not at all
    // if sleep() found it enabled.
    if (!std::exchange(borrowed_, false)) return;
    DPMSDisable(connection_->get());
    XFlush(connection_->get());
}

} // namespace lumivar::platform
