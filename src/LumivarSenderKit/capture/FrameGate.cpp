/*
 * Holds one frame at a time and spaces the frames that leave by the interval. A newer frame
 * replaces the waiting one but keeps its reported changes.
 */
#include "LumivarSenderKit/capture/FrameGate.h"

#include <algorithm>
#include <utility>

namespace lumivar::sender {

Duration FrameGate::intervalAt(double frameRate) {
    // Without this slack a frame that is captured a little early would wait, and jitter would halve the rate.
    constexpr Duration slack = 2ms;
    // At 60 frames a second this gives 16.7 - 2 = 14.7 ms.
    return fromSeconds(1 / frameRate) - slack;
}

void FrameGate::setFrameRate(double frameRate) {
    // A new gate forgets the waiting frame and the last emission, so a rate that is practically
    // the same must not get here.
    if (std::chrono::abs(intervalAt(frameRate) - interval_) > 1us) *this = FrameGate(frameRate);
}

bool FrameGate::offer(CapturedFrame frame, Instant now) {
    constexpr std::size_t mostRectangles = 256;

    const bool replaces = holdsFrame();
    if (replaces) {
        const auto& inherited = pending_->dirty;
        // If either frame has no list, or both together exceed 256 rectangles, the result has
        // none: a partial list would hide changes of the replaced frame.
        if (frame.dirty && inherited && frame.dirty->size() + inherited->size() <= mostRectangles)
            frame.dirty->insert(frame.dirty->end(), inherited->begin(), inherited->end());
        else
            frame.dirty.reset();
    }
    pending_ = std::move(frame);
    return replaces && wait(now) == Duration::zero();
}

Duration FrameGate::wait(Instant now) const {
    return lastEmit_ ? std::max(*lastEmit_ + interval_ - now, Duration::zero()) : Duration::zero();
}

CapturedFrame FrameGate::take(Instant now) {
    lastEmit_ = now;
    return *std::exchange(pending_, std::nullopt);
}

void FrameGate::clear() {
    pending_.reset();
    lastEmit_.reset();
}

} // namespace lumivar::sender
