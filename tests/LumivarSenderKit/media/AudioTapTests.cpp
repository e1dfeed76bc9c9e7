#include "LumivarSenderKit/media/AudioTap.h"

#include <gmock/gmock.h>

namespace lumivar::sender {
namespace {

using testing::ElementsAre;

TEST(AudioTapTest, ConvertsFloatSamplesSymmetricallyAndClamped) {
    const float samples[] = {1.0F, -1.0F, 0.5F, 1.5F, -1.5F, 0.0F, std::nanf(""), -0.5F};
    EXPECT_THAT(AudioTap::convert(samples), ElementsAre(32767, -32767, 16384, 32767, -32767, 0, -32767, -16384));
}

TEST(QuietGateTest, SendsSilenceForAWhileAfterSoundThenOnlySoundAgain) {
    QuietGate gate;
    const std::vector<std::int16_t> sound = {0, 7, 0, 0};
    const std::vector<std::int16_t> silence(960 * 2); // 20 ms of stereo at 48 kHz
    std::vector<bool> passed;
    passed.push_back(gate.passes(48'000, 2, sound));
    for (int cycle = 0; cycle < 12; ++cycle)
        passed.push_back(gate.passes(48'000, 2, silence));
    passed.push_back(gate.passes(48'000, 2, sound));
    passed.push_back(gate.passes(48'000, 2, silence));
    // The tenth cycle of silence brings it to 200 ms, and is the last sent.
    EXPECT_THAT(passed, ElementsAre(true, true, true, true, true, true, true, true, true, true, true, false, false,
                                    true, true));
}

} // namespace
} // namespace lumivar::sender
