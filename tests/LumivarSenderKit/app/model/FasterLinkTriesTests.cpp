/*
 * Checks the record that decides when a faster link may be tried again. wait() tells how long is
 * still to go, or nothing when a try is allowed now, and count() notes a try as live or as a
 * restart. Moments are passed in, so no clock or queue is needed.
 */
#include "LumivarSenderKit/app/model/FasterLinkTries.h"

#include <gmock/gmock.h>

#include <limits>

namespace lumivar::sender {
namespace {

constexpr Instant start = Instant{} + 1h;

/// Tries at each moment that the record allows, and answers the pauses between them.
std::vector<Duration> pausesOfLiveTries(int count) {
    FasterLinkTries tries{"display", LinkKind::thunderbolt, start};
    Instant now = start;
    std::vector<Duration> pauses;
    for (int attempt = 0; attempt < count; ++attempt) {
        const Duration pause = tries.wait(now, true).value_or(0s);
        pauses.push_back(pause);
        now += pause;
        // Once the pause has passed in full, the try must be allowed; only then is it counted,
        // which starts the next pause.
        EXPECT_EQ(tries.wait(now, true), std::nullopt);
        tries.count(now, true);
    }
    return pauses;
}

TEST(FasterLinkTries, LiveTriesGrowRarerUpToTenMinutes) {
    EXPECT_THAT(pausesOfLiveTries(10), testing::ElementsAre(0s, 10s, 20s, 40s, 80s, 160s, 320s, 600s, 600s, 600s));
}

TEST(FasterLinkTries, ACountBeyondAnyDoublingStillWaitsTenMinutes) {
    const FasterLinkTries tries{"display", LinkKind::thunderbolt, start, std::numeric_limits<int>::max()};
    EXPECT_EQ(tries.wait(start, true), 600s);
    // The pause runs from the moment given at construction: 599 of its 600 s are over.
    EXPECT_EQ(tries.wait(start + 599s, true), 1s);
}

TEST(FasterLinkTries, TwoRestartsEndTheTriesWhileLiveOnesWaitTenSeconds) {
    FasterLinkTries tries{"display", LinkKind::thunderbolt, start};
    tries.count(start, false);
    EXPECT_EQ(tries.wait(start + 4s, false), 6s) << "a restart waits 10 s, whatever the count";
    tries.count(start + 10s, false);
    EXPECT_EQ(tries.reconnects, 2);
    // After two restarts even a live try gets the fixed recheck interval, and it does not shrink
    // with time: 10 s and 1 h later the answer is the same.
    for (const Duration later : {Duration{10s}, Duration{1h}})
        EXPECT_EQ(tries.wait(start + 10s + later, true), FasterLinkTries::recheckInterval);
}

TEST(FasterLinkTries, AfterTwentyQuietMinutesThePausesStartAgain) {
    FasterLinkTries tries{"display", LinkKind::thunderbolt, start, 6};
    tries.count(start + 20min, true);
    // The six earlier tries are forgotten first and this one is then counted, which leaves 1 and
    // so a pause of 10 s.
    EXPECT_EQ(tries.tries, 1);
    EXPECT_EQ(tries.wait(start + 20min, true), 10s);
}

TEST(FasterLinkTries, OnlyALinkThatCarriedTheStreamAMinuteIsTriedAgainAtOnce) {
    FasterLinkTries tries{"display", LinkKind::thunderbolt, start, 3};
    tries.linkDropped(start + 59s);
    // One second short of a minute keeps the count, so the pauses go on growing for a link that
    // soon drops.
    EXPECT_EQ(tries.tries, 3);
    tries.linkDropped(start + 60s);
    EXPECT_EQ(tries.tries, 0);
    EXPECT_EQ(tries.wait(start + 60s, true), std::nullopt);
}

} // namespace
} // namespace lumivar::sender
