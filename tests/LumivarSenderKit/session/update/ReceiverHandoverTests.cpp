/*
 * Follows the handover of a bridge package to an older receiver: plan a route, connect as a probe,
 * read the welcome, then open a second connection to the update port and send the package. The
 * first test covers the decision alone, as a table. The others share a fixture in which planner
 * and handover run on one manual queue, so routes, deadlines and retries happen only as a test
 * advances time. A fake connector holds each attempt in waiting until the test lets it succeed or
 * fail.
 */
#include "Base/ManualQueue.h"
#include "LumivarCore/wire/Hello.h"
#include "LumivarCore/wire/ReceiverUpdateWire.h"
#include "LumivarSenderKit/common/SenderLog.h"
#include "LumivarSenderKit/session/update/ReceiverHandover.h"
#include "support/Eventually.h"
#include "support/FakeConnector.h"
#include "support/FakeNetwork.h"
#include "support/FakeServiceBrowser.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>

namespace lumivar::sender {
namespace {

using testing::HasSubstr;

Welcome welcomeAt(std::optional<ReceiverUpdatePort> updates) {
    Welcome welcome;
    welcome.name = "Studio";
    welcome.updates = std::move(updates);
    return welcome;
}

TEST(ReceiverHandover, SendsTheBridgeOnlyToAnOlderReceiverOnTheCable) {
    // The first row is the one that passes, and most of the others change one thing in it. In the
    // second, 1.10 is newer than 1.9 because 10 is above 9, though as text it would sort before
    // it. In the update port, the first value is the wire version, then come the port and the
    // receiver's build.
    const struct {
        const char* what;
        std::string bridge;
        std::optional<Welcome> welcome;
        LinkKind kind;
        bool takes;
    } cases[] = {
        {"an older receiver", "4", welcomeAt({{1, 6000, "3"}}), LinkKind::thunderbolt, true},
        {"numbers compared as numbers", "1.10", welcomeAt({{1, 6000, "1.9"}}), LinkKind::thunderbolt, true},
        {"the same build", "4", welcomeAt({{1, 6000, "4"}}), LinkKind::thunderbolt, false},
        {"a newer one", "4", welcomeAt({{1, 6000, "5"}}), LinkKind::thunderbolt, false},
        {"another update wire", "4", welcomeAt({{2, 6000, "3"}}), LinkKind::thunderbolt, false},
        {"no update port", "4", welcomeAt(std::nullopt), LinkKind::thunderbolt, false},
        {"a welcome that did not decode", "4", std::nullopt, LinkKind::thunderbolt, false},
        {"a link that others share", "4", welcomeAt({{1, 6000, "3"}}), LinkKind::ethernet, false},
    };
    for (const auto& [what, bridge, welcome, kind, takes] : cases)
        EXPECT_EQ(takesBridge(bridge, welcome, kind), takes) << what;
}

struct HandingOver : testing::Test {
    // Planner and handover work with the fakes declared around them. Members are destroyed in
    // reverse order, so handover, declared after all that it is given, goes before them.
    test::TemporaryFolder folder;
    std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
    test::FakeNetwork network;
    test::FakeServiceBrowser browser;
    RoutePlanner planner{network, browser, queue};
    test::FakeConnector connector;
    std::unique_ptr<ReceiverHandover> handover;
    DiscoveredReceiver studio{.name = "Studio", .port = 5000, .host = "studio.local", .addresses = {"169.254.10.2"}};

    HandingOver() {
        // The tests read the log from stderr. The setting outlives the fixture, so the destructor
        // turns it off again.
        setLogStats(true);
        network.add("thunderbolt0", LinkKind::thunderbolt, {"169.254.10.1/16"});
        platform::writeFileAtomically(folder / "bridge.zip", "the bridge");
        // Both queue roles get the same manual queue, so one advance or drain serves them
        // together.
        handover = ReceiverHandover::make(CarriedBridge{folder / "bridge.zip", "4"}, {.browser = browser,
                                                                                      .network = network,
                                                                                      .planner = planner,
                                                                                      .connector = connector,
                                                                                      .main = queue,
                                                                                      .queue = queue});
    }
    ~HandingOver() override { setLogStats(false); }

    /// The probe's connection, once its route has been planned and it has been made.
    test::MemoryConnection::Ref probed() {
        // The receiver has a host name that the fake browser never answers, so the planner spends
        // its whole wait before it gives a route.
        queue->advance(ReceiverHandover::routeWait);
        EXPECT_EQ(connector.waiting.size(), 1u);
        // The endpoint joins the planned address and interface with the port that the receiver
        // advertised.
        EXPECT_EQ(connector.waiting.at(0).endpoint, (Endpoint{"169.254.10.2", 5000, "thunderbolt0"}));
        const auto connection = connector.succeed();
        queue->drain();
        return connection;
    }

