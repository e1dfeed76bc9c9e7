/*
 * Decides when the next attempt is due, from the number of attempts and the time of the last one.
 */
#include "LumivarSenderKit/app/model/FasterLinkTries.h"

#include "LumivarSenderKit/app/model/Backoff.h"

namespace lumivar::sender {
namespace {

constexpr auto shortestPause = 10s;
constexpr auto longestPause = 600s;
constexpr auto triesForgottenAfter = 20min;
constexpr auto provenAfter = 60s;
constexpr int mostReconnects = 2;

} // namespace

std::optional<Duration> FasterLinkTries::wait(Instant now, bool live) const {
    if (reconnects >= mostReconnects) return recheckInterval;
    // Live attempts wait 10 s after the first, then 20 s, 40 s and so on up to 600 s; those that
    // need a restart wait 10 s each time.
    const Duration pause = tries == 0 ? 0s : backoff(shortestPause, live ? tries - 1 : 0, longestPause);
    if (now < at + pause) return at + pause - now;
    return std::nullopt;
}

void FasterLinkTries::count(Instant now, bool live) {
    tries = now >= at + triesForgottenAfter ? 1 : tries + 1;
    if (!live) ++reconnects;
    at = now;
}

void FasterLinkTries::linkDropped(Instant now) {
    if (now >= at + provenAfter) tries = 0;
}

} // namespace lumivar::sender
