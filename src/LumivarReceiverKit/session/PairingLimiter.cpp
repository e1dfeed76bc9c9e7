#include "LumivarReceiverKit/session/PairingLimiter.h"

#include <algorithm>

namespace lumivar::receiver {

namespace {

constexpr int failuresPerLock = 5;
constexpr Duration longestLock = 24h;

} // namespace

bool PairingLimiter::locked(Instant now) const {
    return now < record_.get().lockedUntil;
}

void PairingLimiter::fail(Instant now) {
    record_.with([now](Record& record) {
        if (++record.failures < failuresPerLock) return;
        record.failures = 0;
        record.lockedUntil = now + record.nextLock;
        record.nextLock = std::min(2 * record.nextLock, longestLock);
    });
}

} // namespace lumivar::receiver
