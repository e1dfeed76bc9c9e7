/*
 * Runs a camera's sink server and its clients against each other over real sockets in a temporary
 * folder. The fixture's server turns each callback into a line of text in an event list behind a
 * mutex; the tests open the sink through SocketVirtualCameras, push frames, and poll the list
 * until the expected lines are there. One test speaks the wire protocol by hand to reach a
 * refusal, and another leaves files in the folder to see what the listing makes of them.
 */
#include "Platform/camera/CameraSinkServer.h"
#include "Platform/camera/SocketVirtualCameras.h"

#include "support/Eventually.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>

#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

namespace lumivar::platform {
namespace {

using Stage = VirtualCameraError::Stage;
namespace Wire = CameraSinkWire;

/// A camera's sink that keeps the first byte and the time of each frame, and gives the slot back when told.
struct SinkTest : testing::Test {
    SinkTest() {
        server = std::make_unique<CameraSinkServer>(
            folder / "CAMERA-UID",
            CameraSinkServer::Callbacks{
                .properties =
                    [] { return Wire::Properties{.uid = "CAMERA-UID", .name = "Test Camera", .shown = true}; },
                .onStart = [this] { record("start"); },
                .onFrame =
                    [this](SinkFrame frame) {
                        const std::lock_guard lock(mutex);
                        events.push_back("frame " + std::to_string(frame.data()[0]) + " at " +
                                         std::to_string(frame.nanos()));
                        // The move comes last, as the line above still reads the frame. With keep
                        // unset the frame dies when the callback returns, which gives its slot
                        // back at once; with keep set the slot stays taken until kept is cleared.
                        if (keep) kept.push_back(std::make_shared<SinkFrame>(std::move(frame)));
                    },
                .onStop = [this] { record("stop"); },
            });
    }

    void record(std::string event) {
        const std::lock_guard lock(mutex);
        events.push_back(std::move(event));
    }

    std::vector<std::string> seen() {
        const std::lock_guard lock(mutex);
        return events;
    }

    // A frame of full size whose first byte tells it from the others: frame(9) would be recorded
    // as "frame 9 at ...".
    std::vector<std::uint8_t> frame(std::uint8_t first) const {
        std::vector<std::uint8_t> bytes(Wire::frameBytes, 16);
        bytes[0] = first;
        return bytes;
    }

