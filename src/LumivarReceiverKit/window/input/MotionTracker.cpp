/*
 * Reports each step of the pointer as the difference from the last position, leaving out the jump
 * of a warp.
 */
#include "LumivarReceiverKit/window/input/MotionTracker.h"

#include <cmath>
#include <utility>

namespace lumivar::receiver {

namespace {

constexpr Duration longestWarp = 250ms;

double distance(PointF a, PointF b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

void MotionTracker::warped(PointF target, Instant now) {
    target_ = target;
    warpedAt_ = now;
}

bool MotionTracker::isWarping(Instant now) const {
    // The time limit bears on this answer alone; motionTo() still recognises a warp that arrives
    // later.
    return target_ && now - warpedAt_ < longestWarp;
}

PointF MotionTracker::motionTo(PointF location) {
    // With last_ at x = 100 and a warp to 500, a position of 110 is a motion of 10; then 498 is
    // nearer to 500, so it counts as -2.
    if (target_ && distance(location, *target_) <= distance(location, last_))
        last_ = *std::exchange(target_, std::nullopt);
    const PointF from = std::exchange(last_, location);
    return {location.x - from.x, location.y - from.y};
}

} // namespace lumivar::receiver
