#include "LumivarSenderKit/media/AudioTap.h"

#include <gmock/gmock.h>

namespace lumivar::sender {
namespace {

using testing::ElementsAre;

TEST(AudioTapTest, ConvertsFloatSamplesSymmetricallyAndClamped) {
    const float samples[] = {1.0F, -1.0F, 0.5F, 1.5F, -1.5F, 0.0F, std::nanf(""), -0.5F};
    EXPECT_THAT(AudioTap::convert(samples), ElementsAre(32767, -32767, 16384, 32767, -32767, 0, -32767, -16384));
}

} // namespace
} // namespace lumivar::sender
