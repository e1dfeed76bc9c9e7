/*
 * Drives the camera bridge by hand, from the receiver's encoded frames to the virtual camera that
 * a program shows. The bridge polls the cameras on the main queue and leaves opening, decoding and
 * feeding to the sink queue; both are manual, so nothing happens until a test advances or drains
 * them. What the bridge asks of the receiver gathers in a list, and what it does to the cameras in
 * the fake's events and frames. The backlog between the two queues and the conversion to the
 * sink's layout also have tests of their own.
 */
#include "LumivarSenderKit/media/CameraBridge.h"

#include "Base/ManualQueue.h"
#include "LumivarCore/services/Product.h"
#include "LumivarCore/services/camera/CameraCodec.h"
#include "support/FakeVirtualCameras.h"

#include <gmock/gmock.h>

namespace lumivar::sender {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// A camera that counts as ours by both UID and name. For `shown`, "1" means that a program shows
// it and "0" that none does.
platform::VirtualCamera ours(std::string id, std::string shown = "0", std::optional<bool> alive = true) {
    return {.id = std::move(id),
            .uid = Product::cameraDeviceID(),
            .name = Product::cameraName(),
            .alive = alive,
            .shown = std::move(shown)};
}

/// Frames of a picture whose left half is black and right half white, the first a key frame.
std::vector<CameraFrame> recorded(int count) {
    // One encoder makes the whole run, so each frame after the first builds on those before it and
    // cannot be decoded without the key frame.
    const auto encoder = CameraCodec::makeEncoder();
    const auto picture = PixelBuffer::paint({CameraCodec::width, CameraCodec::height},
                                            [](int x, int) -> std::uint32_t { return x < 640 ? 0 : 0xffffff; });
    std::vector<CameraFrame> frames;
    for (int index = 0; index < count; ++index)
        CameraCodec::encode(picture, index * 33ms, index == 0, *encoder,
                            [&](CameraFrame frame) { frames.push_back(std::move(frame)); });
    return frames;
}

struct CameraBridgeTest : testing::Test {
    /// The bridge's last word to the sink holds the sink, which holds its queue: the queue must run it, as a serial
    /// queue would, or the three keep each other.
    ~CameraBridgeTest() override {
        bridge.reset();
        sink->drain();
    }

    // The bridge looks at the cameras as it is made, so a test sets them first if it wants one
    // open from the start.
    void makeBridge() {
        bridge = CameraBridge::make(
            main, cameras, [this](CameraWanted wanted) { asked.push_back(wanted); }, sink);
    }

    /// The next poll, half a second on, and what it made the sink do.
    void nextPoll(Duration extra = Duration::zero()) {
        // Advancing the main queue only hands work to the sink, which has to be drained to carry
        // it out.
        main->advance(CameraBridge::pollInterval + extra);
        sink->drain();
    }

