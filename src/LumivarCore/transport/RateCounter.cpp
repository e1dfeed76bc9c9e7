/*
 * Keeps one timestamp for each event, oldest first, and drops those older than the window in both
 * calls, so that a quiet stretch brings the rate to zero.
 */
#include "LumivarCore/transport/RateCounter.h"

namespace lumivar {

void RateCounter::tick(Instant now) {
    const std::lock_guard lock(mutex_);
    stamps_.push_back(now);
    prune(now);
}

double RateCounter::ratePerSecond(Instant now) {
    const std::lock_guard lock(mutex_);
    prune(now);
    return static_cast<double>(stamps_.size()) / toSeconds(window_);
}

void RateCounter::prune(Instant now) {
    while (!stamps_.empty() && now - stamps_.front() > window_)
        stamps_.pop_front();
}

} // namespace lumivar
