/*
 * Closes the session before the system sleeps and connects again after a wake. The system's
 * permission to sleep is held in `allowSleep_` until the session has ended or two seconds have
 * passed. Wakes of the system and of the displays meet in `screensWoke`, whose delayed step
 * reconnects. `screensAsleep` in the shared context tells that step whether the displays have gone
 * dark again meanwhile.
 */
#include "LumivarSenderKit/app/model/SleepCycle.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/MachineFacts.h"

#include <fmt/core.h>

namespace lumivar::sender {
namespace {

constexpr auto goodbyeLimit = 2s;
/// The links need a moment after a wake.
constexpr auto reconnectDelay = 2s;

} // namespace

SleepCycle::SleepCycle(ModelContext& context, SessionKeeper& keeper, AutoConnect& autoConnect, CableWake& cableWake)
    : context_(context), keeper_(keeper), autoConnect_(autoConnect), cableWake_(cableWake),
      systemSleep_(context.system.power) {
    platform::Power& power = context.system.power;
    context.screensAsleep = power.displaysAsleep();
    systemSleep_.onSleep = [this](std::function<void()> allow) { prepareForSleep(std::move(allow)); };

    // Sessions can end at other times too; then no permission is held and the call does nothing.
    subscriptions_.push_back(keeper.ended.connect([this] { allowSleep(); }));
    subscriptions_.push_back(power.didWake().connect([this] { systemWoke(); }));
    subscriptions_.push_back(power.displaysAsleepChanged().connect([this](bool asleep) {
        logTimed(asleep ? "screens asleep" : "screens awake");
        if (asleep)
            screensSlept();
        else
            screensWoke();
    }));
    subscriptions_.push_back(power.screenLockedChanged().connect(
        [](bool locked) { logTimed(locked ? "screen locked" : "screen unlocked"); }));
}

void SleepCycle::prepareForSleep(std::function<void()> allow) {
    SenderSession* const session = keeper_.session();
    logTimed(fmt::format("going to sleep; lid {}, session {}", lidText(context_.lidClosed()), session != nullptr));
    cableWake_.systemWillSleep();
    // Set ahead of the displays' own notice, so that a reconnect still pending from a recent wake
    // gives up.
    context_.screensAsleep = true;
    autoConnect_.cancelRetry();
    keeper_.forgetReconnect();
    if (!session) return allow();

    // Stored before the session is closed, so that it is there however soon the session ends.
    allowSleep_ = std::move(allow);
    sleepDeadline_ = context_.main.after(goodbyeLimit, [this] { allowSleep(); });
    const std::string& mac = ComputerName::current();
    session->close(L10n::t(mac + " went to sleep", mac + "이(가) 잠자기에 들어갔습니다"), std::nullopt);
}

void SleepCycle::allowSleep() {
    // Whichever comes first, the session's end or the deadline, takes the function out, so it is
    // called once.
    if (const auto allow = std::exchange(allowSleep_, nullptr)) allow();
}

void SleepCycle::systemWoke() {
    const bool lidClosed = context_.lidClosed();
    const bool cable = context_.cableIsPlugged();
    const bool displaysAsleep = context_.system.power.displaysAsleep();
    logTimed(fmt::format("woke; lid {}, cable {}, main display asleep {}", lidText(lidClosed), cable ? "in" : "out",
                         displaysAsleep));
    if (keeper_.session()) keeper_.session()->systemWoke();
    // With the lid closed the receiver is the display, and waiting for one to wake would be waiting for ourselves.
    if ((lidClosed && cable) || !displaysAsleep) screensWoke();
}

void SleepCycle::screensSlept() {
    context_.screensAsleep = true;
    if (keeper_.session()) keeper_.session()->displaysSlept();
}

void SleepCycle::screensWoke() {
    context_.screensAsleep = false;
    if (keeper_.session()) keeper_.session()->displaysWoke();
    context_.main.postAfter(reconnectDelay, lifetime_.guard([this] {
        // Nothing here cancels the posted task, so it checks on its turn whether a session has
        // come up or the displays have gone to sleep within the two seconds.
        if (keeper_.session() || context_.screensAsleep) return;
        if (!keeper_.reconnectNow()) autoConnect_.connectIfPossible();
    }));
}

} // namespace lumivar::sender
