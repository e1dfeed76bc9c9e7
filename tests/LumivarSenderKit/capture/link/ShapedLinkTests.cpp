/*
 * Streams noise pictures over a real socket pair, throttles the network interface with tc, and
 * expects the streamer's bit rate to drop and then return to its start. The two ends stand in two
 * network namespaces of a lab host: the listener in the display's, the sending side in the test's
 * own. Both connections and the frame timer share one serial queue, while the test thread only
 * polls the rate.
 */
#include "Base/SerialQueue.h"
#include "LumivarCore/transport/Listener.h"
#include "LumivarCore/transport/SocketConnection.h"
#include "LumivarSenderKit/capture/FrameStreamer.h"
#include "Platform/network/KernelNetwork.h"
#include "support/Eventually.h"
#include "support/Pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <sched.h>

namespace lumivar::sender {
namespace {

using namespace test;

/// Sockets that the calling thread makes from now on are the other host's.
void enterDisplayNetwork() {
    std::string pid;
    std::ifstream(std::string(std::getenv("LAB")) + "/display/pid") >> pid;
    // setns moves just the calling thread, and a socket stays in the namespace it was made in. The
    // descriptor may close once the thread has moved.
    const platform::Descriptor network(open(("/proc/" + pid + "/ns/net").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(setns(network.get(), CLONE_NEWNET), 0);
}

TEST(ShapedLink, TheBitRateFallsWithTheLinkAndRecovers) {
    constexpr Size size{480, 272};
    constexpr std::int64_t startingRate = 20'000'000;
    const platform::KernelNetwork network;
    const auto queue = std::make_shared<SerialQueue>("test");

    std::optional<Listener> listener;
    // A short-lived thread makes the listener, so that the test thread, which connects and runs tc
    // below, stays in its own namespace.
    std::thread([&] {
        enterDisplayNetwork();
        listener.emplace(0, network, queue);
    }).join();
    std::promise<ConnectionRef> accepted;
    listener->onAccept = [&](ConnectionRef connection) { accepted.set_value(std::move(connection)); };
    listener->start();
    const ConnectionRef near = SocketConnection::make(
        platform::TcpSocket::connect("169.254.10.2", listener->port(), "thunderbolt0", patience), network, queue);
    const ConnectionRef far = accepted.get_future().get();
    far->onMessage = [](const Message&) {};
    far->start(queue);

    const StreamConfig config{.path = StreamPath::hybrid,
                              .streamPixels = {size.width, size.height},
                              .video = VideoLayer{VideoCodec::h264, {size.width, size.height}, startingRate},
                              .frameRate = 30};
    const auto streamer = FrameStreamer::create(config, 0.05, near, Encoders::system());
    // Noise hardly compresses, so the encoder can use its whole rate: 20 Mbit/s at 30 frames of
    // 480 × 272 is about 5 bits a pixel.
    const PixelBuffer frames[] = {noisePicture(size, 1), noisePicture(size, 2), noisePicture(size, 3)};
    Timer feed = queue->every(33ms, [&, number = 0]() mutable { streamer->submit({frames[number++ % 3]}); });
    const auto bitrate = [&] { return streamer->bitrates().value().now; };

    EXPECT_EQ(std::system("tc qdisc add dev thunderbolt0 root tbf rate 6mbit burst 32kb latency 50ms"), 0);
    // Half the start is 10 Mbit/s, well above the 6 that the link now carries.
    EXPECT_TRUE(eventually([&] { return bitrate() < startingRate / 2; }));
    EXPECT_EQ(std::system("tc qdisc del dev thunderbolt0 root"), 0);
    EXPECT_TRUE(eventually([&] { return bitrate() == startingRate; }));

    // Cancelling on the queue itself means that no submit is still running when the locals that
    // the timer refers to go.
    queue->sync([&] { feed.cancel(); });
    near->close("done");
    far->close("done");
}

} // namespace
} // namespace lumivar::sender
