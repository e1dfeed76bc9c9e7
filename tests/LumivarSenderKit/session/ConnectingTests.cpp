/*
 * Covers the two ends of a session's life: the search for a route with the handshake that follows,
 * and the ways in which it stops. A test first prepares the links and the fake receiver, which can
 * refuse a link, leave a type of message unanswered or send a changed welcome, then connects and
 * reads the states, the last snapshot and the reason for the end. Connecting and Ending are two
 * names for one fixture and only group the tests.
 */
#include "SessionFixture.h"

namespace lumivar::sender {
namespace {

using Connecting = SessionFixture;
using Ending = SessionFixture;

TEST_F(Connecting, TriesThePreferredKindFirstAndThenTheOthersBestFirst) {
    for (const LinkKind kind : {LinkKind::wifi, LinkKind::ethernet, LinkKind::thunderbolt})
        plugIn(kind);
    // Ethernet goes first because it is preferred; after it the order is by rank, so Thunderbolt
    // comes before Wi-Fi. With the first two failing, all three have to be tried.
    options.link = LinkKind::ethernet;
    receiver.failures.emplace("ethernet", TransportError::timeout());
    receiver.failures.emplace("thunderbolt", TransportError::system("connect", ECONNREFUSED));
    connect();
    queue->advance(2s);

    EXPECT_THAT(states, ElementsAre("Finding a route", "Connecting via Ethernet", "Connecting via Thunderbolt",
                                    "Connecting via Wi-Fi", "Handshake", "Measuring the link", "Starting the display",
                                    "Streaming"));
    EXPECT_EQ(snapshot.link, LinkKind::wifi);
    // The preferred link that was not had is reported, not Thunderbolt, which failed as well.
    EXPECT_EQ(snapshot.missingLink, LinkKind::ethernet);
}

TEST_F(Connecting, SaysWhyNoRouteLeadsToTheReceiver) {
    connect();
    EXPECT_EQ(endReason, "No Thunderbolt, USB, Ethernet or Wi-Fi route to Studio");

    plugIn(LinkKind::ethernet);
    receiver.failures.emplace("ethernet", TransportError::system("connect", ECONNREFUSED));
    connect();
    EXPECT_EQ(endReason, "Could not reach Studio");

    // Ethernet is still plugged in and still refuses, but with cables only it is no candidate, so
    // the message speaks of the missing cable instead.
    planner.setCableOnly(true);
    connect();
    EXPECT_EQ(endReason, "No Thunderbolt cable to Studio (Thunderbolt cable only is on)");
}

TEST_F(Connecting, ClosesAConnectionThatStandsAfterTheSessionHasGone) {
    plugIn(LinkKind::thunderbolt);
    begin();
    session->onUpdate = [this](const SenderSnapshot& update) {
        // Stops the session from inside its own callback, while the connection is being made.
        if (update.state == "Connecting via Thunderbolt") session->stop("Never mind");
    };
    queue->advance(1s);

    EXPECT_EQ(endReason, "Never mind");
    // The connection was still made after the stop, so it has to be closed by the sender or it
    // would stay open with no session behind it.
    ASSERT_EQ(receiver.lines.size(), 1u);
    EXPECT_EQ(receiver.lines[0].senderEnd->closeReason(), "Cancelled");
}

TEST_F(Connecting, ASimulatedLinkIsPacedAndPlannedAsWiFi) {
    environment.switches.simulatedLinkMbps = 300;
    receiver.welcome.h264Decode = true;
    streamOver({LinkKind::thunderbolt});

    // 300 Mbps become 300e6 bits per second on the line itself.
    EXPECT_EQ(receiver.main->senderEnd->paceBitsPerSecond(), 300e6);
    // The line runs over Thunderbolt, yet the simulated link decides what is reported and which
    // path is planned.
    EXPECT_EQ(snapshot.link, LinkKind::wifi);
    EXPECT_THAT(states, testing::Contains("Checking the video encoder"));
    EXPECT_EQ(receiver.main->last<StreamConfig>(Type::config).path, StreamPath::hybrid);
}

TEST_F(Connecting, EndsOnAWelcomeThatCannotBeUsed) {
    plugIn(LinkKind::thunderbolt);
    receiver.welcome.panelPixels.width = 7681;
    connect();
    EXPECT_EQ(endReason, "The receiver reported an invalid display size");

    // Keeps the fake from sending its own valid welcome, so that the broken one below is the first
    // to arrive.
    receiver.ignores = {Type::hello};
    connect();
    receiver.lines.back().say(Type::welcome, Bytes::copy("{"));
    queue->drain();
    EXPECT_EQ(endReason, "The receiver sent an invalid reply");
}

TEST_F(Connecting, AReceiverOfAnotherVersionIsOfferedAnUpdateAndNothingElse) {
    std::vector<Route> offers;
    environment.pushReceiverUpdate = [&](const Welcome&, const Route& route) { offers.push_back(route); };
    receiver.welcome.protocolVersion = 10;
    plugIn(LinkKind::thunderbolt);
    connect();
    // A result that nobody asked for must not push the session on past the handshake.
    hear(Type::probeResult, ProbeResult{1'000'000'000, 1});

    EXPECT_THAT(offers, ElementsAre(Route{"thunderbolt", "10.0.0.2", LinkKind::thunderbolt}));
    EXPECT_EQ(snapshot.state, "Handshake");
    EXPECT_EQ(screen.opens, 0);
}

TEST_F(Ending, CloseSendsThePowerRequestAndSaysGoodbyeThreeSecondsLater) {
    streamOver({LinkKind::thunderbolt});
    session->close("Stopped here", ReceiverPower::sleep);
    // The first close stands: neither the reason nor the power request of this one is used.
    session->close("Again", ReceiverPower::shutDown);
    // The power request is out at once, the end is not. 2900 ms are just short of the three
    // seconds, and the next 100 ms complete them.
    queue->advance(2900ms);
    EXPECT_EQ(receiver.main->last<Bye>(Type::powerOff), (Bye{.reason = "Stopped here", .power = ReceiverPower::sleep}));
    EXPECT_FALSE(endReason);

    queue->advance(100ms);
    EXPECT_EQ(receiver.main->last<Bye>(Type::bye), Bye{.reason = "Stopped here"});
    EXPECT_EQ(endReason, "Stopped here");
}

TEST_F(Ending, TheUsersCloseWinsOverWhatHappensMeanwhile) {
    streamOver({LinkKind::thunderbolt});
    // A reference of the test's own, so that the session can still be questioned after its end.
    const auto held = session;
    session->close("Stopped here", std::nullopt);
    hear(Type::bye, Bye{.reason = "Come back", .relink = true});

    EXPECT_EQ(endReason, "Stopped here");
    // The receiver's wish to relink came after the user had closed, so it does not count.
    EXPECT_FALSE(held->askedBack());
}

TEST_F(Ending, AStopKeepsItsReasonWhenTheReceiverHangsUpBeforeTheGoodbyeIsOut) {
    plugIn(LinkKind::ethernet);
    pairBeforehand();
    receiver.ignores = {Type::hello};
    connect();
    receiver.main = &receiver.lines.back();
    // The goodbye cannot leave over a stalled line, which gives the receiver time to hang up
    // first.
    receiver.main->senderEnd->stall();
    Welcome unchallenged = receiver.welcome;
    // A paired sender expects proof in the welcome. Without it the session stops, and that reason
    // must survive the hang-up that follows.
    unchallenged.auth.reset();
    hear(Type::welcome, unchallenged);
    receiver.main->ownEnd->close("the receiver went away");
    queue->advance(2s);
    EXPECT_EQ(endReason, "No pairing proof came from Studio");
}

TEST_F(Ending, TheReceiversGoodbyeIsKeptForTheApp) {
    streamOver({LinkKind::thunderbolt});
    const auto first = session;
    hear(Type::bye, Bye{.reason = "New settings", .pause = true, .relink = true, .reopen = true});
    EXPECT_EQ(endReason, "New settings");
    EXPECT_TRUE(first->pausedByReceiver() && first->askedBack() && first->reopened());
    // The receiver has said goodbye already, so none is sent back.
    EXPECT_EQ(receiver.main->count(Type::bye), 0);

    connect();
    // A goodbye that cannot be decoded still ends the session, with a general reason.
    hear(Type::bye, Bytes::copy("not JSON"));
    EXPECT_EQ(endReason, "Receiver stopped");
}

TEST_F(Ending, NothingOfTheSessionIsLeftWhetherItIsStoppedOrDropped) {
    for (const bool dropped : {false, true}) {
        streamOver({LinkKind::thunderbolt});
        EXPECT_EQ(power.held(test::FakePower::Hold::system) + power.held(test::FakePower::Hold::lid), 2);
        // Dropping the last reference has to release as much as a proper stop does, with no call
        // to announce it.
        dropped ? session.reset() : session->stop("Done");
        queue->advance(10s);

        EXPECT_EQ(displays.displays.size(), 1u);
        EXPECT_FALSE(screen.running());
        EXPECT_EQ(power.held(test::FakePower::Hold::system) + power.held(test::FakePower::Hold::lid), 0);
        // Goes over the lines of both rounds, so the second one also finds the first one's still
        // closed.
        for (const auto& line : receiver.lines)
            EXPECT_TRUE(line.senderEnd->isClosed());
    }
}

} // namespace
} // namespace lumivar::sender