    std::shared_ptr<ManualQueue> main = std::make_shared<ManualQueue>();
    std::shared_ptr<ManualQueue> sink = std::make_shared<ManualQueue>();
    test::FakeVirtualCameras cameras;
    std::vector<CameraWanted> asked;
    std::shared_ptr<CameraBridge> bridge;
};

TEST(CameraDevicesTest, KeepsOursByUIDOrNameWithTheLivingFirst) {
    platform::VirtualCamera byName{.id = "by-name", .name = Product::cameraName()};
    platform::VirtualCamera stranger{.id = "stranger", .uid = "other", .name = "Other Camera", .alive = true};
    // The stranger matches by neither UID nor name and is dropped. The living keep the order they
    // came in.
    const auto found = CameraBridge::devices({ours("dead", "0", false), stranger, byName, ours("alive")});
    std::vector<std::string> ids;
    for (const auto& camera : found)
        ids.push_back(camera.id);
    // One that cannot say whether it lives counts as living.
    EXPECT_THAT(ids, ElementsAre("by-name", "alive", "dead"));
}

TEST_F(CameraBridgeTest, AsksForTheCameraOnlyWhileAProgramShowsIt) {
    cameras.cameras = {ours("A")};
    makeBridge();
    // A frame that arrives while nobody shows the camera must neither open it nor ask for
    // anything.
    bridge->deliver(recorded(1).front());
    nextPoll();
    EXPECT_THAT(asked, IsEmpty());
    EXPECT_THAT(cameras.takeEvents(), IsEmpty());

    cameras.cameras = {ours("A", "1")};
    nextPoll();
    // The second poll finds the same state and must not ask or open again.
    nextPoll();
    EXPECT_THAT(asked, ElementsAre(CameraWanted::on));
    EXPECT_THAT(cameras.takeEvents(), ElementsAre("open A"));

    cameras.cameras = {ours("A", "0")};
    nextPoll();
    EXPECT_THAT(asked, ElementsAre(CameraWanted::on, CameraWanted::off));
    EXPECT_THAT(cameras.takeEvents(), ElementsAre("close A"));
}

TEST_F(CameraBridgeTest, ReopensOnAnotherCameraAndAsksForAKeyFrameAtMostOnceASecond) {
    cameras.cameras = {ours("A", "1"), ours("B")};
    makeBridge();
    // Lets the sink open A before the program moves over to B, so that the poll has an open camera
    // to close.
    sink->drain();
    cameras.cameras = {ours("A"), ours("B", "1")};
    nextPoll();
    EXPECT_THAT(cameras.takeEvents(), ElementsAre("open A", "close A", "open B"));
    // The move to B needs a fresh key frame, but the camera was asked for only half a second
    // earlier, so the request is held back.
    EXPECT_THAT(asked, ElementsAre(CameraWanted::on));

    cameras.cameras = {ours("A", "1"), ours("B")};
    // With this further second the gap since the last request is over, and the same kind of move
    // now asks for a key frame.
    nextPoll(500ms);
    EXPECT_THAT(cameras.takeEvents(), ElementsAre("close B", "open A"));
    EXPECT_THAT(asked, ElementsAre(CameraWanted::on, CameraWanted::keyFrame));
}

TEST_F(CameraBridgeTest, FeedsTheDecodedPictureAndCountsFromTheOpening) {
    cameras.cameras = {ours("A", "1")};
    makeBridge();
    for (const CameraFrame& frame : recorded(3))
        bridge->deliver(frame);
    sink->drain();
    // Each of the three frames reaches the camera, though they were delivered before the sink had
    // opened it: the opening was queued first.
    ASSERT_EQ(cameras.frames.size(), 3u);
    // Luma of the black and the white half, in video range; chroma stays grey.
    const auto& frame = cameras.frames.back();
    // The index is row × width + column, here row 360 and column 100. Coding is lossy, hence the
    // tolerance.
    EXPECT_NEAR(frame[360 * 1280 + 100], 16, 8);
    EXPECT_NEAR(frame[360 * 1280 + 1180], 235, 8);
    // Chroma begins after the 1280 × 720 luma bytes.
    EXPECT_NEAR(frame[1280 * 720 + 180 * 1280 + 1180], 128, 8);
}

TEST_F(CameraBridgeTest, AFullBacklogSkipsToTheNextKeyFrameAndAsksForOne) {
    cameras.cameras = {ours("A", "1")};
    makeBridge();
    // Uses up the gap that began when the camera was asked for; otherwise the full backlog could
    // not ask for a key frame yet.
    main->advance(CameraBridge::requestGap);
    auto frames = recorded(8);
    // The sink is not drained meanwhile, so frames 1 to 4 fill the backlog. Frame 5 is refused and
    // asks for a key frame, and frame 6 is refused without asking again.
    for (int index = 1; index <= 6; ++index)
        bridge->deliver(frames[index]);
    EXPECT_THAT(asked, ElementsAre(CameraWanted::on, CameraWanted::keyFrame));
    // The decoder has no key frame for these: it asks again, but not within the second.
    sink->drain();
    // The decoder's request comes back by way of the main queue.
    main->drain();
    EXPECT_THAT(asked, ElementsAre(CameraWanted::on, CameraWanted::keyFrame));
    EXPECT_TRUE(cameras.frames.empty());

    // There is room again, but this is no key frame, so the skipping goes on. Frame 0 ends it and
    // is the one picture fed.
    bridge->deliver(frames[7]);
    bridge->deliver(frames[0]);
    sink->drain();
    EXPECT_EQ(cameras.frames.size(), 1u);
}

TEST_F(CameraBridgeTest, StopsPollingAndClosesWithoutTellingTheReceiver) {
    cameras.cameras = {ours("A", "1")};
    makeBridge();
    bridge->stop();
    sink->drain();
    cameras.cameras = {ours("A", "0")};
    nextPoll();
    // No "off" follows the stop, neither at once nor when a later poll would have seen the program
    // leave.
    EXPECT_THAT(asked, ElementsAre(CameraWanted::on));
    EXPECT_THAT(cameras.takeEvents(), ElementsAre("open A", "close A"));
    bridge->deliver(recorded(1).front());
    sink->drain();
    EXPECT_TRUE(cameras.frames.empty());
}

TEST(CameraBacklogTest, AdmitsFourAndThenOnlyAKeyFrameThatFits) {
    CameraBacklog backlog;
    for (int index = 0; index < CameraBacklog::limit; ++index)
        EXPECT_TRUE(backlog.admit(false));
    EXPECT_FALSE(backlog.admit(false));
    backlog.leave();
    // Three are left after leave(), so there is room; it is the refusal before that keeps plain
    // frames out until a key frame is admitted.
    EXPECT_FALSE(backlog.admit(false)) << "skipping to a key frame";
    EXPECT_TRUE(backlog.admit(true));
    EXPECT_FALSE(backlog.admit(true)) << "full again";
    // More leaves than there are frames must do no harm. The key frame then ends the skipping that
    // a refusal starts, so the plain frame after it gets in.
    for (int index = 0; index < 10; ++index)
        backlog.leave();
    EXPECT_TRUE(backlog.admit(true));
    EXPECT_TRUE(backlog.admit(false));
}

TEST(CameraSinkLayoutTest, TakesOnlyEightBitPicturesOfTheStreamSize) {
    std::vector<std::uint8_t> luma(640 * 480), chroma(320 * 240, 128);
    // Well-formed planes with matching strides, so that the size alone is the reason for the
    // refusal. The picture only points into the vectors, which must outlive it.
    platform::VideoPicture small{
        .planes = {
            {{luma.data(), 640, {640, 480}}, {chroma.data(), 320, {320, 240}}, {chroma.data(), 320, {320, 240}}}}};
    std::vector<std::uint8_t> frame;
    EXPECT_FALSE(toSinkLayout(small, frame));
}

} // namespace
} // namespace lumivar::sender
