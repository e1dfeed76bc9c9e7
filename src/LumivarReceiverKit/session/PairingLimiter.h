#pragma once

#include "Base/Clock.h"
#include "Base/Guarded.h"

#include <map>
#include <optional>
#include <string>

namespace lumivar::receiver {

/// Makes guessing a six-digit code hopeless without letting a stranger keep the owner out. Only a code that was typed
/// and was wrong counts: every fifth locks pairing, at first for ten minutes and then for twice as long each time, up
/// to a day, so that a stranger who guesses all day tries a few dozen of the million codes. The person at the display
/// can lift a lock from the menu at any time; that grants five more guesses, and does not shorten the next lock.
///
/// It also keeps count of who asks for a code how often, so that a newer request can push aside one that nobody has
/// answered, but a peer that asks again and again cannot push aside one that asks less, nor take its place back from
/// the one that pushed it aside. It outlives the sessions that use it. Any thread.
class PairingLimiter {
public:
    bool locked(Instant now) const;
    /// Counts a wrong code, and answers how long pairing is now locked for, when this one locked it.
    std::optional<Duration> fail(Instant now);
    /// After a correct code.
    void reset();
    /// The person at the display lets pairing go on at once.
    void lift();

    /// A code or a challenge has been given to a peer at this address.
    void noteRequest(const std::string& address, Instant now);
    /// Whether a new request from `newcomer` comes before the unanswered one of `holder`: the newer one does when it
    /// comes from the same address, or from one that has lately asked less often.
    bool comesFirst(const std::string& newcomer, const std::string& holder, Instant now) const;

private:
    struct Asked {
        int times = 0;
        Instant last;
    };
    struct Record {
        int failures = 0;
        Duration nextLock = 10min;
        Instant lockedUntil = Instant::min();
        std::map<std::string, Asked> requests;
    };

    static int timesAsked(const Record& record, const std::string& address, Instant now);

    Guarded<Record> record_;
};

} // namespace lumivar::receiver
