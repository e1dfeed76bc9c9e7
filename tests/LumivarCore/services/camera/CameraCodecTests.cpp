/*
 * Checks the camera's path from picture to coded frame and back, with a real encoder and decoder.
 * Painted pictures are encoded, passed through the wire format, and decoded again, then compared
 * by size and lightness. The decoder carries state from frame to frame: it needs a key frame with
 * its parameter sets before anything else, and the tests feed it frames out of order, altered or
 * repeated to see when it asks for a new one.
 */
#include "LumivarCore/services/camera/CameraCodec.h"
#include "LumivarCore/services/camera/CameraDecoder.h"

#include <gmock/gmock.h>

namespace lumivar {
namespace {

using testing::Optional;

/// Four quadrants of different lightness, so that a picture that comes back whole and in place is told apart.
PixelBuffer quadrants(Size size) {
    // Black is top left, dark grey top right, light grey bottom left and white bottom right, so a
    // flipped or turned picture puts the wrong lightness in a corner.
    return PixelBuffer::paint(size, [size](int x, int y) -> std::uint32_t {
        const bool right = x >= size.width / 2, bottom = y >= size.height / 2;
        return right ? (bottom ? 0xffffff : 0x404040) : (bottom ? 0xa0a0a0 : 0x000000);
    });
}

// Rows can be padded, so the offset is counted in bytes per row and not in the picture's width.
int lumaAt(const platform::VideoPicture& picture, int x, int y) {
    const auto& plane = picture.planes[0];
    return plane.data[static_cast<std::size_t>(y) * plane.bytesPerRow + static_cast<std::size_t>(x)];
}

struct CameraCodecTest : testing::Test {
    // A fatal failure here keeps the test body from running, so no test dereferences a missing
    // encoder.
    void SetUp() override { ASSERT_NE(encoder, nullptr); }

    /// The frames of `count` pictures, the first forced to be a key frame, sent over the wire and read back.
    std::vector<CameraFrame> record(int count, Size size = {640, 480}) {
        std::vector<CameraFrame> frames;
        for (int index = 0; index < count; ++index)
            CameraCodec::encode(quadrants(size), index * 33ms, index == 0, *encoder,
                                [&](CameraFrame frame) { frames.push_back(CameraFrame::decode(frame.encoded())); });
        return frames;
    }

    std::unique_ptr<platform::VideoCompressor> encoder = CameraCodec::makeEncoder();
    CameraDecoder decoder;
};

TEST_F(CameraCodecTest, SendsAKeyFrameWithItsParameterSetsAndTheStreamSize) {
    const auto frames = record(3);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_TRUE(frames[0].keyFrame);
    EXPECT_GE(frames[0].parameterSets.size(), 2u);
    // The pictures are 640 by 480, so this size comes from the encoder's scaling and not from the
    // input.
    EXPECT_EQ(frames[0].width, 1280);
    EXPECT_EQ(frames[0].height, 720);
    EXPECT_EQ(frames[1].captureNanos, 33'000'000u);
    EXPECT_FALSE(frames[1].keyFrame);
    EXPECT_TRUE(frames[1].parameterSets.empty());
}

TEST_F(CameraCodecTest, DecodesThePictureScaledToTheStreamSize) {
    const auto frames = record(2);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(decoder.needsKeyFrame());
    for (const auto& frame : frames) {
        const auto picture = decoder.decode(frame);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->size(), (Size{1280, 720}));
        // Video range: black is 16 and white 235.
        EXPECT_NEAR(lumaAt(*picture, 320, 180), 16, 6);
        // The points compared are the centres of the quadrants, far from the edges that lossy
        // coding smears; the margin of 6 covers the rest of the loss.
        EXPECT_NEAR(lumaAt(*picture, 960, 540), 235, 6);
        EXPECT_LT(lumaAt(*picture, 960, 180), lumaAt(*picture, 320, 540));
    }
    EXPECT_FALSE(decoder.needsKeyFrame());
}

TEST_F(CameraCodecTest, WaitsForAKeyFrameAndIgnoresFramesOfAnotherSize) {
    const auto frames = record(3);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(decoder.decode(frames[1]), std::nullopt);
    EXPECT_TRUE(decoder.needsKeyFrame());

    // A key frame alone is not enough: without parameter sets the decoder can't be set up.
    auto withoutSets = frames[0];
    withoutSets.parameterSets.clear();
    EXPECT_EQ(decoder.decode(withoutSets), std::nullopt);
    EXPECT_TRUE(decoder.needsKeyFrame());

    ASSERT_TRUE(decoder.decode(frames[0]));
    auto large = frames[1];
    large.width = 1920;
    large.height = 1080;
    // The frame of another size is dropped without harm to the decoder's state, so the real second
    // frame still decodes without a new key frame.
    EXPECT_EQ(decoder.decode(large), std::nullopt);
    EXPECT_FALSE(decoder.needsKeyFrame());
    EXPECT_TRUE(decoder.decode(frames[1]));
}

TEST_F(CameraCodecTest, RebuildsForNewParameterSetsAndWaitsAgainAfterAFailure) {
    const auto frames = record(2);
    ASSERT_EQ(frames.size(), 2u);
    ASSERT_TRUE(decoder.decode(frames[0]));
    // The same sets keep the decoder, which goes on from where it was.
    ASSERT_TRUE(decoder.decode(frames[0]));

    auto changed = frames[0];
    // Two bytes are too short for a usable set, so the rebuild fails. The decoder then waits for a
    // key frame, and the intact first frame brings it back.
    changed.parameterSets[0] = Bytes{0x67, 0x00};
    EXPECT_EQ(decoder.decode(changed), std::nullopt);
    EXPECT_TRUE(decoder.needsKeyFrame());
    EXPECT_TRUE(decoder.decode(frames[0]));

    decoder.reset();
    EXPECT_TRUE(decoder.needsKeyFrame());
}

TEST(CameraFrameTest, TakesTheCaptureTimeAndRefusesAnEmptyPicture) {
    const platform::VideoCompressor::Coded coded{.keyframe = false, .nalUnits = Bytes{0, 0, 0, 1, 0x41}};
    // The field is unsigned, so a time before zero is held at 0; converted as it is, it would
    // become a huge number.
    EXPECT_THAT(CameraCodec::frame(coded, -5ms), Optional(testing::Field(&CameraFrame::captureNanos, 0u)));
    EXPECT_THAT(CameraCodec::frame(coded, 2s), Optional(testing::Field(&CameraFrame::captureNanos, 2'000'000'000u)));
    // Without any coded data there is no frame, even when it is marked as a key frame.
    EXPECT_EQ(CameraCodec::frame({.keyframe = true}, 0s), std::nullopt);
}

} // namespace
} // namespace lumivar
