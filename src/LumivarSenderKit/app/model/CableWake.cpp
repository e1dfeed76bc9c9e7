/*
 * With the screens asleep or the lid closed, a plugged cable is treated like a user at the
 * keyboard: it is reported as user activity and the pointer is nudged several times. The survey's
 * cable signal sets this off and has the links surveyed again a second later, unless a session
 * exists or auto-connect is off or paused. The time of the last wake is remembered, so that
 * falling asleep again soon afterwards starts the nudges once more.
 */
#include "LumivarSenderKit/app/model/CableWake.h"

#include "LumivarCore/services/Product.h"
#include "LumivarSenderKit/common/SenderLog.h"
#include "Platform/input/InputSink.h"
#include "Platform/power/Power.h"

#include <fmt/core.h>

#include <array>

namespace lumivar::sender {
namespace {

// Each delay counts from the same start, not from the nudge before, so a full round ends after 12
// s.
constexpr std::array nudgeDelays{1s, 3s, 5s, 8s, 12s};
constexpr auto dozingWindow = 20s;
/// The link is up before it has its addresses.
constexpr auto addressDelay = 1s;

} // namespace

CableWake::CableWake(ModelContext& context, SessionKeeper& keeper, AutoConnect& autoConnect, LinkSurvey& survey)
    : context_(context), keeper_(keeper), autoConnect_(autoConnect), survey_(survey),
      cable_(survey.cableChanged.connect([this](bool plugged) {
          if (plugged) cablePluggedIn();
      })) {}

void CableWake::systemWillSleep() {
    if (!pluggedAt_ || !context_.cableIsPlugged()) return;
    const Duration elapsed = context_.main.now() - *pluggedAt_;
    // The window runs from the plug, and a new round does not move it: 19 s after the plug still
    // nudges, 20 s no longer does.
    if (elapsed >= dozingWindow) return;
    logTimed(fmt::format("cable wake: falling back to sleep {} s after the plug; nudging again", elapsed / 1s));
    startNudging();
}

void CableWake::cablePluggedIn() {
    const bool lidClosed = context_.lidClosed();
    senderLog(fmt::format("cable plugged in; lid {}, screens asleep {}, session {}", lidText(lidClosed),
                          context_.screensAsleep, keeper_.session() != nullptr));
    if (keeper_.session() || !*context_.settings.autoConnect || autoConnect_.isPaused()) return;

    if (context_.screensAsleep || lidClosed) wake();
    // Behind a closed lid no display will ever report that it has woken.
    if (lidClosed) context_.screensAsleep = false;
    refresh_ = context_.main.after(addressDelay, [this] { survey_.refresh(); });
}

void CableWake::wake() {
    const int refusal =
        context_.system.power.declareUserActivity(Product::name() + ": the receiver's cable was plugged in");
    logTimed("asked the desktop to wake its screens: " + (refusal == 0 ? "ok" : fmt::format("refused {}", refusal)));
    pluggedAt_ = context_.main.now();
    startNudging();
}

void CableWake::startNudging() {
    // Emptied first, because a nudge takes its number from the size of the list.
    nudges_.clear();
    for (const auto delay : nudgeDelays)
        nudges_.push_back(context_.main.after(delay, [this, number = nudges_.size() + 1] { nudge(number); }));
}

void CableWake::nudge(std::size_t number) {
    // The cable may have been pulled since the timers were set.
    if (!context_.cableIsPlugged()) return;
    const auto capabilities = context_.system.power.wakeCapabilities();
    logTimed(fmt::format("cable wake: nudge {} of {} ({} wake, capabilities {})", number, nudgeDelays.size(),
                         platform::Power::isDarkWake(capabilities) ? "dark" : "full",
                         capabilities ? std::to_string(*capabilities) : "unreadable"));
    context_.system.input.nudgePointer();
}

} // namespace lumivar::sender
