/*
 * Sums busy time under a lock and, at each periodic read, turns the sum into a share of the time
 * since the previous read.
 */
#include "LumivarCore/transport/GPUTimeMeter.h"

#include <algorithm>

namespace lumivar {

void GPUTimeMeter::add(std::chrono::duration<double> busy) {
    const std::lock_guard lock(mutex_);
    if (busy.count() > 0) busy_ += busy;
}

double GPUTimeMeter::percentSinceLastRead(Instant now) {
    const std::lock_guard lock(mutex_);
    // 5 ms busy in 20 ms gives 25; a clock that has not advanced gives 0 instead of a division by
    // zero.
    last_ = now > since_ ? std::min(100.0, busy_ / (now - since_) * 100) : 0;
    busy_ = {};
    since_ = now;
    return last_;
}

double GPUTimeMeter::lastPercent() const {
    const std::lock_guard lock(mutex_);
    return last_;
}

} // namespace lumivar
