/*
 * Runs FrameStreamer over links in memory, with time and threads replaced by two manual queues. A
 * test changes the desktop and submits it, advances the queues, and reads what went out through
 * written, which feeds the messages to a viewer and spells them as short words. Video is coded on
 * a queue of its own, so a test decides when it is ready by calling finishVideo, and can hold it
 * back while tiles wait. The viewer's picture is up to date just after a call to written, so
 * comparisons with the desktop come after one.
 */
#include "LumivarSenderKit/capture/FrameStreamer.h"

#include "Backends.h"
#include "Base/ManualQueue.h"
#include "ScriptedCompressor.h"
#include "TextPage.h"
#include "Viewer.h"
#include "support/MemoryConnection.h"
#include "support/Pictures.h"

#include <gtest/gtest.h>

namespace lumivar::sender {
namespace {

using namespace test;
using enum ScriptedCompressor::Behaviour;

// With tiles of 64 pixels this makes 328 / 64, rounded up, 6 columns and 200 / 64, rounded up, 4
// rows, so 24 tiles. The last column and the last row are 8 pixels across, which brings partial
// tiles into the tests.
constexpr Size size{328, 200};
constexpr int tileCount = 24;
/// Too slow for any moving tile to stay BC7, and for more than 16 to settle at once.
constexpr double slowLink = 0.003;

const StreamConfig tilesOnly{.streamPixels = {size.width, size.height}, .frameRate = 60};

StreamConfig hybrid(VideoCodec codec = VideoCodec::h264) {
    StreamConfig config = tilesOnly;
    config.path = StreamPath::hybrid;
    config.video = VideoLayer{codec, config.streamPixels, 20'000'000};
    return config;
}

/// The real kernels, which fail for as long as they are told to.
class FaultyKernels final : public TileKernels {
public:
    // The flag is held by reference, so a test can make a running streamer fail and recover. It
    // has to outlive these kernels.
    FaultyKernels(std::unique_ptr<TileKernels> real, const bool& failing) : real_(std::move(real)), failing_(failing) {}

    void examine(const PixelBuffer& frame, std::span<const std::uint32_t> tiles,
                 std::span<std::uint32_t> marks) override {
        real_->examine(frame, tiles, marks);
    }
    void gather(std::span<const TileEntry> entries, std::size_t upload) override {
        // Looking for changes goes on working, and just the gathering of tiles fails.
        if (failing_) throw TileEncoderError("told to fail");
        real_->gather(entries, upload);
    }
    Bytes upload(std::size_t index) const override { return real_->upload(index); }
    Bytes reference() override { return real_->reference(); }

private:
    std::unique_ptr<TileKernels> real_;
    const bool& failing_;
};

class Streamer : public testing::Test {
protected:
    void start(const StreamConfig& config, Encoders encoders) {
        // Video gets its own queue by its label, and any other label shares the main one.
        encoders.makeSerialQueue = [this](const std::string& label) {
            return label == "lumivar.video" ? coding : queue;
        };
        // The capacity is handed over here, so a test that wants another one sets it before it
        // calls start.
        streamer = FrameStreamer::create(config, capacity, link, encoders);
    }

    void start(const StreamConfig& config) {
        Encoders encoders;
        encoders.makeTileKernels = [this](const TileGeometry& geometry, std::size_t uploads) {
            return std::make_unique<FaultyKernels>(encodersWith().makeTileKernels(geometry, uploads), kernelsFail);
        };
        // The script stays tied to the running compressor: tests change its behaviour and read its
        // bit rate after start.
        ScriptedCompressor::install(encoders, codec);
        start(config, encoders);
    }

    /// Paints the first pixels of a tile in a new shade and reports them.
    void touch(int tile, Duration thenWait = {}) {
        // Tiles count along rows of six, so tile 20 starts at x = 20 % 6 * 64 = 128 and y = 20 / 6
        // * 64 = 192. Four pixels fit even into the 8 that the edge tiles have.
        const Rect patch{tile % 6 * 64, tile / 6 * 64, 4, 4};
        // The shade moves on with each call, so touching the same tile twice is a real change both
        // times.
        desktop = withPatch(desktop, patch, shade += 0x080808);
        streamer->submit({desktop, std::vector{patch}});
        queue->advance(thenWait);
    }

    void finishVideo() {
        // The coding queue goes first, so what it leaves for the main queue runs in the same call.
        // Work that the main queue then adds to coding waits for the next call, which is why some
        // tests call this twice.
        coding->drain();
        queue->drain();
    }

