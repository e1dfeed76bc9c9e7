/*
 * Checks through rendered pixels that decoded video appears exactly where a tile frame marks tiles
 * as video. Video codes two-coloured pictures; a test makes the renderer's decoder from the first
 * picture's parameter sets, feeds it the NAL units and then shows a tile frame that says where the
 * video is visible. A decoder has to exist before a picture is decoded, and pictures go in coding
 * order because a later one may build on an earlier one.
 */
#include "Platform/video/VideoCompressor.h"
#include "Screen.h"

namespace lumivar::test {
namespace {

using platform::VideoCompressor;
using Profile = VideoCompressor::Profile;

constexpr std::uint32_t tileColor = 0x808080;
// How far a colour may drift through lossy coding. Checks of plain tiles beside the video pass no
// tolerance, so video that spills over them fails.
constexpr int codingError = 4;

/// Codes pictures of two colours, left and right, at half the stream's size.
struct Video {
    explicit Video(Profile profile) : compressor(VideoCompressor::open({profile, {100, 70}, 20'000'000, 30})) {}

    VideoCompressor::Coded code(std::uint32_t left, std::uint32_t right) {
        // The edge at x = 128 falls on column 64 of the half-size picture, an even column, so no
        // chroma sample shared by two columns mixes the two colours.
        const auto picture = PixelBuffer::paint(Screen::size, [&](int x, int) { return x < 128 ? left : right; });
        return compressor->encode(*compressor->convert(picture), time += 33ms, false).value();
    }

    std::unique_ptr<VideoCompressor> compressor;
    Duration time{};
};

TileFrame withVideoTiles(const std::vector<TileRun>& runs) {
    return flatFrame(Screen::geometry, runs, tileColor);
}

TEST_P(EveryPath, VideoShowsUnderItsTilesInTheRightColours) {
    const struct {
        Profile profile;
        VideoCodec codec;
        bool tenBit;
    } cases[] = {{Profile::h264High, VideoCodec::h264, false},
                 {Profile::hevcMain10, VideoCodec::hevc, true},
                 // The bitstream has the last word on its depth.
                 {Profile::hevcMain10, VideoCodec::hevc, false},
                 {Profile::hevcMain, VideoCodec::hevc, true}};
    for (const auto& each : cases) {
        SCOPED_TRACE(&each - cases);
        Video video(each.profile);
        // The cases share one renderer, so the video tiles that the previous case left behind are
        // covered first.
        ASSERT_TRUE(show(withVideoTiles(allTiles(geometry))));
        const auto first = video.code(0xe02010, 0x1040f0);
        ASSERT_TRUE(renderer->makeVideoDecoder(each.codec, each.tenBit, first.parameterSets));
        ASSERT_TRUE(renderer->decodeVideo(first.nalUnits));
        ASSERT_TRUE(show(withVideoTiles({{1, 1, 3, TileFormat::video}})));
        // The video tiles span x = 64 to 200. The checks leave out 108 to 148, 20 pixels on each
        // side of the colour edge, where scaling and coding blur it.
        EXPECT_TRUE(shows({64, 64, 44, 64}, 0xe02010, codingError));
        EXPECT_TRUE(shows({148, 64, 52, 64}, 0x1040f0, codingError));
        EXPECT_TRUE(shows({0, 0, 200, 64}, tileColor));
        EXPECT_TRUE(shows({0, 64, 64, 76}, tileColor));

        ASSERT_TRUE(renderer->decodeVideo(video.code(0x000000, 0xffffff).nalUnits));
        // A run is row, column, count: this one turns just column 3 of row 1, x = 192 to 200, back
        // into a tile. Columns 1 and 2 are not mentioned and stay video, now with the second
        // picture.
        ASSERT_TRUE(show(withVideoTiles({{1, 3, 1}})));
        EXPECT_TRUE(shows({64, 64, 44, 64}, 0x000000, codingError));
        EXPECT_TRUE(shows({148, 64, 44, 64}, 0xffffff, codingError));
        EXPECT_TRUE(shows({192, 64, 8, 64}, tileColor));
    }
}

TEST_P(EveryPath, AnEnlargedTileTakesNothingFromTheStaleTexelsUnderVideo) {
    open({600, 420});
    const auto coded = Video(Profile::h264High).code(tileColor, tileColor);
    ASSERT_TRUE(renderer->makeVideoDecoder(VideoCodec::h264, false, coded.parameterSets));
    ASSERT_TRUE(renderer->decodeVideo(coded.nalUnits));
    ASSERT_TRUE(show(withVideoTiles(allTiles(geometry))));
    // Leaves red in the tile that the next frame hands to the video. At three times the size,
    // filtering reads neighbouring texels, so a red fringe would show if the old ones were still
    // used.
    ASSERT_TRUE(show(flatFrame(geometry, {{1, 1, 1}}, 0xfe0000)));
    ASSERT_TRUE(show(withVideoTiles({{1, 1, 1, TileFormat::video}})));
    EXPECT_TRUE(shows({0, 0, 600, 420}, tileColor, 2));
}

TEST(VideoLayer, BadInputIsRefusedAndHarmsNoWorkingDecoder) {
    Screen screen(receiver::Kernels::cpu, receiver::Presentation::sharedMemory);
    auto& renderer = *screen.renderer;
    for (const auto& [profile, codec] :
         {std::pair(Profile::h264High, VideoCodec::h264), std::pair(Profile::hevcMain, VideoCodec::hevc)}) {
        SCOPED_TRACE(int(codec));
        Video video(profile);
        const auto key = video.code(0x102030, 0x405060);
        EXPECT_FALSE(renderer.decodeVideo(key.nalUnits)) << "there is no decoder before parameters or after a reset";
        ASSERT_TRUE(renderer.makeVideoDecoder(codec, false, key.parameterSets));
        ASSERT_TRUE(renderer.decodeVideo(key.nalUnits));

        auto garbled = key.parameterSets;
        // The first two bytes stay, which hold the NAL unit header in both codecs, so each set
        // still passes for its type and fails on its content.
        for (Bytes& set : garbled)
            set = {set[0], set[1], 0xff, 0xff, 0, 0, 3, 0, 0, 3, 0, 0x80};
        for (const auto& sets : {std::vector<Bytes>{}, {Bytes{}}, {key.parameterSets.back()}, garbled})
            EXPECT_FALSE(renderer.makeVideoDecoder(codec, false, sets)) << sets.size() << " sets";
        for (const Bytes& frame : {Bytes{}, Bytes{0, 0}, Bytes{0xff, 0xff, 0xff, 0xff, 1}, Bytes{0, 0, 0, 2, 0x7e, 1}})
            EXPECT_FALSE(renderer.decodeVideo(frame)) << frame.size() << " bytes";

        // A new decoder would lack the picture that this frame builds on.
        EXPECT_TRUE(renderer.makeVideoDecoder(codec, false, key.parameterSets));
        ASSERT_TRUE(renderer.decodeVideo(video.code(0x102030, 0x405060).nalUnits));
        ASSERT_TRUE(screen.show(withVideoTiles(allTiles(screen.geometry, TileFormat::video))));
        EXPECT_TRUE(screen.shows({0, 0, 100, 140}, 0x102030, codingError));
        // Drops the decoder, so that the next codec's first decode again finds none.
        renderer.resetStream();
    }
}

} // namespace
} // namespace lumivar::test
