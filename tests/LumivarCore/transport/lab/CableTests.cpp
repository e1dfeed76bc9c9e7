/*
 * Runs real TCP connections between two lab hosts, a computer and a display, joined by a
 * Thunderbolt link and an Ethernet link. Each test dials from the computer's network, accepts on
 * the display, and compares what the connection and the kernel report with the link actually used.
 * Routes, traffic limits and addresses are changed on the lab itself, which outlives a single
 * test, so the order of the tests matters and temporary settings are taken back.
 */
#include "Base/ConcurrentQueue.h"
#include "LumivarCore/transport/LocalNetworkAccess.h"
#include "LumivarCore/transport/SocketConnection.h"
#include "Platform/network/KernelNetwork.h"
#include "Platform/network/ListeningSocket.h"
#include "Platform/network/TransportError.h"
#include "support/Inbox.h"
#include "support/LabHosts.h"

#include <gmock/gmock.h>

namespace lumivar::test {
namespace {

/// Runs on the display, and dials it from the computer.
class CableTest : public testing::Test {
protected:
    // Only the connect runs in the computer's network; the socket stays tied to it afterwards.
    // Given an interface, it is bound to that link, whichever way the routes point.
    ConnectionRef dial(const std::string& address, std::optional<std::string> interface, Duration timeout = patience) {
        return wrap(lab::inNetworkOf(
            "computer", [&] { return platform::TcpSocket::connect(address, listening.port(), interface, timeout); }));
    }

    // Call it after dial. The kernel completes the handshake from the listen backlog, so dial
    // returns before anyone accepts and one thread can play both sides.
    ConnectionRef answer() { return wrap(*listening.accept()); }
    ConnectionRef wrap(platform::TcpSocket socket) {
        return SocketConnection::make(std::move(socket), network, background);
    }