    /// What a connection has carried since the last look: a tile frame is 't' or, as a refinement, 'r', with its tiles.
    std::string written(const MemoryConnection::Ref& connection) {
        queue->drain();
        std::string words;
        for (const Message& message : connection->takeSent()) {
            viewer.receive(message);
            words += words.empty() ? "" : " ";
            switch (message.type) {
            case MessageType::tileFrame:
                // The number after the letter counts the tiles, so "t0" is a tile frame that
                // carries none, as when the video holds all that moved.
                words += message.flags & TileFlags::refinement ? 'r' : 't';
                words += std::to_string(EncodedFrame{TileFrame(message.payload).runs()}.tileCount());
                break;
            case MessageType::videoParams: words += "params"; break;
            // A first byte other than zero marks a key frame.
            case MessageType::videoFrame: words += message.payload[0] ? "key" : "video"; break;
            case MessageType::switchover: words += "switchover"; break;
            case MessageType::reconfigure:
                words += "reconfigure";
                announced = JSONWire::decode<StreamConfig>(message.payload);
                break;
            default: words += "?";
            }
        }
        return words;
    }

    std::string written() { return written(link); }

    const std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
    const std::shared_ptr<ManualQueue> coding = std::make_shared<ManualQueue>();
    const MemoryConnection::Ref link = MemoryConnection::make(), nextLink = MemoryConnection::make();
    ScriptedCompressor::Script codec;
    bool kernelsFail = false;
    double capacity = slowLink;
    PixelBuffer desktop = flatPicture(size, 0);
    std::uint32_t shade = 0;
    Viewer viewer{size};
    std::optional<StreamConfig> announced;
    // Declared last and so destroyed first, while the queues, the links and the flag that its
    // kernels refer to still exist.
    std::shared_ptr<FrameStreamer> streamer;
};

class StreamedText : public Streamer, public testing::WithParamInterface<std::tuple<std::string, StreamConfig>> {};

TEST_P(StreamedText, IsCoarseWhileItScrollsAndSharpOnceItRests) {
    const auto& [backend, config] = GetParam();
    start(config, encodersWith(backend));
    for (int frame = 0; frame < 8; ++frame) {
        desktop = textPage(size, 5 * frame);
        streamer->submit({desktop});
        queue->advance(16ms);
        finishVideo();
    }
    written();
    // While the text moves, the whole picture is in the coarse format, which is video in a hybrid
    // stream and BC1 without one.
    EXPECT_EQ(viewer.tilesIn(config.video ? TileFormat::video : TileFormat::bc1), tileCount);
    EXPECT_GE(psnr(desktop, viewer.picture()), 26);

    queue->advance(1s);
    // All 24 tiles are sharpened after the rest, with video in two parts of 16 and 8 and without
    // it in one.
    EXPECT_EQ(written(), config.video ? "r16 r8" : "r24");
    EXPECT_GE(psnr(desktop, viewer.picture()), 40);
    EXPECT_EQ(streamer->takeCounters().lossyTiles, 0);
}

// Two backends by three configurations make six runs. The processor's backend is the first that it
// supports, whichever that is.
INSTANTIATE_TEST_SUITE_P(Each, StreamedText,
                         testing::Combine(testing::Values("shaders", BlockCoder::supported().front().instructionSet),
                                          testing::Values(tilesOnly, hybrid(), hybrid(VideoCodec::hevc))));

TEST_F(Streamer, PacesFramesAndKeepsTheChangesOfThoseItSkips) {
    start(tilesOnly);
    touch(0, 1ms);
    // One patch was reported, yet the first frame carries the whole picture, as the viewer has
    // nothing before it.
    EXPECT_EQ(written(), "t24");
    touch(10, 1ms);
    // Tile 10 changes at 1 ms and tile 20 at 2 ms. At 14 ms neither has gone out, and at 15 ms
    // both go in one frame. Joining them loses no change, so it does not count as a drop.
    touch(20, 12ms);
    EXPECT_EQ(written(), "");
    queue->advance(1ms);
    EXPECT_EQ(written(), "t2");
    EXPECT_EQ(streamer->drops().ratePerSecond(queue->now()), 0);

    queue->advance(1s);
    const FrameCounters counters = streamer->takeCounters();
    // Two frames with 24 + 2 changed tiles, out of 24 each. The refinement during the second of
    // rest is not counted as a frame.
    EXPECT_EQ(std::tuple(counters.encodedFrames, counters.dirtyTiles, counters.totalTiles), std::tuple(2, 26, 48));
    // The first frame takes one byte a pixel, as BC7. Tile 10 has 64 * 64 = 4096 pixels and tile
    // 20, in the last row, 64 * 8 = 512. Each goes out as BC1 at half a byte and again as BC7 at
    // one, hence the 3 / 2.
    EXPECT_EQ(counters.rawTileBytes, size.width * size.height + (4096 + 512) * 3 / 2);
    // Taking the counters also resets them.
    EXPECT_EQ(streamer->takeCounters().bytes, 0);
}

TEST(FrameGate, TooManyRectanglesMeanTheWholeFrame) {
    // Offers two frames to a new gate before taking one, and gives the number of merged
    // rectangles, or -1 for the whole frame.
    const auto merged = [](std::optional<std::vector<Rect>> older, std::optional<std::vector<Rect>> newer) {
        FrameGate gate(60);
        gate.offer({.dirty = older}, {});
        gate.offer({.dirty = newer}, {});
        const auto dirty = gate.take({}).dirty;
        return dirty ? int(dirty->size()) : -1;
    };
    using Rects = std::vector<Rect>;
    // 200 + 56 = 256 rectangles are still kept one by one, and one more gives up the list. A frame
    // without a list already means the whole picture, whichever of the two it is.
    EXPECT_EQ(merged(Rects(200), Rects(56)), 256);
    EXPECT_EQ(merged(Rects(200), Rects(57)), -1);
    EXPECT_EQ(merged(std::nullopt, Rects(1)), -1);
    EXPECT_EQ(merged(Rects(1), std::nullopt), -1);
}

TEST_F(Streamer, AFullLinkHoldsWhatItCarriesInAFrameIntervalAndThenOnlyTheNewest) {
    // A whole frame of noise is far more than a slow link carries in an interval, and a fast one carries many.
    for (const auto& [gbps, held, sent] : {std::tuple{slowLink, 1u, "t24 t4"}, {10.0, 2u, "t24 t1 t3"}}) {
        capacity = gbps;
        desktop = noisePicture(size, 1);
        start(tilesOnly);
        link->stall();
        // Tile 0 goes out with the whole first frame. The slow link then holds nothing more, so
        // tiles 1 to 4 gather into "t4". The fast one also takes tile 1, and tiles 2 to 4 gather
        // into "t3".
        for (const int tile : {0, 1, 2, 3, 4})
            touch(tile, 200ms);
        EXPECT_EQ(link->queuedFrames(), held) << gbps;
        EXPECT_GT(streamer->drops().ratePerSecond(queue->now()), 0) << gbps;

        link->stall(false);
        EXPECT_EQ(written(), sent) << gbps;
        // The next round starts a new streamer on the same link, so this one has to finish first.
        streamer->stop();
        queue->drain();
    }
}

TEST_F(Streamer, RefinesOnlyOnAnIdleLink) {
    start(tilesOnly);
    touch(0, 20ms);
    link->stall();
    // A full second would be enough to refine, but the tile's own frame is still stuck on the
    // link, so the refinement follows after the stall.
    touch(0, 1s);
    EXPECT_EQ(link->queuedFrames(), 1u);
    link->stall(false);
    EXPECT_EQ(written(), "t24 t1 r1");
}

TEST_F(Streamer, AFailedFrameIsTriedAgainOnARestingDesktop) {
    start(tilesOnly);
    touch(0, 1s);
    written();
    // Nothing is submitted after the failure, so the streamer must remember by itself what it
    // owes: the one tile, or the whole picture if a keyframe was asked for.
    for (const bool whole : {false, true}) {
        kernelsFail = true;
        if (whole) streamer->requestKeyframe();
        touch(20, 1s);
        kernelsFail = false;
        queue->advance(1s);
        EXPECT_EQ(written(), whole ? "t24" : "t1 r1");
        EXPECT_GE(psnr(desktop, viewer.picture()), 60);
    }
}

TEST_F(Streamer, TilesWaitForTheirVideoInOrder) {
    start(hybrid());
    touch(0, 20ms);
    touch(0, 20ms);
    touch(0, 20ms);
    // The frames are held until their video is coded. Then each tile frame follows the video of
    // the same picture, and the later ones are empty because the video carries the tile that
    // moved.
    EXPECT_EQ(written(), "");
    finishVideo();
    finishVideo();
    EXPECT_EQ(written(), "params key t24 video t0 video t0");

    codec.behaviour = drops;
    touch(0, 20ms);
    finishVideo();
    EXPECT_EQ(written(), "");
    // A frame that the compressor drops sends nothing, yet the stream keeps its video layer.
    EXPECT_TRUE(streamer->bitrates());
}

TEST_F(Streamer, WithoutItsVideoTheStreamGoesOnInTiles) {
    for (const auto behaviour : {fails, refuses, isMissing}) {
        codec.behaviour = behaviour;
        start(hybrid());
        touch(0, 20ms);
        finishVideo();
        touch(0, 20ms);
        written();
        // The second touch arrives as a BC1 tile, as in a stream without video, whichever way the
        // compressor gave out.
        EXPECT_EQ(viewer.tilesIn(TileFormat::bc1), 1);
        EXPECT_EQ(streamer->bitrates(), std::nullopt);
        queue->advance(1s);
        written();
        EXPECT_GE(psnr(desktop, viewer.picture()), 60);
    }
}

TEST_F(Streamer, APileOfUnsentBytesLowersTheBitRate) {
    start(hybrid());
    // A million bytes stay unsent for the whole test, while the 50,000 sent in each 50 ms show a
    // link that still moves.
    link->link.tcp = TCPInfo{.rttMs = 1, .sendBuffered = 1'000'000, .peerWindow = 1 << 20};
    for (int frame = 0; frame < 41; ++frame) {
        link->link.tcp->sentBytes += 50'000;
        streamer->submit({desktop});
        queue->advance(50ms);
        finishVideo();
    }
    // The first second had the whole frame to excuse it.
    EXPECT_EQ(streamer->bitrates(), (VideoBitrates{14'000'000, 20'000'000}));
    // 41 frames of 50 ms make a little over two seconds. The first is excused, so the rate is
    // lowered once, from 20 to 14 million, and the compressor has to be told the same figure.
    EXPECT_EQ(codec.bitrate, 14'000'000);
}

TEST_F(Streamer, ASwitchMovesWhatWaitedToTheNewLink) {
    start(hybrid());
    touch(0);
    streamer->beginSwitch(nextLink);
    // A second switch during the first is ignored: what waited still arrives on nextLink.
    streamer->beginSwitch(MemoryConnection::make());
    finishVideo();
    touch(0, 20ms);
    EXPECT_EQ(written(), "switchover");

    // Without a new configuration there is no "reconfigure". The frame whose video was coded
    // during the switch goes out first on the new link, and the old one carried nothing after
    // "switchover".
    streamer->completeSwitch(std::nullopt, std::nullopt);
    EXPECT_EQ(written(nextLink), "params key t24");
    finishVideo();
    EXPECT_EQ(written(nextLink), "video t0");
    EXPECT_EQ(nextLink->unsentLimit(), 131'072u);

    // No switch is under way any more, so completing one again must not send anything or change
    // the stream to tiles.
    streamer->completeSwitch(tilesOnly, 20);
    EXPECT_EQ(written(nextLink), "");
}

TEST_F(Streamer, ASwitchToTilesDropsTheVideoThatWaitedAndKeepsTheColour) {
    StreamConfig wide = hybrid();
    wide.color = StreamColor::displayP3;
    start(wide);
    touch(0);
    streamer->beginSwitch(nextLink);
    queue->drain();
    finishVideo();
    streamer->completeSwitch(tilesOnly, 20);
    queue->advance(1s);
    // No "params" or "key" appears, so the coded video was thrown away, and the whole picture
    // follows in tiles.
    EXPECT_EQ(written(nextLink), "reconfigure t24 r24");
    // tilesOnly names no colour, so this one can just have come from the stream before the switch.
    EXPECT_EQ(announced.value().color, StreamColor::displayP3);
    EXPECT_EQ(streamer->bitrates(), std::nullopt);
}

TEST_F(Streamer, AnAdoptedLinkGetsTheWholePictureAndNothingStale) {
    start(hybrid());
    touch(0);
    streamer->hold();
    queue->advance(1s);
    streamer->adopt(nextLink, hybrid(), slowLink);
    queue->advance(1ms);
    // The new link starts with its configuration and then all 24 tiles, 16 and 8, though nothing
    // was submitted after the hold.
    EXPECT_EQ(written(nextLink), "reconfigure r16 r8");
    EXPECT_GE(psnr(desktop, viewer.picture()), 60);

    // The first picture's video comes out only now, in front of one that is waited for.
    touch(0, 20ms);
    touch(0);
    finishVideo();
    // One key frame and not two: the video of the picture from before the hold is left out. The
    // old link stays empty throughout.
    EXPECT_EQ(written(nextLink), "t1 params key t1");
    EXPECT_EQ(written(), "");
}

TEST_F(Streamer, StopCompletesForAnOwnerThatHasLetGo) {
    start(hybrid());
    touch(0);
    bool stopped = false;
    const std::weak_ptr watched = streamer;
    // The exchange gives up the fixture's reference, so the streamer has to keep itself alive
    // until stop has called back. The weak pointer then shows that it let go of itself afterwards.
    std::exchange(streamer, nullptr)->stop([&] { stopped = true; });
    finishVideo();
    queue->advance(1s);
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(written(), "");
}

TEST_F(Streamer, CannotBeMadeWithoutATileEncoder) {
    // A picture of no size has no tiles to encode, so creating the streamer throws instead of
    // giving one that sends nothing.
    EXPECT_THROW(start({.streamPixels = {0, 0}, .frameRate = 60}), FrameStreamerError);
}

} // namespace
} // namespace lumivar::sender
