/*
 * Drives a `DeviceSource` by hand through a fixture whose `ManualQueue` stands in for real time,
 * so `drain` and `advance` decide when the device's queued work and its beat run. Tests raise and
 * lower the number of watching programs with `sourceShown`, open and close the sender's side with
 * `sinkStarted` and `sinkStopped`, and pass frames in through `feed`. What the device puts out
 * lands in `shown->frames` as short texts, and its log lines land in `log`. The last test leaves
 * the fixture aside and checks how `CameraIdentity` is read from a property list.
 */
#include "corvane_tavrin_camera/device/DeviceSource.h"

#include "Base/ManualQueue.h"

#include <gmock/gmock.h>

namespace lumivar::camera {
namespace {

using testing::ElementsAre;

/// What programs that record the camera are shown: "black" or the first byte of a sender's frame.
struct Shown final : DeviceSource::Output {
    void send(const std::uint8_t* frame) override {
        // A fed frame starting with 16 would also be recorded as "black", so the tests feed other
        // values, such as 1 and 2.
        frames.push_back(frame[0] == 16 ? "black" : std::to_string(frame[0]));
    }
    std::vector<std::string> frames;
};

struct DeviceSourceTest : testing::Test {
    DeviceSourceTest() {
        device->setOutput(shown);
        queue->drain();
    }

    /// A frame from the sender whose first byte is `first`.
    void feed(std::uint8_t first) {
        auto bytes = std::make_shared<std::vector<std::uint8_t>>(platform::CameraSinkWire::frameBytes, 0);
        (*bytes)[0] = first;
        // The device gets a bare pointer into these bytes, so the fixture keeps the buffer alive
        // after `feed` returns.
        frames.push_back(bytes);
        device->sinkFrame(platform::SinkFrame(nullptr, bytes->data(), 0, 0, -1));
        queue->drain();
    }

    std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
    std::vector<std::string> log;
    // Members are initialised in the order they are declared: `queue` has to stand above `device`,
    // which is built from it, and `log` outlives `device`, whose callback writes to it.
    std::shared_ptr<DeviceSource> device =
        std::make_shared<DeviceSource>(queue, CameraIdentity{"Test Camera", "5E1F3C2A-7B44-4D0E-9A61-2C8D4B7E9F10"},
                                       [this](std::string_view line) { log.emplace_back(line); });
    std::shared_ptr<Shown> shown = std::make_shared<Shown>();
    std::vector<std::shared_ptr<std::vector<std::uint8_t>>> frames;
};

TEST_F(DeviceSourceTest, ShowsBlackFromTheStartWhileNoSenderFeedsIt) {
    device->sourceShown(true);
    // Two intervals give three frames: one as soon as the camera is shown, then one per interval.
    queue->advance(DeviceSource::frameInterval * 2);
    EXPECT_THAT(shown->frames, ElementsAre("black", "black", "black"));
    EXPECT_TRUE(device->properties().shown);
}

TEST_F(DeviceSourceTest, ShowsTheSendersFramesAndBlackOnlyWhenTheyPause) {
    device->sinkStarted();
    device->sourceShown(true);
    queue->drain();
    feed(1);
    queue->advance(DeviceSource::frameInterval);
    feed(2);
    EXPECT_THAT(shown->frames, ElementsAre("black", "1", "2"));

    shown->frames.clear();
    // A pause of exactly `blackAfter` since frame 2 still shows nothing; the next beat brings the
    // first black.
    queue->advance(DeviceSource::blackAfter);
    EXPECT_THAT(shown->frames, testing::IsEmpty());
    queue->advance(DeviceSource::frameInterval);
    EXPECT_THAT(shown->frames, ElementsAre("black"));
}

TEST_F(DeviceSourceTest, AFrameThatNobodyWatchesStillKeepsTheBlackAway) {
    device->sinkStarted();
    queue->drain();
    feed(1);
    device->sourceShown(true);
    queue->advance(DeviceSource::frameInterval * 3);
    // Empty also means that frame 1, which came before anyone watched, is not shown late.
    EXPECT_THAT(shown->frames, testing::IsEmpty());
}

TEST_F(DeviceSourceTest, FramesAfterTheSenderLeftAreDropped) {
    device->sourceShown(true);
    device->sinkStarted();
    device->sinkStopped();
    queue->drain();
    // Clears away black frames from before, so that whatever is left after `feed` could come only
    // from it.
    shown->frames.clear();
    feed(1);
    EXPECT_THAT(shown->frames, testing::IsEmpty());
}

TEST_F(DeviceSourceTest, CountsTheProgramsThatShowIt) {
    device->sourceShown(true);
    device->sourceShown(true);
    // The count goes 1, 2, 1, so one program is still watching and the camera stays shown.
    device->sourceShown(false);
    queue->drain();
    EXPECT_TRUE(device->properties().shown);
    device->sourceShown(false);
    queue->drain();
    EXPECT_FALSE(device->properties().shown);
    // Four calls give two lines: one when the count leaves zero and one when it returns there.
    EXPECT_THAT(log, ElementsAre("camera: an app shows the camera", "camera: no app shows the camera"));

    shown->frames.clear();
    queue->advance(DeviceSource::frameInterval * 3);
    EXPECT_THAT(shown->frames, testing::IsEmpty()) << "the beat stops with the last program";
}

TEST(CameraIdentityTest, FallsBackForWhatIsMissingOrNoUUID) {
    struct Case {
        std::map<std::string, platform::PropertyList::Value, std::less<>> info;
        CameraIdentity identity;
    };
    const std::string standard = "5E1F3C2A-7B44-4D0E-9A61-2C8D4B7E9F10";
    // In turn: nothing set, an ID that is no UUID, and a name of the wrong type beside a
    // lower-case UUID, which comes back in upper case. Each key falls back by itself, so a bad ID
    // does not cost a good name.
    const Case cases[] = {
        {{}, {"iMac Camera", standard}},
        {{{"ZURCameraName", std::string("Tavrin Camera")}, {"ZURCameraDeviceID", std::string("not a uuid")}},
         {"Tavrin Camera", standard}},
        {{{"ZURCameraName", true}, {"ZURCameraDeviceID", std::string("0a1b2c3d-0000-4000-8000-00000000ab12")}},
         {"iMac Camera", "0A1B2C3D-0000-4000-8000-00000000AB12"}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(CameraIdentity::read(platform::PropertyList(test.info)), test.identity);

    const CameraIdentity identity{"iMac Camera", standard};
    // The stream IDs derive from the device ID by its last digits: 10 becomes 11 for the source
    // and 12 for the sink.
    EXPECT_EQ(identity.sourceStreamID(), "5E1F3C2A-7B44-4D0E-9A61-2C8D4B7E9F11");
    EXPECT_EQ(identity.sinkStreamID(), "5E1F3C2A-7B44-4D0E-9A61-2C8D4B7E9F12");
}

} // namespace
} // namespace lumivar::camera
