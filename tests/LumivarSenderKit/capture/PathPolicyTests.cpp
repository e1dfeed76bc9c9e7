/*
 * Pins down how the link's capacity, the receiver's abilities and the user's wishes become a
 * stream configuration. The tables feed choose with one situation a row, and the later tests take
 * the rules behind it one at a time: resolution, bit rate, queue limits, frames in flight and
 * desktop sizes. Capacities are in Gbit/s, and an empty one means that it is not known.
 */
#include "LumivarSenderKit/capture/PathPolicy.h"

#include <gtest/gtest.h>

#include <limits>

namespace lumivar::sender {
namespace {

using namespace PathPolicy;
using enum StreamResolution;

constexpr PixelSize fiveK{5120, 2880};
const Welcome retina{.panelPixels = fiveK,
                     .panelPoints = {2560, 1440},
                     .hevcDecode = true,
                     .h264Decode = true,
                     .hevcMain10Decode = true};

TEST(PathPolicy, ChoosesTheStreamsSize) {
    const struct {
        StreamResolution resolution;
        std::optional<double> gbps;
        std::optional<PixelSize> source;
        PixelSize expected;
    } cases[] = {
        {automatic, 20, {}, fiveK},
        {automatic, 0.4, {}, {4096, 2304}},
        {automatic, {}, {}, {4096, 2304}},
        {panel, 0.01, {}, fiveK},
        {automatic, 0.4, PixelSize{2880, 1800}, {2880, 1800}},
        {reduced, 20, PixelSize{2880, 1800}, {2304, 1440}},
        {panel, 20, PixelSize{6016, 3384}, fiveK},
        {panel, 20, PixelSize{1366, 768}, {1364, 768}},
    };
    for (const auto& [resolution, gbps, source, expected] : cases) {
        const StreamConfig config = choose(LinkKind::thunderbolt, gbps, retina, resolution, source, {}, 120).value();
        EXPECT_EQ(config.streamPixels, expected) << expected.width;
        // The wish of 120 is cut to 60.
        EXPECT_EQ(config.frameRate, 60);
        EXPECT_TRUE(config.isPlausible());
    }
    // However low the wish, the frame rate stays within what a stream can be.
    EXPECT_EQ(choose(LinkKind::thunderbolt, 20, retina, panel, {}, {}, 10)->frameRate, 24);
    EXPECT_FALSE(choose(LinkKind::unsupported, 20, retina, panel, {}, {}, 60));
    EXPECT_FALSE(choose(LinkKind::usb, 20, {.panelPixels = {600, 480}, .panelPoints = {600, 480}}, panel, {}, {}, 60));
}

TEST(PathPolicy, AddsVideoWhereTilesDoNotFit) {
    Welcome h264Only = retina, noVideo = retina;
    h264Only.hevcDecode = noVideo.hevcDecode = noVideo.h264Decode = false;
    const auto layer = [](VideoCodec codec, PixelSize pixels, std::int64_t megabits) {
        return VideoLayer{codec, pixels, megabits * 1'000'000, codec == VideoCodec::hevc};
    };
    // The expected bit rate is 40 percent of the capacity, kept between 20 and 200 Mbit/s: 0.125
    // Gbit/s gives 50, while 0.01 would give 4 and is raised to 20. Wi-Fi gets a video layer even
    // at 20 Gbit/s, provided that the receiver can decode one. The size has a floor too, as 64 by
    // 64 still yields 1920 by 1080.
    const struct {
        LinkKind link;
        double gbps;
        Welcome welcome;
        std::optional<PixelSize> largest;
        std::optional<VideoLayer> expected;
    } cases[] = {
        {LinkKind::thunderbolt, 2.5, retina, {}, {}},
        {LinkKind::ethernet, 2.4, retina, {}, layer(VideoCodec::hevc, {3840, 2160}, 200)},
        {LinkKind::wifi, 20, retina, PixelSize{2560, 1600}, layer(VideoCodec::hevc, {2560, 1440}, 200)},
        {LinkKind::wifi, 0.125, retina, {}, layer(VideoCodec::hevc, {2560, 1440}, 50)},
        {LinkKind::wifi, 0.01, retina, PixelSize{64, 64}, layer(VideoCodec::hevc, {1920, 1080}, 20)},
        {LinkKind::wifi, 1, h264Only, {}, layer(VideoCodec::h264, {2560, 1440}, 200)},
        {LinkKind::wifi, 1, noVideo, {}, {}},
    };
    for (const auto& [link, gbps, welcome, largest, expected] : cases) {
        const StreamConfig config = choose(link, gbps, welcome, panel, {}, largest, 60).value();
        EXPECT_EQ(config.video, expected) << gbps;
        EXPECT_EQ(config.path, expected ? StreamPath::hybrid : StreamPath::tile);
    }

    const StreamConfig hybrid = choose(LinkKind::wifi, 1, retina, panel, {}, {}, 60).value();
    const StreamConfig stage = videoBox(hybrid, {1920, 1080}, {});
    EXPECT_TRUE(stage.test);
    EXPECT_EQ(stage.video.value().pixels, (PixelSize{1920, 1080}));

    // The switch is not part of any configuration and outlives the call, so it has to be put back
    // for the tests that follow.
    setTilesOnly(true);
    EXPECT_FALSE(relink(hybrid, LinkKind::wifi, 1, retina, {}).video);
    setTilesOnly(false);
}

TEST(PathPolicy, TheAutomaticResolutionPrefersToStay) {
    // The two thresholds differ so that a capacity hovering around one value does not flip the
    // stream back and forth. The panel's size is kept down to 0.4, but a reduced stream returns to
    // it only at 0.57; between them the present resolution stays.
    EXPECT_EQ(resolve(automatic, fiveK, {}, 0.4, panel), panel);
    EXPECT_EQ(resolve(automatic, fiveK, {}, 0.39, panel), reduced);
    EXPECT_EQ(resolve(automatic, fiveK, {}, 0.56, reduced), reduced);
    EXPECT_EQ(resolve(automatic, fiveK, {}, 0.57, reduced), panel);
}

TEST(PathPolicy, LimitsFollowTheCapacityHoweverAbsurd) {
    EXPECT_EQ(unsentLimit(0.01), 131'072);
    // This is 25 ms of data: 125,000,000 bytes a second times 0.025. At 0.01 Gbit/s the same sum
    // gives 31,250, which is raised to 131,072.
    EXPECT_EQ(unsentLimit(1.0), 3'125'000);
    // In a sixtieth of a second 10 Gbit/s carry 20,833,333 bytes, or 5,086 tiles of 4,096 bytes.
    // Settling may use all of that, motion half.
    EXPECT_EQ(bc7MotionTiles(10, 4096, 60), 2543);
    EXPECT_EQ(settleTiles(10, 4096, 60), 5086);
    EXPECT_EQ(settleTiles({}, 4096, 60), 16);
    // Huge and infinite capacities must be bounded before they become integers, since converting a
    // double that is out of range is undefined.
    for (const double gbps : {1.5, 1e300, std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(unsentLimit(gbps), std::nullopt);
        EXPECT_EQ(bitrate(gbps), 200'000'000);
        EXPECT_GT(bc7MotionTiles(gbps, 4096, 60), 0);
    }
    EXPECT_EQ(bitrate(std::numeric_limits<double>::quiet_NaN()), 20'000'000);
}

TEST(PathPolicy, FramesInFlightAreWhatTheLinkCarriesInAFrameInterval) {
    constexpr std::size_t megabyte = 1'000'000;
    EXPECT_EQ(framesInFlight({}, megabyte, 60, 2), 2u);
    // 1 Gbit/s carries 2,083,333 bytes in a frame interval, so two whole frames of a megabyte fit.
    // The result is at least one, even where the last argument is zero, and a frame size of zero
    // gives the full allowance.
    EXPECT_EQ(framesInFlight(1.0, megabyte, 60, 3), 2u);
    EXPECT_EQ(framesInFlight(1.0, 5 * megabyte, 60, 2), 1u);
    EXPECT_EQ(framesInFlight(10.0, megabyte, 60, 2), 2u);
    EXPECT_EQ(framesInFlight(1.0, 0, 60, 2), 2u);
    EXPECT_EQ(framesInFlight(1e300, megabyte, 60, 0), 1u);
}

TEST(PathPolicy, AStreamThatIsNotThePanelAddsItsOwnDesktopSize) {
    const std::vector<PixelSize> five{{1920, 1080}, {2048, 1152}, {2560, 1440}, {2880, 1620}, {3200, 1800}};
    EXPECT_EQ(candidateSizes(retina, fiveK, DisplaySize::more).chosen, five[3]);
    // Half of 4096 by 2304 is 2048 by 1152, which the list must hold just once.
    EXPECT_EQ(candidateSizes(retina, {4096, 2304}, DisplaySize::more).sizes, five);

    // The source's own half size is added at the end and chosen, although a larger desktop was
    // asked for.
    const CandidateSizes mirrored = candidateSizes(retina, {2880, 1800}, DisplaySize::more);
    EXPECT_EQ(mirrored.chosen, (PixelSize{1440, 900}));
    EXPECT_EQ(mirrored.sizes.back(), mirrored.chosen);
    EXPECT_EQ(millimeters(retina), (PixelSize{591, 332}));
}

} // namespace
} // namespace lumivar::sender
