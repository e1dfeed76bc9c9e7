/*
 * Checks the player that puts received packets into a jitter buffer and opens an audio output that
 * pulls from it. The first packet decides the format and the period; a new format, a stop or a
 * stall retires the output together with its buffer. The outputs are fakes, so the test itself
 * does the pulling, and the fixture's clock moves only when a test changes it. At 48,000 Hz the
 * target starts at 30 ms, or 1,440 frames, which explains the packet sizes.
 */
#include "LumivarCore/services/audio/AudioPlayer.h"

#include "support/FakeAudioOutputs.h"

#include <gmock/gmock.h>

namespace lumivar {
namespace {

using testing::Each;
using testing::Eq;
using testing::Optional;

AudioWire::Packet tone(int rate, int channels, int frames, std::int16_t value = 1'000) {
    return {rate, channels, std::vector<std::int16_t>(static_cast<std::size_t>(frames * channels), value)};
}

struct AudioPlayerTest : testing::Test {
    test::FakeAudioOutputs outputs;
    Instant now = Instant(1000h);
    // Comes last because it uses the outputs and its clock reads now, so it has to be built after
    // them and destroyed before them.
    AudioPlayer player{outputs, std::nullopt, [this] { return now; }};
};

TEST_F(AudioPlayerTest, OpensNothingBeforeTheFirstPacketAndReportsNoBuffer) {
    EXPECT_TRUE(outputs.opened.empty());
    EXPECT_EQ(player.bufferedSeconds(), std::nullopt);
    EXPECT_EQ(player.underruns(), 0);
}

TEST_F(AudioPlayerTest, PlaysTheSenderFormatOnceTheTargetIsBuffered) {
    player.play(tone(48'000, 2, 960, 500));
    ASSERT_EQ(outputs.opened.size(), 1u);
    EXPECT_EQ(outputs.opened[0]->format, (platform::AudioOutput::Format{48'000, 2}));
    EXPECT_EQ(outputs.opened[0]->device, std::nullopt);
    EXPECT_THAT(outputs.pull(480), Each(Eq(0)));

    player.play(tone(48'000, 2, 960, 500));
    EXPECT_THAT(player.bufferedSeconds(), Optional(0.04));
    EXPECT_THAT(outputs.pull(480), Each(Eq(500)));
    // 1,920 frames were in; starting at the target skips 480 and this pull takes 480 more, leaving
    // 960, or 20 ms.
    EXPECT_THAT(player.bufferedSeconds(), Optional(0.02));
}

TEST_F(AudioPlayerTest, AsksTheOutputForOnePacketAtATimeWithinItsBounds) {
    struct Case {
        int rate, channels, frames;
        Duration period;
    };
    // 512 frames at 48,000 Hz last 10.67 ms and pass unchanged; 256 last 5.33 ms and are raised to
    // 10, and a whole second is held to 15.
    const Case cases[] = {
        {48'000, 2, 512, std::chrono::duration_cast<Duration>(std::chrono::duration<double>(512.0 / 48'000))},
        {48'000, 1, 256, 10ms},
        {96'000, 2, 512, 10ms},
        {48'000, 2, 48'000, 15ms},
    };
    for (const auto& [rate, channels, frames, period] : cases) {
        player.play(tone(rate, channels, frames));
        EXPECT_EQ(outputs.opened.back()->period, period) << rate << " Hz, " << frames << " frames";
        // Stopping makes the next packet a first one, whose length sets the period.
        player.stop();
    }
}

TEST_F(AudioPlayerTest, StartsAfreshOnANewFormatAndSilencesTheOutputItRetires) {
    player.play(tone(48'000, 2, 1'440));
    outputs.pull(1'440);
    // The first pull takes the whole target of 1,440 frames, so this one finds nothing and counts
    // as an underrun.
    outputs.pull(480);
    EXPECT_EQ(player.underruns(), 1);

    player.play(tone(44'100, 1, 441));
    ASSERT_EQ(outputs.opened.size(), 2u);
    EXPECT_FALSE(outputs.opened[0]->open);
    EXPECT_EQ(player.underruns(), 0);
    EXPECT_THAT(player.bufferedSeconds(), Optional(0.01));
    // A pull that was already under way on the old output gets silence, not the new sound.
    EXPECT_THAT(outputs.pull(10, 0), Each(Eq(0)));
}

TEST_F(AudioPlayerTest, StopsAnyNumberOfTimesAndOpensAgainWithTheNextPacket) {
    player.play(tone(48'000, 2, 480));
    player.stop();
    player.stop();
    EXPECT_FALSE(outputs.opened[0]->open);
    EXPECT_EQ(player.bufferedSeconds(), std::nullopt);
    player.play(tone(48'000, 2, 480));
    EXPECT_EQ(outputs.opened.size(), 2u);
}

TEST_F(AudioPlayerTest, NamesItsDeviceAndKeepsBufferingWhenTheDeviceIsMissing) {
    test::FakeAudioOutputs refusing;
    refusing.refuses = true;
    AudioPlayer named(refusing, "lumivar.microphone", [this] { return now; });
    named.play(tone(48'000, 1, 480));
    named.play(tone(48'000, 1, 480));
    // Both packets are kept without an output: 960 frames, or 20 ms.
    EXPECT_THAT(named.bufferedSeconds(), Optional(0.02));
    // No output ever pulled, so it is not stalled but absent: nothing to restart until the format changes.
    now += 5s;
    named.play(tone(48'000, 1, 480));
    EXPECT_FALSE(named.stalled(1s));

    AudioPlayer microphone(outputs, "lumivar.microphone");
    microphone.play(tone(48'000, 1, 480));
    EXPECT_EQ(outputs.opened.back()->device, "lumivar.microphone");
}

TEST_F(AudioPlayerTest, IsStalledOnlyWhilePacketsArriveAndTheOutputAsksForNothing) {
    EXPECT_FALSE(player.stalled(1s));
    player.play(tone(48'000, 2, 480));
    now += 900ms;
    player.play(tone(48'000, 2, 480));
    EXPECT_FALSE(player.stalled(1s));
    now += 200ms;
    // 1,100 ms have passed without a pull while a packet has just come, so both conditions of a
    // stall hold.
    player.play(tone(48'000, 2, 480));
    EXPECT_TRUE(player.stalled(1s));

    outputs.pull(480);
    EXPECT_FALSE(player.stalled(1s));
    now += 1'100ms;
    // The sender went quiet too: that is no stall.
    EXPECT_FALSE(player.stalled(1s));
}

TEST_F(AudioPlayerTest, RestartsAStalledOutputWithThePacketThatFindsIt) {
    player.play(tone(48'000, 2, 1'440, 300), 1s);
    outputs.pull(480);
    now += 900ms;
    // Not stalled yet: the same output and buffer go on.
    player.play(tone(48'000, 2, 480, 300), 1s);
    now += 200ms;
    // Without a limit the packet does not restart the output, though the last pull was 1,100 ms
    // ago; the 960 frames left plus two packets of 480 make 40 ms.
    player.play(tone(48'000, 2, 480, 300));
    ASSERT_EQ(outputs.opened.size(), 1u);
    EXPECT_THAT(player.bufferedSeconds(), Optional(0.04));

    player.play(tone(48'000, 2, 1'440, 700), 1s);
    ASSERT_EQ(outputs.opened.size(), 2u);
    EXPECT_FALSE(outputs.opened[0]->open);
    EXPECT_TRUE(outputs.opened[1]->open);
    // A fresh buffer with only this packet in it, which plays once the target is in.
    EXPECT_THAT(player.bufferedSeconds(), Optional(0.03));
    EXPECT_THAT(outputs.pull(480), Each(Eq(700)));
    EXPECT_FALSE(player.stalled(1s));
}

} // namespace
} // namespace lumivar
