/*
 * Runs the video encoder on small pictures and checks the colours, key frames and bit rate of what
 * comes out. The codec tests use the system's encoders but put the work on a manual queue, so
 * encode() can hand in a picture, drain the queue and return the finished frame in one call. The
 * benchmark test replaces the compressor with a scripted one to show which behaviours count as
 * working.
 */
#include "LumivarSenderKit/capture/VideoEncoder.h"

#include "Base/ManualQueue.h"
#include "ScriptedCompressor.h"
#include "Viewer.h"
#include "support/Pictures.h"

#include <gtest/gtest.h>

namespace lumivar::sender {
namespace {

using namespace test;

class Codecs : public testing::TestWithParam<std::pair<VideoCodec, bool>> {
protected:
    void SetUp() override {
        Encoders encoders = Encoders::system();
        // This has to be replaced before create(), so that the encoder gets the queue that
        // encode() drains.
        encoders.makeSerialQueue = [this](auto&&) { return queue; };
        encoder = VideoEncoder::create(encoders, {GetParam().first, {320, 180}, 4'000'000, GetParam().second}, 30);
        ASSERT_TRUE(encoder);
    }

    /// Each picture has to come out before the next goes in.
    VideoEncoder::Frame encode(const PixelBuffer& picture, bool key = false) {
        // Starting as Failed means that a callback that never comes makes std::get throw below,
        // just as a reported failure does.
        VideoEncoder::Output output = VideoEncoder::Failed{};
        EXPECT_TRUE(encoder->encode(picture, time += 33ms, key, [&](auto result) { output = result; }));
        queue->drain();
        return std::get<VideoEncoder::Frame>(output);
    }

    const std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
    std::unique_ptr<VideoEncoder> encoder;
    Duration time = 1000h;
};

TEST_P(Codecs, ScalesAndKeepsTheColours) {
    // The inner division has to come first: at (300, 100) in 500 by 400 the index is 600 / 500 + 2
    // * (200 / 400) = 1.
    const auto quarters = [](Size size) {
        constexpr std::uint32_t colors[] = {0xE02020, 0x20C040, 0x2040E0, 0xFFFFFF};
        return PixelBuffer::paint(size,
                                  [&](int x, int y) { return colors[2 * x / size.width + 2 * (2 * y / size.height)]; });
    };
    const auto key = encode(quarters({500, 400}), true);
    const bool hevc = GetParam().first == VideoCodec::hevc;
    // HEVC has a video parameter set besides the sequence and picture sets that H.264 has.
    EXPECT_EQ(key.parameterSets.size(), hevc ? 3u : 2u);

    using platform::VideoDecoder;
    const auto decoder = VideoDecoder::open(
        {hevc ? VideoDecoder::Codec::hevc : VideoDecoder::Codec::h264, GetParam().second, key.parameterSets});
    ASSERT_TRUE(decoder);
    // The next frame is not a key frame, so the decoder needs this one first.
    EXPECT_TRUE(decoder->decode(key.avcc.span()));
    const auto picture = decoder->decode(encode(quarters({160, 90})).avcc.span()).value();
    ASSERT_EQ(picture.size(), (Size{320, 180}));
    // The samples lie in the middle of each quarter of 320 by 180, away from the edges that
    // scaling and compression blur.
    const auto centres =
        PixelBuffer::paint({2, 2}, [&](int x, int y) { return videoColor(picture, 80 + 160 * x, 45 + 90 * y); });
    EXPECT_GE(psnr(centres, quarters({2, 2})), 42);
}

TEST_P(Codecs, MakesKeyFramesOnlyWhenAsked) {
    // The scene changes at pictures 40, 80 and so on up to 240, and none of these cuts may bring a
    // key frame by itself.
    const PixelBuffer scenes[] = {noisePicture({32, 18}, 1), flatPicture({32, 18}, 0)};
    for (int number = 0; number < 270; ++number) {
        const bool asked = number == 0 || number == 5;
        const auto frame = encode(scenes[number / 40 % 2], asked);
        ASSERT_EQ(frame.keyframe, asked) << number;
        ASSERT_EQ(frame.parameterSets.empty(), !asked);
    }
}

TEST_P(Codecs, FollowsAChangeOfBitRateBothWays) {
    const PixelBuffer pictures[] = {noisePicture({160, 90}, 1), noisePicture({160, 90}, 2), noisePicture({160, 90}, 3)};
    // The encoder starts at 4,000,000, so the first step goes down and the second up.
    for (const std::int64_t bitrate : {1'000'000, 3'000'000}) {
        encode(pictures[2]);
        encoder->setBitrate(bitrate);
        double lastSecondBits = 0;
        // The first 30 pictures let the rate settle. The other 30 span 30 * 33 ms = 0.99 s, so
        // their bits stand for a rate per second.
        for (int number = 0; number < 60; ++number)
            lastSecondBits += 8.0 * double(encode(pictures[number % 3]).avcc.size()) * (number >= 30);
        EXPECT_NEAR(lastSecondBits / double(bitrate), 1, 0.3) << bitrate;
    }
}

INSTANTIATE_TEST_SUITE_P(Each, Codecs,
                         testing::Values(std::pair(VideoCodec::h264, false), std::pair(VideoCodec::hevc, false),
                                         std::pair(VideoCodec::hevc, true)));

TEST(VideoBenchmark, CountsOnlyAnEncoderThatWorks) {
    using enum ScriptedCompressor::Behaviour;
    for (const auto behaviour : {codes, fails, refuses, isMissing}) {
        ScriptedCompressor::Script script{behaviour};
        Encoders encoders = Encoders::system();
        ScriptedCompressor::install(encoders, script);
        EXPECT_EQ(VideoEncoder::benchmark(encoders, {.pixels = {64, 64}}, 60) > 0, behaviour == codes);
    }
    // A picture of 2^40 pixels has to give 0 from the real encoders too, not an exception.
    EXPECT_EQ(VideoEncoder::benchmark(Encoders::system(), {.pixels = {1 << 20, 1 << 20}, .bitrate = 1 << 20}, 60), 0);
}

} // namespace
} // namespace lumivar::sender