    test::TemporaryFolder folder;
    std::mutex mutex;
    std::vector<std::string> events;
    bool keep = false;
    std::vector<std::shared_ptr<SinkFrame>> kept;
    // Declared after the mutex, the events and the kept frames, and so destroyed before them: its
    // callbacks use all three.
    std::unique_ptr<CameraSinkServer> server;
    SocketVirtualCameras cameras{folder.path()};
};

TEST_F(SinkTest, ListsTheCameraWithItsPropertiesAndOneThatEndedAsDead) {
    writeFileAtomically(folder / "ENDED-UID", "");
    const auto listed = cameras.list();
    ASSERT_EQ(listed.size(), 1u) << "a plain file is no camera";
    EXPECT_EQ(listed[0], (VirtualCamera{.id = (folder / "CAMERA-UID").string(),
                                        .uid = "CAMERA-UID",
                                        .name = "Test Camera",
                                        .alive = true,
                                        .shown = "1"}));

    // What a camera that crashed leaves: a socket that nobody listens on.
    std::filesystem::remove(folder / "ENDED-UID");
    const Descriptor ended(::socket(AF_UNIX, SOCK_SEQPACKET, 0));
    sockaddr_un address{.sun_family = AF_UNIX};
    std::strcpy(address.sun_path, (folder / "ENDED-UID").c_str());
    // Bound but never set to listen, so the file is a socket and a connection to it is refused.
    // The descriptor stays open to the end of the test, which changes nothing about that.
    ASSERT_EQ(::bind(ended.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const auto again = cameras.list();
    ASSERT_EQ(again.size(), 2u);
    // Nobody answers with properties here, so only the file name gives a uid, and the name stays
    // empty.
    EXPECT_EQ(again[1], (VirtualCamera{.id = (folder / "ENDED-UID").string(), .uid = "ENDED-UID", .alive = false}));
}

TEST_F(SinkTest, CarriesFramesAndTakesOnlyAsManyAsTheCameraHasGivenBack) {
    keep = true;
    const auto sink = cameras.open((folder / "CAMERA-UID").string());
    for (std::uint8_t index = 1; index <= Wire::slots; ++index)
        EXPECT_TRUE(sink->enqueue(frame(index).data(), index));
    // One "start" and one line for each slot.
    ASSERT_TRUE(test::eventually([&] { return seen().size() == 1 + Wire::slots; }));
    EXPECT_FALSE(sink->hasRoom());
    // Every slot is held by kept, so frame 9 is turned away; the list at the end proves that it
    // did not arrive late either.
    EXPECT_FALSE(sink->enqueue(frame(9).data(), 9));

    {
        const std::lock_guard lock(mutex);
        // Destroying the frames gives the slots back. The client hears of it over the socket,
        // hence the wait for hasRoom below.
        kept.clear();
    }
    ASSERT_TRUE(test::eventually([&] { return sink->hasRoom(); }));
    EXPECT_TRUE(sink->enqueue(frame(10).data(), 10));
    ASSERT_TRUE(test::eventually([&] { return seen().size() == 2 + Wire::slots; }));
    EXPECT_THAT(seen(), testing::ElementsAre("start", "frame 1 at 1", "frame 2 at 2", "frame 3 at 3", "frame 4 at 4",
                                             "frame 10 at 10"));
}

TEST_F(SinkTest, NoSecondClientDisplacesTheOneThatFeedsTheSink) {
    const std::string id = (folder / "CAMERA-UID").string();
    auto first = cameras.open(id);
    try {
        cameras.open(id);
        FAIL() << "a second client was taken";
    } catch (const VirtualCameraError& error) {
        // The camera is there but busy, which is told apart from a camera that does not exist
        // (noBufferQueue).
        EXPECT_EQ(error.stage, Stage::notTaken);
    }
    EXPECT_TRUE(first->enqueue(frame(1).data(), 1));
    first.reset();
    // Start, frame 1, stop. Without this wait the next open could come before the server has let
    // the first client go, and be refused.
    ASSERT_TRUE(test::eventually([&] { return seen().size() == 3; }));
    const auto second = cameras.open(id);
    ASSERT_TRUE(test::eventually([&] { return seen().size() == 4; }));
    // The refused client left no trace: there is no second "start" between the first one and the
    // "stop".
    EXPECT_THAT(seen(), testing::ElementsAre("start", "frame 1 at 1", "stop", "start"));
}

TEST_F(SinkTest, RefusesMemoryThatCouldShrinkUnderAFrame) {
    Descriptor socket = Wire::connect((folder / "CAMERA-UID").string());
    // The server speaks first on a new connection, so its properties must be taken off the socket
    // before the answer to start can be read.
    ASSERT_EQ(Wire::receive(socket.get())->kind, Wire::Kind::properties);
    // Without MFD_ALLOW_SEALING the memory can take no seal against shrinking. A reader that had
    // it mapped would get SIGBUS if it were truncated during a read.
    Descriptor memory(::memfd_create("unsealed", MFD_CLOEXEC));
    // The size is the right one for all slots, so that only the missing seal is left as a reason
    // to refuse.
    ASSERT_EQ(::ftruncate(memory.get(), Wire::slots * Wire::frameBytes), 0);
    Wire::send(socket.get(), {.kind = Wire::Kind::start, .memory = std::move(memory)});
    EXPECT_EQ(Wire::receive(socket.get())->kind, Wire::Kind::refused);
    EXPECT_TRUE(seen().empty());
}

TEST_F(SinkTest, NoCameraIsNoBufferQueue) {
    try {
        cameras.open((folder / "NONE").string());
        FAIL();
    } catch (const VirtualCameraError& error) {
        EXPECT_EQ(error.stage, Stage::noBufferQueue);
    }
}

} // namespace
} // namespace lumivar::platform
