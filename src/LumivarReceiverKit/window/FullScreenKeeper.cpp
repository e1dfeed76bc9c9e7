#include "LumivarReceiverKit/window/FullScreenKeeper.h"

#include "LumivarReceiverKit/session/display/ReceiverLog.h"

#include <fmt/core.h>

namespace lumivar::receiver {

namespace {

constexpr int quickRetries = 10;
constexpr Duration quickRetry = 1500ms;
constexpr Duration slowRetry = 5s;
constexpr Duration afterLeaving = 300ms;
constexpr Duration afterWakeOrUnlock = 500ms;
constexpr Duration afterReconfiguring = 100ms;

} // namespace

FullScreenKeeper::FullScreenKeeper(Queue& main, StreamSurface& surface, const platform::Power& power,
                                   std::function<void()> onReady)
    : main_(main), surface_(surface), onReady_(std::move(onReady)), askedSince_(main.now()) {
    const auto hurryWhenOver = [this](bool blocked) {
        if (!blocked && retry_.pending()) scheduleCheck(afterWakeOrUnlock);
    };
    woke_ = power.displaysAsleepChanged().connect(hurryWhenOver);
    unlocked_ = power.screenLockedChanged().connect(hurryWhenOver);
    scheduleRetry();
}

void FullScreenKeeper::surfaceChanged() {
    // What a window manager does with a window out of sight is its own affair.
    if (!surface_.isOnActiveSpace() || surface_.isFullScreen() == isFullScreen_) return;
    isFullScreen_ = surface_.isFullScreen();
    if (!isFullScreen_) {
        retry_ = main_.after(afterLeaving, [this] {
            askedSince_ = main_.now();
            askAgain();
        });
        return;
    }
    retry_.cancel();
    if (const int misses = std::exchange(misses_, 0))
        receiverLog(
            fmt::format("Full screen after {:.1f} s, {} tries more", toSeconds(main_.now() - askedSince_), misses));
    onReady_();
}

void FullScreenKeeper::checkSoon() {
    if (!surface_.isFullScreen() && !retry_.pending()) scheduleCheck(afterReconfiguring);
}

void FullScreenKeeper::check() {
    if (surface_.isFullScreen()) return surfaceChanged();
    if (++misses_ == 1) receiverLog("No full screen yet (screen dark, locked or busy): asking again until it comes");
    askAgain();
    if (surface_.isVisible()) onReady_();
}

void FullScreenKeeper::askAgain() {
    // The user who has gone to another desktop is left there.
    if (surface_.isOnActiveSpace()) {
        surface_.activate();
        surface_.askForFullScreen();
    }
    scheduleRetry();
}

void FullScreenKeeper::scheduleCheck(Duration delay) {
    retry_ = main_.after(delay, [this] { check(); });
}

void FullScreenKeeper::scheduleRetry() {
    scheduleCheck(misses_ < quickRetries ? quickRetry : slowRetry);
}

} // namespace lumivar::receiver
