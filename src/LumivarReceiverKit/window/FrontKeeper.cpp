#include "LumivarReceiverKit/window/FrontKeeper.h"

#include "LumivarReceiverKit/session/display/ReceiverLog.h"

#include <fmt/core.h>

namespace lumivar::receiver {

namespace {

// A desktop settles in its own time, so each attempt is made more than once.
constexpr Duration secondAttempt = 1s;
constexpr Duration afterReturning[]{300ms, 800ms};
constexpr Duration afterSenderWoke[]{0ms, 600ms, 1500ms};

} // namespace

FrontKeeper::FrontKeeper(Queue& main, StreamSurface& surface, InputCapture& capture, const platform::Power& power)
    : main_(main), surface_(surface), capture_(capture) {
    woke_ = power.displaysAsleepChanged().connect([this](bool asleep) {
        if (asleep) return;
        bringToFront();
        bringToFrontLater();
    });
    bringToFrontLater();
}

void FrontKeeper::surfaceChanged() {
    if (surface_.isOnActiveSpace() == std::exchange(onActiveSpace_, surface_.isOnActiveSpace())) return;
    const bool returned = onActiveSpace_ && capture_.forwards();
    capture_.followSender(returned);
    if (!returned) return;

    surface_.centrePointer();
    bringToFront();
    sessionLog(fmt::format("back on the stream's Space; active {0:d}, key {0:d}", surface_.isKey()));
    for (const Duration delay : afterReturning)
        main_.postAfter(delay, lifetime_.guard([this, delay] { checkReturn(delay); }));
}

void FrontKeeper::senderAsleep(bool asleep) {
    if (asleep) {
        frontAtSleep_ = frontAtSleep_ || surface_.isOnActiveSpace();
    } else if (std::exchange(frontAtSleep_, false)) {
        for (const Duration delay : afterSenderWoke)
            main_.postAfter(delay, lifetime_.guard([this, delay] { backToStream(delay); }));
    }
}

void FrontKeeper::bringToFront() {
    if (surface_.isOnActiveSpace() && !surface_.isKey()) surface_.activate();
}

void FrontKeeper::bringToFrontLater() {
    main_.postAfter(secondAttempt, lifetime_.guard([this] { bringToFront(); }));
}

void FrontKeeper::checkReturn(Duration since) {
    if (!surface_.isOnActiveSpace()) return;
    if (!capture_.isCaptured()) {
        bringToFront();
        capture_.update();
    }
    sessionLog(fmt::format("{0:.1f} s on the stream's Space; active {1:d}, key {1:d}, captured {2:d}", toSeconds(since),
                           surface_.isKey(), capture_.isCaptured()));
}

void FrontKeeper::backToStream(Duration since) {
    if (surface_.isOnActiveSpace() && surface_.isKey()) return;
    surface_.activate();
    sessionLog(fmt::format("back to the stream after the sender's display sleep ({:.1f} s); on its Space {:d}",
                           toSeconds(since), surface_.isOnActiveSpace()));
}

} // namespace lumivar::receiver
