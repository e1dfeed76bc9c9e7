#pragma once

#include "Base/Clock.h"
#include "Base/Guarded.h"

namespace lumivar::receiver {

/// Makes guessing a six-digit code hopeless: every fifth wrong one locks pairing, at first for ten minutes and then
/// for twice as long each time, up to a day. It outlives the sessions that use it. Any thread.
class PairingLimiter {
public:
    bool locked(Instant now) const;
    void fail(Instant now);
    /// After a correct code.
    void reset() { record_.set({}); }

private:
    struct Record {
        int failures = 0;
        Duration nextLock = 10min;
        Instant lockedUntil = Instant::min();
    };

    Guarded<Record> record_;
};

} // namespace lumivar::receiver
