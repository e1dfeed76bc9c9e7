/*
 * Checks a buffer that evens out audio arriving in bursts: packets are pushed in, and the output
 * pulls the frames it needs. Nothing plays until the fill reaches a target; from then on the
 * buffer is primed and reads at a fractional position, interpolating between neighbouring frames.
 * Running dry unprimes it and raises the target, a long calm lowers the target, and a faster pace
 * or a cut works off an excess. Many tests set primed, target and phase directly, to reach a state
 * without the pushes that lead there.
 */
#include "LumivarCore/services/audio/AudioJitterBuffer.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace lumivar {
namespace {

using testing::Each;
using testing::Eq;

/// Mono frames numbered from `first`, so that what plays tells where it came from.
std::vector<std::int16_t> ramp(int frames, int first = 1) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames));
    std::iota(samples.begin(), samples.end(), static_cast<std::int16_t>(first));
    return samples;
}

std::vector<std::int16_t> pull(AudioJitterBuffer& buffer, int frames) {
    // The 99 shows up any sample that pull leaves unwritten; silence has to be written as 0.
    std::vector<std::int16_t> output(static_cast<std::size_t>(frames * buffer.channels), 99);
    buffer.pull(output);
    return output;
}

TEST(AudioJitterBufferTest, TakesItsFiguresFromTheRate) {
    const auto buffer = AudioJitterBuffer::forRate(48'000, 2);
    // In time, 1,440 frames are 30 ms at this rate, 7,200 are 150 ms and 1,440,000 are 30 s.
    EXPECT_EQ(buffer.minTarget, 1'440);
    EXPECT_EQ(buffer.maxTarget, 7'200);
    EXPECT_EQ(buffer.calmFrames, 1'440'000);
    EXPECT_EQ(buffer.target, 1'440);
    EXPECT_EQ(buffer.catchUpMargin, 1'440);
    EXPECT_EQ(buffer.trimMargin, 5'760);
    EXPECT_FALSE(buffer.primed);
    EXPECT_EQ(AudioJitterBuffer::forRate(10, 1).trimMargin, 1);
}

TEST(AudioJitterBufferTest, StaysSilentUntilTheTargetIsBufferedThenPlaysFromThere) {
    auto buffer = AudioJitterBuffer::forRate(48'000, 1);
    buffer.push(ramp(1'000));
    EXPECT_THAT(pull(buffer, 480), Each(Eq(0)));
    EXPECT_EQ(buffer.underruns, 0);
    EXPECT_EQ(buffer.fill(), 1'000);

    buffer.push(ramp(1'000, 1'001));
    const auto played = pull(buffer, 480);
    // 2,000 buffered, so playback starts 560 frames in, leaving exactly the target.
    EXPECT_TRUE(buffer.primed);
    EXPECT_EQ(played.front(), 561);
    EXPECT_EQ(played.back(), 561 + 479);
    EXPECT_EQ(buffer.fill(), 1'440 - 480);
}

TEST(AudioJitterBufferTest, PlaysTheLastFrameOnlyWhenNoInterpolationNeedsANext) {
    // At phase 0 the frame plays as it stands; at 0.5 it needs a successor, which a buffer of one
    // frame lacks, so silence comes out.
    for (const double phase : {0.0, 0.5}) {
        auto buffer = AudioJitterBuffer::forRate(48'000, 1);
        buffer.primed = true;
        buffer.target = 2;
        buffer.push(ramp(1, 40));
        buffer.phase = phase;
        const auto played = pull(buffer, 1);
        EXPECT_EQ(buffer.underruns, phase == 0 ? 0 : 1) << phase;
        EXPECT_EQ(played.front(), phase == 0 ? 40 : 0) << phase;
    }
}

TEST(AudioJitterBufferTest, GrowsItsTargetByHalfAfterEachUnderrunUpToItsLimit) {
    auto buffer = AudioJitterBuffer::forRate(48'000, 2);
    std::vector<std::int64_t> targets;
    for (int underrun = 0; underrun < 5; ++underrun) {
        // Each underrun clears the flag, so it is set again to make the empty buffer run dry once
        // more.
        buffer.primed = true;
        pull(buffer, 480);
        targets.push_back(buffer.target);
    }
    // 1,440 grows by half to 2,160, 3,240 and 4,860; the next step would be 7,290 and is held at
    // 7,200.
    EXPECT_THAT(targets, testing::ElementsAre(2'160, 3'240, 4'860, 7'200, 7'200));
    EXPECT_EQ(buffer.underruns, 5);
    EXPECT_FALSE(buffer.primed);
    EXPECT_EQ(buffer.calm, 0);
}

TEST(AudioJitterBufferTest, ShrinksItsTargetByATenthAfterACalmStretchButNotBelowTheLeast) {
    struct Case {
        std::int64_t rate, target, shrunk;
    };
    // A tenth off 7,200 leaves 6,480; off 264 it leaves 237.6, below the least of 240 for 8,000
    // Hz, so 240 stands.
    for (const auto& [rate, target, shrunk] :
         {Case{48'000, 7'200, 6'480}, Case{8'000, 264, 240}, Case{48'000, 1'440, 1'440}}) {
        auto buffer = AudioJitterBuffer::forRate(rate, 1);
        buffer.target = target;
        buffer.adapt(buffer.calmFrames - 1);
        EXPECT_EQ(buffer.target, target);
        buffer.adapt(1);
        EXPECT_EQ(buffer.target, shrunk) << rate << " " << target;
    }
    auto tiny = AudioJitterBuffer::forRate(100, 1);
    tiny.target = 9;
    tiny.adapt(tiny.calmFrames);
    // A tenth of 9 is less than one frame, yet the target must still fall, or small targets would
    // never shrink.
    EXPECT_EQ(tiny.target, 8);
}

TEST(AudioJitterBufferTest, CutsABurstBackToTheTargetAtOnce) {
    auto buffer = AudioJitterBuffer::forRate(48'000, 1);
    buffer.push(ramp(7'200));
    EXPECT_EQ(buffer.fill(), 7'200);
    // 7,200 is just the target plus the trim margin, 1,440 + 5,760, and is kept; one frame more
    // sets off the cut.
    buffer.push(ramp(1));
    EXPECT_EQ(buffer.fill(), 1'440);
    EXPECT_EQ(buffer.samples[static_cast<std::size_t>(buffer.head)], 7'201 - 1'440 + 1);
}

TEST(AudioJitterBufferTest, SteersTheFillByPlayingSlightlyFasterOrSlower) {
    auto buffer = AudioJitterBuffer::forRate(48'000, 1);
    buffer.primed = true;
    buffer.push(ramp(3'000));
    // Above the target by more than the margin: 480 frames out take 481 in (480 × 1.002 = 480.96).
    pull(buffer, 480);
    EXPECT_EQ(buffer.fill(), 3'000 - 480);
    EXPECT_NEAR(buffer.phase, 0.96, 1e-9);

    auto slow = AudioJitterBuffer::forRate(48'000, 1);
    slow.primed = true;
    slow.push(ramp(600));
    const auto played = pull(slow, 10);
    EXPECT_EQ(played[1], 2); // 1 + 0.998 rounds to 2
    // Ten frames at a pace of 0.998 advance 9.98, so nine whole frames are used up.
    EXPECT_EQ(slow.fill(), 600 - 9);
}

TEST(AudioJitterBufferTest, InterpolatesEachChannelApart) {
    auto buffer = AudioJitterBuffer::forRate(48'000, 2);
    buffer.primed = true;
    buffer.target = 2;
    buffer.push(std::vector<std::int16_t>{100, -100, 200, -300, 300, -500});
    buffer.phase = 0.5;
    const auto played = pull(buffer, 1);
    EXPECT_THAT(played, testing::ElementsAre(150, -200));
}

TEST(AudioJitterBufferTest, PlaysTheEvenPaceBetweenTwoFramesAsEachFrameByItself) {
    // Loud stereo noise with the extremes in it, so that halves and clamping both come up.
    std::vector<std::int16_t> noise(2 * 600);
    std::uint32_t state = 12'345;
    for (std::int16_t& sample : noise) {
        state = state * 1'664'525 + 1'013'904'223;
        sample = static_cast<std::int16_t>(state >> 16);
    }
    // The left channel goes from one extreme to the other between the first two frames, a
    // difference of 65,535 that 16 bits cannot hold.
    noise[0] = -32'768;
    noise[2] = 32'767;
    noise[3] = -32'768;
    // 0.96 is where a steer leaves it (see above); one bit below a half, and the smallest step from zero.
    for (const double phase : {0.5, 0.96, 0.25, 0.49999999999999994, 1.0 / (1 << 20)}) {
        auto buffer = AudioJitterBuffer::forRate(48'000, 2);
        buffer.primed = true;
        buffer.target = 600;
        buffer.push(noise);
        buffer.phase = phase;
        // The first frame plays at the phase as it was set, the rest at what a whole frame added leaves of it.
        const double steady = (phase + 1.0) - 1.0;
        const auto played = pull(buffer, 256);
        for (std::size_t index = 0; index < played.size(); ++index) {
            const double from = noise[index];
            const double at = index < 2 ? phase : steady;
            // The two channels are interleaved, so index + 2 is the same channel one frame later.
            const double expected = std::clamp(std::round(from + (noise[index + 2] - from) * at), -32768.0, 32767.0);
            ASSERT_EQ(played[index], expected) << phase << " at " << index;
        }
        EXPECT_EQ(buffer.fill(), 600 - 256) << phase;
        EXPECT_EQ(buffer.phase, steady) << phase;

        // The last frame has no next to lean on, and runs dry as it did one frame at a time.
        const auto rest = pull(buffer, 400);
        EXPECT_EQ(buffer.underruns, 1) << phase;
        EXPECT_EQ(rest[2 * 343], 0) << phase;
        EXPECT_NE(rest[2 * 342 + 1], 99) << phase;
    }
}

TEST(AudioJitterBufferTest, CompactsOnceThePlayedPartOutweighsTheRest) {
    auto buffer = AudioJitterBuffer::forRate(48'000, 1);
    buffer.target = 10;
    buffer.primed = true;
    buffer.push(ramp(100));
    pull(buffer, 80);
    // 80 frames are played and 21 remain after this push, so the played part is dropped and the
    // head returns to 0.
    buffer.push(ramp(1, 101));
    EXPECT_EQ(buffer.head, 0);
    EXPECT_EQ(buffer.samples.front(), 81);
    EXPECT_EQ(buffer.fill(), 21);
}

} // namespace
} // namespace lumivar
