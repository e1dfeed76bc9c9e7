/*
 * Checks how a running session treats further connections and the loss of its own: cursor
 * channels, handovers to another link, reconnecting senders and pulled cables. The rig plays the
 * sender; offer brings a new connection, say sends messages, and the queue's clock drives the
 * timeouts. A handover takes two steps, a proof on the new link and then a switchover, and the
 * stream stays where it is until both are done. Results are read from events, display calls and
 * the reasons for closing.
 */
#include "SessionRig.h"

namespace lumivar::receiver {
namespace {

using Type = MessageType;

struct LinkTest : testing::Test, SessionRig {};

const std::string busy = "Receiver is busy with another sender";
const Message pointer{Type::cursorPos, 0, CursorWire::pos(0.5, 0.25, true)};

TEST_F(LinkTest, TheCursorChannelTakesOneTryAtTheTokenAndCarriesOnlyItsOwnMessages) {
    stream();
    const Message token{Type::cursorChannel, 0, ChannelWire::encode(welcome().channelToken)};
    // The right token follows the wrong one on the same connection and no longer helps, so a token
    // cannot be guessed by repeated tries.
    EXPECT_EQ(byeTo(offer({{Type::cursorChannel, 0, ChannelWire::encode(0)}, token, pointer})), busy);
    EXPECT_EQ(byeTo(offer({{Type::cursorChannel, 0, {1}}})), busy);

    // The bye and the tiles are ignored here: the session goes on, and the display sees just the
    // cursor.
    const Peer channel = offer({token, pointer, {Type::bye}, tiles(1)});
    const Peer silent = offer({});
    EXPECT_EQ(byeTo(openCursorChannel()), busy);
    idle(3s);
    EXPECT_EQ(silent->closeReason(), "no cursor channel token or handover proof");
    EXPECT_THAT(display.calls, ElementsAre("cursor 0.5 0.25"));

    session->stop("Stopped", false);
    settle();
    EXPECT_EQ(channel->closeReason(), "Stopped");
}

TEST_F(LinkTest, AProvenHandoverMovesTheStreamAndLeavesTheCablesTrustBehind) {
    policy.pairedOnly = false;
    stream({.takesMicrophone = true});
    // This switchover comes before any link has proved itself, so there is nothing to move to and
    // the stream stays.
    say({{Type::microphoneWanted, 0, MicrophoneWantedWire::encode(true)}, {Type::switchover}});
    // A copy of the sink, with which sound can still be delivered after the session has let go of
    // the microphone.
    const auto record = microphone->sink;
    const Peer oldChannel = openCursorChannel();
    const Peer abandoned = proveHandover(LinkKind::wifi);
    const Peer next = proveHandover(LinkKind::ethernet);
    EXPECT_EQ(abandoned->closeReason(), "replaced");
    EXPECT_EQ(last<AuthProof>(next, Type::handoverOK).mac, handoverProof(next, Handover::Role::receiver, std::nullopt));
    // The probe is measured before the switchover, but the tiles are dropped: the display later
    // reports tiles 2 alone.
    say(next, {{Type::probe, 0, {1, 2, 3}}, {Type::probe, ProbeFlags::end}, tiles(1)});
    EXPECT_EQ(last<ProbeResult>(next, Type::probeResult).bytes, 3);

    next->receive({Type::switchover});
    record({1});
    say(next, {tiles(2), JSONWire::message(Type::setReceiverOptions, ReceiverOptionsChange{})});
    // Nothing may follow the receiver's own switchover here, neither the late sound nor an answer
    // to the options.
    EXPECT_EQ(next->sent().back().type, Type::switchover);
    EXPECT_EQ(next->idleTimeout(), 4s);
    EXPECT_EQ(control->closeReason(), "handed over");
    EXPECT_THAT(events, ElementsAre("handover ethernet"));
    EXPECT_THAT(display.calls, ElementsAre("tiles 2 presented"));
    EXPECT_EQ(session->facts().config->linkKind, LinkKind::ethernet);
    // The cable was trusted for what it is. Ethernet without a key is not, so the microphone stops
    // with the move.
    EXPECT_FALSE(microphone->sink);

    EXPECT_FALSE(openCursorChannel()->isClosed());
    EXPECT_EQ(oldChannel->closeReason(), "replaced");
    EXPECT_EQ(byeTo(openCursorChannel()), busy);
}

TEST_F(LinkTest, AHandoverNeedsAnAcceptedLinkAFreshNonceAndRoom) {
    policy.acceptsWiFi = false;
    stream();
    EXPECT_EQ(byeTo(askForHandover(LinkKind::wifi)), "This receiver accepts Thunderbolt, USB and Ethernet only");
    EXPECT_EQ(byeTo(askForHandover(LinkKind::ethernet)), "This link needs pairing");
    const HandoverNonce tooShort{senderNonce.slice(1)};
    EXPECT_EQ(byeTo(offer({JSONWire::message(Type::handover, tooShort)})), "handover refused");

    Peer pending;
    // Four links may wait for their proof at once; the fifth is refused.
    for (int count = 0; count < 4; ++count)
        EXPECT_FALSE((pending = askForHandover(LinkKind::thunderbolt))->isClosed());
    EXPECT_EQ(byeTo(askForHandover(LinkKind::thunderbolt)), "handover refused");
    // A switchover without a proof does not count, and the link times out like a silent one.
    say(pending, {{Type::switchover}});
    idle(3s);
    EXPECT_EQ(pending->closeReason(), "no cursor channel token or handover proof");
    EXPECT_THAT(events, IsEmpty());
}

TEST_F(LinkTest, TheOverheardTokenIsNotEnoughToTakeAKeyedSessionOver) {
    const Bytes key = Pairing::nonce();
    ASSERT_TRUE(store.save(key, "sender-1", "Laptop"));
    connect(LinkKind::wifi);
    say({hello(identified({.paired = true}))});
    say({keyProof(key), config()});

    // This proof is made without the pairing key, from what the session itself gave away.
    const Peer thief = proveHandover(LinkKind::ethernet);
    EXPECT_EQ(byeTo(thief), "handover proof did not match");
    EXPECT_EQ(thief->closeReason(), "bad handover proof");
    proveHandover(LinkKind::ethernet, key);
    // The switchover may also arrive on the old link, as here. Trust survives the move because the
    // key was proved again.
    say({{Type::switchover}});
    EXPECT_THAT(events, ElementsAre("peer Laptop", "handover ethernet"));
    EXPECT_TRUE(session->facts().trusted());
}

TEST_F(LinkTest, EachLossOfTheLinkGetsItsOwnEightSeconds) {
    stream({.takesMicrophone = true});
    say({{Type::microphoneWanted, 0, MicrophoneWantedWire::encode(true)}});
    control->hangUp();
    queue->advance(5s);
    EXPECT_FALSE(microphone->sink);

    const Peer next = proveHandover(LinkKind::thunderbolt);
    say(next, {{Type::switchover}});
    queue->advance(500ms);
    EXPECT_TRUE(microphone->sink);
    EXPECT_THAT(display.takeCalls(), ElementsAre("waiting", "live"));

    // The first loss was 5.5 seconds ago. Had its time gone on running, the session would end
    // after another 2.5 seconds; instead it lasts 7.9 + 0.1 = 8 seconds from here.
    next->hangUp();
    queue->advance(7900ms);
    EXPECT_THAT(events, ElementsAre("handover thunderbolt"));
    queue->advance(100ms);
    EXPECT_EQ(events.back(), "end connection closed by peer");
    // The next session tells it that there is none to resume.
    const Peer late = askForHandover(LinkKind::thunderbolt);
    EXPECT_EQ(events.back(), "gives way");
    EXPECT_EQ(admitted, late);
}

TEST_F(LinkTest, NothingWaitsForAQualityTestOrAfterAStop) {
    stream({}, {.streamPixels = {640, 480}, .test = true, .frameRate = 60});
    control->hangUp();
    settle();
    EXPECT_THAT(events, ElementsAre("end connection closed by peer"));

    stream();
    control->hangUp();
    // The stop ends the wait for a new link at once, and its reason is the one reported.
    session->stop("Stopped", true);
    settle();
    EXPECT_THAT(events, ElementsAre("end Stopped"));
}

TEST_F(LinkTest, APulledCableIsWaitedOutUnlessItIsTheOnlyWay) {
    stream();
    network.setActive("thunderbolt", false);
    // A cable that is gone for a moment is not reported; the display is told between 250 and 500
    // ms after the loss.
    idle(250ms);
    EXPECT_THAT(display.calls, IsEmpty());
    idle(250ms);
    network.setActive("thunderbolt", true);
    idle(250ms);
    EXPECT_THAT(display.calls, ElementsAre("waiting: Thunderbolt disconnected; finding another link", "live"));

    // With the cable as the only permitted link there is nothing to wait for, so the same loss
    // ends the session.
    policy.cableOnly = true;
    stream();
    idle(250ms);
    control->link.localInterface.reset();
    network.remove("thunderbolt");
    idle(500ms);
    EXPECT_THAT(events, ElementsAre("end Thunderbolt cable unplugged"));
    EXPECT_TRUE(control->isClosed());
}

TEST_F(LinkTest, ANewHelloReplacesOnlyASenderThatHasFallenSilent) {
    stream();
    // Three seconds of silence still protect the session; 100 ms more and a new hello takes its
    // place, with both sides told to relink.
    queue->advance(3s);
    EXPECT_EQ(byeTo(offer({hello()})), busy);
    queue->advance(100ms);
    const Peer again = offer({hello()});
    EXPECT_EQ(last<Bye>(again, Type::bye), (Bye{.reason = "The sender connected again", .relink = true}));
    EXPECT_THAT(display.calls, ElementsAre("waiting", "end The sender connected again, relink", "release"));
}

TEST_F(LinkTest, ASenderThatReturnsAsTheAppLetsGoOfItsSessionIsToldToConnectAgain) {
    stream();
    const Peer early = offer({});
    say({{Type::bye}});
    // The temporary returned by exchange dies with this statement, so from here the weak pointer
    // tells whether a waiting connection keeps the session alive. After its answer, none may.
    const std::weak_ptr released = std::exchange(session, nullptr);
    say(early, {hello()});
    EXPECT_TRUE(last<Bye>(early, Type::bye).relink);
    EXPECT_TRUE(released.expired());
}

TEST(LinkPolicy, OnlyOurOwnCableAndThisComputerArePrivate) {
    using enum LinkAdmission::Verdict;
    // The defaults admit just private links. The verdicts below are in the order of these three
    // policies.
    const LinkPolicy cable;
    const LinkPolicy paired{.cableOnly = false, .acceptsWiFi = true};
    const LinkPolicy wired{.cableOnly = false, .pairedOnly = false};
    const struct {
        Link link;
        std::array<LinkAdmission::Verdict, 3> verdicts;
    } cases[] = {
        {{LinkKind::thunderbolt, true}, {open, open, open}},
        {{LinkKind::loopback}, {open, open, open}},
        {{LinkKind::thunderbolt, false}, {refused, pairing, open}},
        {{LinkKind::unsupported}, {refused, pairing, open}},
        {{LinkKind::wifi}, {refused, pairing, refused}},
    };
    for (const auto& [link, verdicts] : cases) {
        const std::array found{cable.admission(link).verdict, paired.admission(link).verdict,
                               wired.admission(link).verdict};
        EXPECT_EQ(found, verdicts) << rawValue(link.kind);
    }
}

} // namespace
} // namespace lumivar::receiver