    void welcome(const test::MemoryConnection::Ref& probe, std::optional<ReceiverUpdatePort> updates) {
        probe->receive(JSONWire::message(MessageType::welcome, welcomeAt(std::move(updates))));
        queue->drain();
    }
};

TEST_F(HandingOver, AnOlderReceiverOnTheCableGetsTheBridgeOnce) {
    // Capturing has to start before the handover does, since the expected line is written along
    // the way.
    testing::internal::CaptureStderr();
    handover->changed({studio});
    const auto probe = probed();
    // The probe's hello carries protocol version 0 and no sender identifier.
    const auto hello = JSONWire::decode<Hello>(probe->sent().at(0).payload);
    EXPECT_EQ(hello.protocolVersion, 0);
    EXPECT_EQ(hello.senderID, std::nullopt);

    welcome(probe, {{1, 6000, "3"}});
    EXPECT_EQ(probe->closeReason(), "handover probe answered");
    // The probe's own attempt left the list when it succeeded, so the one waiting now is the
    // update connection. It uses the same address and interface, but port 6000 from the welcome.
    ASSERT_EQ(connector.waiting.size(), 1u);
    EXPECT_EQ(connector.waiting.at(0).endpoint, (Endpoint{"169.254.10.2", 6000, "thunderbolt0"}));
    const auto update = connector.succeed();
    queue->drain();
    // Draining the queue is not taken as proof that the package has been sent, so the test polls
    // for it.
    EXPECT_TRUE(test::eventually([&] { return !update->sent().empty(); }));
    const Message sent = update->sent().at(0);
    EXPECT_EQ(sent.type, MessageType::receiverUpdate);
    const auto package = ReceiverUpdateWire::decode(sent.payload);
    EXPECT_EQ(package.header.build, "4");
    EXPECT_EQ(package.package.text(), "the bridge");

    // Later changes of the list leave it alone, whatever came of the update.
    handover->changed({studio});
    // A full retry pause goes by, so a second attempt that was merely delayed would show up too.
    queue->advance(ReceiverHandover::retryPause);
    EXPECT_TRUE(connector.waiting.empty());
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                HasSubstr("receiver handover: Studio runs Lumivar Receiver build 3; sending the bridge, build 4, over "
                          "thunderbolt0"));
}

TEST_F(HandingOver, AReceiverThatNeedsNoBridgeIsAskedOnce) {
    testing::internal::CaptureStderr();
    handover->changed({studio});
    // The argument is evaluated first: probed() plans and connects, then the welcome arrives
    // without an update port. That counts as an answer, so no retry follows, and the log has no
    // build to name.
    welcome(probed(), std::nullopt);
    handover->changed({studio});
    queue->advance(ReceiverHandover::retryPause);
    EXPECT_TRUE(connector.waiting.empty());
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                HasSubstr("receiver handover: Studio takes no bridge (build unknown)"));
}

TEST_F(HandingOver, ASilentReceiverIsTriedFiveTimesFifteenSecondsApart) {
    testing::internal::CaptureStderr();
    handover->changed({studio});
    const auto first = probed();
    // This attempt connects and then hears nothing, so the welcome deadline closes it. The later
    // ones fail to connect; both kinds of failure count towards the same limit.
    queue->advance(ReceiverHandover::welcomeDeadline);
    EXPECT_EQ(first->closeReason(), "no welcome in time");
    // Counting starts at 2 because the silent attempt above was the first.
    for (int attempt = 2; attempt <= ReceiverHandover::attempts; ++attempt) {
        // One millisecond short of the pause nothing may be waiting. The last millisecond starts a
        // new plan, and only after its route wait does a connection appear.
        queue->advance(ReceiverHandover::retryPause - 1ms);
        EXPECT_TRUE(connector.waiting.empty());
        queue->advance(1ms);
        queue->advance(ReceiverHandover::routeWait);
        ASSERT_EQ(connector.waiting.size(), 1u) << attempt;
        connector.fail();
        queue->drain();
    }
    // Twice the pause leaves ample time for one more attempt, and none comes.
    queue->advance(ReceiverHandover::retryPause * 2);
    EXPECT_TRUE(connector.waiting.empty());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr("no welcome from Studio (no welcome in time); trying again later"));
    EXPECT_THAT(log, HasSubstr("Studio did not answer over thunderbolt0; trying again later"));
}

TEST_F(HandingOver, AReceiverOffTheCableIsNeverProbed) {
    network.add("eth1", LinkKind::ethernet, {"10.77.0.1/24"});
    // This address is reachable through eth1, so a route exists; it is the kind of link that rules
    // the probe out.
    studio.addresses = {"10.77.0.2"};
    handover->changed({studio});
    queue->advance(ReceiverHandover::routeWait + ReceiverHandover::retryPause);
    EXPECT_TRUE(connector.waiting.empty());
    // Without a carried bridge there is nothing to hand over, and make returns null instead of an
    // idle object.
    EXPECT_EQ(ReceiverHandover::make(std::nullopt, {browser, network, planner, connector, queue, queue}), nullptr);
}

} // namespace
} // namespace lumivar::sender
