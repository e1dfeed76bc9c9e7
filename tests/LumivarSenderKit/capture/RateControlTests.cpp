/*
 * Feeds made-up seconds of link statistics to RateControl and watches the bit rate fall and climb,
 * then checks how LinkSampler condenses several looks at a connection into one such second.
 * RateControl carries state from second to second, so the order of the samples matters as much as
 * their values.
 */
#include "LumivarSenderKit/capture/RateControl.h"

#include "LumivarSenderKit/capture/LinkSampler.h"

#include <gtest/gtest.h>

namespace lumivar::sender {
namespace {

RateSample second(double rttMs = 12, std::int64_t buffered = 0) {
    return {.offered = 60, .sentBps = 80e6, .rttMs = rttMs, .buffered = buffered};
}

// Returns a changed copy. The value's type is not deduced, so that a plain 14 or 1e6 converts to
// the type of the field.
template <class Field>
RateSample with(RateSample sample, Field RateSample::*field, std::type_identity_t<Field> value) {
    sample.*field = value;
    return sample;
}

// At 80 Mbit/s the 2,000,000 bytes of a full buffer take 200 ms to send.
const RateSample calm = second(), slow = second(45), full = second(12, 2'000'000);

TEST(RateControl, FallsToItsFloorAndClimbsBackToItsStart) {
    RateControl rate(30'000'000, 60);
    // Each full second keeps 70 percent, with the fraction cut off: 30 becomes 21 and then
    // 14.699999 million. The sixth step would reach about 3.5 million and stops at the floor; from
    // there update reports no change.
    for (const std::int64_t expected : {21'000'000, 14'699'999, 10'289'999, 7'202'999, 5'042'099, 5'000'000})
        EXPECT_EQ(rate.update(full), expected);
    EXPECT_EQ(rate.update(full), std::nullopt);
    for (int seconds = 0; seconds < 30; ++seconds)
        rate.update(calm);
    EXPECT_EQ(rate.bitrate(), 30'000'000);
    EXPECT_EQ(RateControl(80'000'000, 60).floor(), 10'000'000);
}

TEST(RateControl, ReadsTheSignsOfAQueue) {
    const RateSample idle = with(full, &RateSample::offered, 14), trickle = with(slow, &RateSample::sentBps, 1e6);
    // In the moves, 'v' is a fall, '^' a climb and '.' no change. A climb starts at the third calm
    // second after a fall, while a fall for slowness takes two slow seconds in a row. A buffer
    // going from 2,000,000 to 1,900,000 bytes counts as draining, but a further 10,000 is too
    // little.
    const struct {
        const char* name;
        std::vector<RateSample> seconds;
        std::string moves;
    } cases[] = {
        {"three calm seconds, then every one", {full, calm, calm, calm, calm}, "v..^^"},
        {"one slow second is tolerated", {calm, slow, calm, slow, slow, slow}, "....vv"},
        {"a slow second only pauses the climb", {full, calm, calm, slow, calm}, "v...^"},
        {"a buffer that shrinks is left to drain", {full, second(12, 1'900'000), second(12, 1'890'000)}, "v.v"},
        {"133 ms of data is not too much", {with(full, &RateSample::sentBps, 120e6)}, "."},
        {"the receiver holds it back", {with(full, &RateSample::windowLimited, true)}, "."},
        {"a whole frame is expected to queue", {with(full, &RateSample::fullFrame, true)}, "."},
        {"an idle second forgets", {calm, slow, idle, slow}, "...."},
        {"a trickle's round trip says nothing", {calm, trickle, trickle}, "..."},
    };
    for (const auto& [name, seconds, expected] : cases) {
        RateControl rate(30'000'000, 60);
        std::string moves;
        for (const RateSample& sample : seconds) {
            // Read before the update, which changes it.
            const std::int64_t before = rate.bitrate();
            moves += !rate.update(sample) ? '.' : rate.bitrate() < before ? 'v' : '^';
        }
        EXPECT_EQ(moves, expected) << name;
    }
}

TEST(LinkSampler, ReportsWhatNeverDrainedAndStartsEachSecondAfresh) {
    LinkSampler sampler;
    Instant now(1h);
    platform::TCPInfo info;
    // Four looks make one sample, and the earlier three must return nothing. Each adds 250,000
    // bytes, so a second holds 1,000,000 bytes or 8 Mbit.
    const auto aSecond = [&](std::initializer_list<std::pair<int, int>> buffersAndWindows) {
        std::optional<RateSample> sample;
        for (const auto& pair : buffersAndWindows) {
            EXPECT_FALSE(sample);
            std::tie(info.sendBuffered, info.peerWindow) = pair;
            info.sentBytes += 250'000;
            sample = sampler.look(info, 5, now += LinkSampler::interval);
        }
        return std::tuple(sample.value().offered, sample->sentBps, sample->buffered, sample->windowLimited,
                          sample->fullFrame);
    };
    sampler.noteFrameOffered();
    sampler.noteFullFrame();
    // The smallest buffer of the second counts, plus the 5 passed to look: 100 + 5 = 105. A single
    // look with a window below 65,536 is enough to mark the second as limited.
    EXPECT_EQ(aSecond({{900, 65'536}, {100, 65'535}, {500, 65'536}, {700, 65'536}}),
              std::tuple(1, 8e6, 105, true, true));
    EXPECT_EQ(aSecond({{900, 65'536}, {800, 65'536}, {900, 65'536}, {900, 65'536}}),
              std::tuple(0, 8e6, 805, false, false));
}

} // namespace
} // namespace lumivar::sender
