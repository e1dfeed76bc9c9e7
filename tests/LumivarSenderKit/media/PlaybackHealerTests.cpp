#include "LumivarSenderKit/media/PlaybackHealer.h"

#include <gtest/gtest.h>

namespace lumivar::sender {
namespace {

TEST(PlaybackHealerTest, RestartsTheDeviceOnlyWhenAPlayerRestartHasNotHelped) {
    using Step = PlaybackHealer::Step;
    const Instant start{};
    PlaybackHealer healer;
    EXPECT_EQ(healer.check(true, true, start), Step::restartPlayer);
    // The device took sound again meanwhile: the next stall is the player's again, however long ago the last device
    // restart was.
    EXPECT_EQ(healer.check(true, false, start + 2s), Step::none);
    EXPECT_EQ(healer.check(true, true, start + 4s), Step::restartPlayer);
    EXPECT_EQ(healer.check(true, true, start + 6s), Step::restartDevice);
    EXPECT_EQ(healer.check(true, true, start + 8s), Step::restartPlayer);
    EXPECT_EQ(healer.check(true, true, start + 34s), Step::restartPlayer);
    EXPECT_EQ(healer.check(true, true, start + 36s), Step::restartDevice);
    // A microphone that is let go and taken again starts afresh.
    EXPECT_EQ(healer.check(true, true, start + 38s), Step::restartPlayer);
    EXPECT_EQ(healer.check(false, true, start + 40s), Step::none);
    EXPECT_FALSE(healer.lastDeviceRestart);
    EXPECT_EQ(healer.check(true, true, start + 42s), Step::restartPlayer);
    EXPECT_EQ(healer.check(true, true, start + 44s), Step::restartDevice);
}

} // namespace
} // namespace lumivar::sender
