/*
 * Keeps key frames in order of time and finds the value between two of them by linear
 * interpolation.
 */
#include "LumivarReceiverKit/window/overlays/Animation.h"

#include <algorithm>
#include <cmath>

namespace lumivar::receiver {

void Animation::moveTo(double value, Duration duration, Instant now) {
    // at(now) reads the old frames before they are replaced. With a duration of zero the new value
    // holds at once.
    frames_ = {{now, at(now)}, {now + duration, value}};
}

void Animation::pulse(const Pulse& pulse, Instant now) {
    const auto after = [&](double fraction) { return now + fromSeconds(toSeconds(pulse.duration) * fraction); };
    frames_ = {{now, 0}, {after(pulse.risen), 1}, {after(pulse.falling), 1}, {now + pulse.duration, 0}};
}

double Animation::at(Instant now) const {
    const auto next = std::ranges::upper_bound(frames_, now, {}, &KeyFrame::time);
    if (next == frames_.begin()) return next->value;
    const KeyFrame& last = *(next - 1);
    if (next == frames_.end()) return last.value;
    // Here last.time <= now < next->time, so the divisor is above zero.
    return std::lerp(last.value, next->value, toSeconds(now - last.time) / toSeconds(next->time - last.time));
}

} // namespace lumivar::receiver