    platform::KernelNetwork network;
    QueueRef background = std::make_shared<ConcurrentQueue>("test");
    platform::ListeningSocket listening{0};
};

TEST_F(CableTest, OnlyAPeerAtTheOtherEndOfTheThunderboltCableIsOnIt) {
    // Without nodad the kernel would first probe for duplicates, and the address could not be used
    // at once.
    for (const char* interface : {"thunderbolt0", "eth1"})
        lab::run("display", {"ip", "address", "add", "fe80::2/64", "dev", interface, "nodad"});
    lab::run("display", {"ip", "address", "add", "10.77.0.9/32", "dev", "lo"});

    const struct {
        const char* address;
        const char* over;
        // The interface that holds the display's address, which need not be the one the peer came
        // over. In the third row they differ: the kind is thunderbolt by the address, yet the
        // connection is not on the cable because the peer arrived over eth1.
        std::optional<std::string> local;
        LinkKind kind;
        bool onCable;
    } cases[] = {
        {"169.254.10.2", "thunderbolt0", "thunderbolt0", LinkKind::thunderbolt, true},
        {"10.77.0.2", "eth1", "eth1", LinkKind::ethernet, false},
        // The kernel answers for any of its IPv4 addresses on any link.
        {"169.254.10.2", "eth1", "thunderbolt0", LinkKind::thunderbolt, false},
        {"10.77.0.9", "eth1", std::nullopt, LinkKind::unsupported, false},
        // One link-local address on both links.
        {"fe80::2%thunderbolt0", "thunderbolt0", "thunderbolt0", LinkKind::thunderbolt, true},
        {"fe80::2%eth1", "eth1", "eth1", LinkKind::ethernet, false},
    };
    for (const auto& [address, over, local, kind, onCable] : cases) {
        SCOPED_TRACE(std::string(address) + " over " + over);
        // The declarators are initialized from left to right, so the dial comes before the accept.
        Inbox computer(dial(address, over)), display(answer());
        EXPECT_EQ(display->localInterfaceName(), local);
        EXPECT_EQ(display->peerInterfaceName(), over);
        EXPECT_EQ(display->linkKind(), kind);
        EXPECT_EQ(display->isOnCable(), onCable);

        const Message frame{MessageType::tileFrame, 0, pattern(2 << 20)};
        display.start();
        computer->send(frame);
        ASSERT_TRUE(display.receives(1));
        EXPECT_TRUE(display.messages[0] == frame);
    }
}

TEST_F(CableTest, APolicyThatForbidsTheLocalNetworkIsToldFromAMissingRoute) {
    EXPECT_FALSE(network.forbids(LocalNetworkAccess::multicast));
    EXPECT_FALSE(network.forbids("10.77.0.1"));
    // A prohibit route makes the kernel refuse with a permission error, whereas a missing route
    // reports an unreachable network.
    lab::run("display", {"ip", "route", "add", "prohibit", LocalNetworkAccess::multicast});
    EXPECT_TRUE(network.forbids(LocalNetworkAccess::multicast));
    // The route belongs to the lab and not to the fixture, so it would otherwise last into the
    // next test.
    lab::run("display", {"ip", "route", "del", "prohibit", LocalNetworkAccess::multicast});
}

TEST_F(CableTest, ALossyLinkShowsInTheKernelsCounts) {
    // The queue of 8 kB is far smaller than the bursts of a 1 MiB transfer, so packets are dropped
    // and TCP has to send them again.
    lab::run("computer",
             {"tc", "qdisc", "add", "dev", "eth1", "root", "tbf", "rate", "20mbit", "burst", "4k", "limit", "8k"});
    Inbox computer(dial("10.77.0.2", "eth1")), display(answer());
    display.start();
    computer->send({MessageType::tileFrame, 0, pattern(1 << 20)});
    ASSERT_TRUE(display.receives(1));
    // Read on the sending side, where retransmissions are counted.
    const TCPInfo info = computer->tcpInfo().value();
    EXPECT_GT(info.retransmitPercent(), 0);
    EXPECT_LT(info.retransmitPercent(), 100);
    EXPECT_GT(info.sentBytes, 1u << 20);
    lab::run("computer", {"tc", "qdisc", "del", "dev", "eth1", "root"});
}

// The cable does not come back, so this is the last test.
TEST_F(CableTest, ACablePulledMidTransferIsNoticedOnBothSides) {
    // At 8 Mbit/s, about 1 MB per second, the 1000 frames of 200,000 bytes would take some 200 s,
    // so the cable is sure to be pulled mid-transfer.
    lab::run("computer", {"tc", "qdisc", "add", "dev", "thunderbolt0", "root", "tbf", "rate", "8mbit", "burst", "32k",
                          "latency", "50ms"});
    Inbox computer(dial("169.254.10.2", "thunderbolt0")), display(answer());
    int changes = 0;
    const Subscription watch = network.watch(display.queue, [&] { ++changes; });
    computer.start(4s);
    display.start(4s);
    computer->limitUnsent(131'072);
    const Message frame{MessageType::tileFrame, 0, pattern(200'000)};
    for (int i = 0; i < 1000; ++i)
        computer->send(frame);
    ASSERT_TRUE(display.receives(1));
    EXPECT_EQ(network.isActive("thunderbolt0"), true);
    EXPECT_EQ(network.isActive("lo"), true);

    // Forgets earlier notifications, so that only one caused by the pulled cable can satisfy the
    // wait.
    changes = 0;
    // Only the computer's end goes down; the display has to notice by the lost carrier.
    lab::setLink("computer", "thunderbolt0", false);
    EXPECT_TRUE(eventually(*display.queue, [&] { return changes > 0 && network.isActive("thunderbolt0") == false; }));
    // Bound to the dead link, it does not slip over to the other one.
    EXPECT_THROW(dial("10.77.0.2", "thunderbolt0", 200ms), platform::TransportError);

    // The sockets themselves say nothing.
    for (Inbox* side : {&computer, &display}) {
        EXPECT_FALSE((*side)->isClosed());
        // Moves the queue's clock past the 4 s of silence that start was given, without really
        // waiting.
        side->queue->advance(4500ms);
        EXPECT_EQ(side->closeReason(), "no data from peer for 4 s");
    }
    // Closing has to give up the frames still waiting, which would otherwise hold most of the 200
    // MB.
    EXPECT_TRUE(eventually([&] { return computer->queuedBytes() == 0; }));
    // The frame cut off by the pull must not be delivered in part.
    for (const Message& message : display.messages)
        EXPECT_TRUE(message == frame);

    lab::setLink("display", "thunderbolt0", false);
    EXPECT_EQ(network.isActive("thunderbolt0"), false);
    // An interface that no longer exists counts as inactive, not as unknown.
    lab::run("display", {"ip", "link", "delete", "thunderbolt0"});
    EXPECT_EQ(network.isActive("thunderbolt0"), false);
}

} // namespace
} // namespace lumivar::test
