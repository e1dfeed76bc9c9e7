/*
 * Checks how float samples become 16-bit ones, first by value and then for the reuse of one buffer
 * from cycle to cycle.
 */
#include "LumivarSenderKit/media/AudioTap.h"

#include <gmock/gmock.h>

namespace lumivar::sender {
namespace {

using testing::ElementsAre;

TEST(AudioTapTest, ConvertsFloatSamplesSymmetricallyAndClamped) {
    const float samples[] = {1.0F, -1.0F, 0.5F, 1.5F, -1.5F, 0.0F, std::nanf(""), -0.5F};
    // The scale is 32767 both ways, so −32768 does not occur. 0.5 gives 16383.5, which rounds to
    // 16384, and NaN comes out as the lowest value.
    EXPECT_THAT(AudioTap::convert(samples), ElementsAre(32767, -32767, 16384, 32767, -32767, 0, -32767, -16384));
}

TEST(AudioTapTest, ConvertsEachCycleIntoTheSameSamplesAsLongAsTheyAreLongEnough) {
    std::vector<std::int16_t> converted;
    const float first[] = {0.5F, -0.5F, 1.0F, 0.0F};
    EXPECT_THAT(AudioTap::convert(first, converted), ElementsAre(16384, -16384, 32767, 0));
    const std::int16_t* const storage = converted.data();
    // A shorter cycle shows only its own samples, and a longer one grows the storage.
    const float second[] = {-1.0F, 0.25F};
    EXPECT_THAT(AudioTap::convert(second, converted), ElementsAre(-32767, 8192));
    // The shorter cycle must not have reallocated. After the longer one below the address may
    // differ, so it is not compared.
    EXPECT_EQ(converted.data(), storage);
    const float third[] = {0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F};
    EXPECT_THAT(AudioTap::convert(third, converted), ElementsAre(0, 0, 0, 0, 0, 0));
}

} // namespace
} // namespace lumivar::sender
