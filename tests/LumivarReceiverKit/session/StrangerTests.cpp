/*
 * Sets connections against each other for one session: peers that are silent, that guess, that
 * hold a key or that come over the cable. A session that has admitted nobody can be taken over by
 * a newcomer, which either carries on in it or is handed back for the next one; a session with an
 * admitted sender turns others away. The newcomer is a second peer offered to the running session,
 * and `control` remains the first one until a test reassigns it. That matters because the rig's
 * pings and its `welcome()` go by `control`.
 */
#include "SessionRig.h"

namespace lumivar::receiver {
namespace {

using Type = MessageType;
using testing::Contains;
using testing::Each;
using testing::Field;
using testing::Not;

const std::string busy = "Receiver is busy with another sender";

struct StrangerTest : testing::Test, SessionRig {
    const Bytes storedKey = Pairing::nonce();

    /// A peer on Ethernet that says hello as a sender that we have never met, and is shown a code.
    void strangerAsksForACode() {
        connect(LinkKind::ethernet);
        say({hello({.senderID = "stranger", .nonce = Pairing::nonce(), .takesMicrophone = true})});
        // A failed assertion leaves this helper only, and the calling test runs on.
        ASSERT_TRUE(code);
    }

    // The rig's `keyProof` uses the welcome on `control`. A rival connection has a nonce of its
    // own, so its proof must be made from the welcome which that peer received.
    Message proofFor(const Peer& peer, const Bytes& key) const {
        const Pairing::Transcript transcript{"sender-1", "receiver-1", senderNonce,
                                             last<Welcome>(peer, Type::welcome).auth.value().nonce};
        return JSONWire::message(Type::auth, AuthProof{Pairing::proof(key, Pairing::Role::sender, transcript)});
    }
};

TEST(Strangers, APeerThatSaysNoHelloForThreeSecondsIsLetGoAndHearsNothingOfUs) {
    for (const bool pairedOnly : {true, false}) {
        SCOPED_TRACE(pairedOnly);
        SessionRig rig;
        rig.policy.pairedOnly = pairedOnly;
        rig.connect(LinkKind::ethernet);
        // The two waits add up to 3.1 s, one on each side of the three-second limit.
        rig.idle(2900ms);
        EXPECT_FALSE(rig.control->isClosed()) << "its pings keep the connection itself alive";
        rig.idle(200ms);
        EXPECT_EQ(rig.control->closeReason(), "no hello");
        EXPECT_THAT(rig.events, ElementsAre("end no hello"));
        // Not even a bye goes out: it would tell a peer that has not introduced itself what it has
        // reached.
        EXPECT_THAT(rig.control->sent(), Each(Field(&Message::type, Type::pong)));
    }

    SessionRig rig;
    rig.policy.pairedOnly = false;
    rig.connect(LinkKind::ethernet);
    rig.idle(2500ms);
    rig.say({hello()});
    // Together with the first wait this makes 4.5 s. The hello after 2.5 s must have called off
    // the limit, and the statistics show that the session is running.
    rig.idle(2s);
    EXPECT_FALSE(rig.control->isClosed());
    EXPECT_THAT(sent(rig.control, Type::stats), Not(IsEmpty()));
}

TEST(Strangers, ASessionThatHasAdmittedNobodyGivesWayToTheCableWhateverItsPeerHasSaid) {
    const struct {
        const char* holder;
        std::vector<Message> said;
        LinkKind newcomer;
    } cases[] = {
        {"a peer that only pings", {{Type::ping}}, LinkKind::thunderbolt},
        {"a stranger shown a code",
         {hello({.senderID = "stranger", .nonce = Pairing::nonce()})},
         LinkKind::thunderbolt},
        {"one that claims a stored key",
         {hello({.senderID = "sender-1", .nonce = Bytes{1}, .paired = true})},
         LinkKind::loopback},
    };
    for (const auto& [holder, said, newcomer] : cases) {
        SCOPED_TRACE(holder);
        SessionRig rig;
        // Makes the third holder one that is asked for a stored key. Nobody proves it here, so the
        // key itself can be random.
        ASSERT_TRUE(rig.store.save(Pairing::nonce(), "sender-1", "Laptop"));
        rig.connect(LinkKind::ethernet);
        rig.say(said);
        // Built by hand and given nothing to say: `offer` is meant for peers that speak, and this
        // one must reach the next session with its hello unread.
        const Peer sender = SessionRig::over(newcomer);
        rig.session->offerChannel(sender);
        rig.settle();
        EXPECT_EQ(byeTo(rig.control), busy);
        EXPECT_THAT(rig.events, ElementsAre("end gave way to a sender on the cable or this computer", "gives way"));
        EXPECT_EQ(rig.admitted, sender);
        EXPECT_FALSE(sender->isStarted()) << "its hello is for the next session";
        // A code shown for the peer that was sent away must leave the screen along with it.
        EXPECT_EQ(rig.code, std::nullopt);
    }

    // Once a sender is in, the cable is only another connection.
    SessionRig rig;
    rig.policy.pairedOnly = false;
    // Let in over Ethernet without a key. Having an admitted sender is what protects the session,
    // not the kind of its link.
    rig.stream({}, tileStream, LinkKind::ethernet);
    EXPECT_EQ(byeTo(rig.offer({hello()})), busy);
    EXPECT_THAT(rig.events, IsEmpty());
}

TEST(Strangers, OneWhoComesAfterASessionHasEndedBeginsTheNextOneWhateverItsLink) {
    for (const LinkKind newcomer : {LinkKind::ethernet, LinkKind::thunderbolt}) {
        SCOPED_TRACE(rawValue(newcomer));
        SessionRig rig;
        rig.policy.pairedOnly = false;
        rig.connect(LinkKind::ethernet);
        // Takes the session past the three seconds for a hello, so it has ended by itself before
        // anyone new arrives.
        rig.idle(3100ms);
        ASSERT_THAT(rig.events, ElementsAre("end no hello"));
        // The app has not yet heard of the end, and still offers the session what the listener accepts.
        const Peer next = SessionRig::over(newcomer);
        rig.session->offerChannel(next);
        rig.settle();
        // While a session lives, Ethernet does not count as the cable and would not be handed on
        // like this. Once it is over, turning the newcomer away would lose a connection that the
        // next session can serve.
        EXPECT_THAT(rig.events, ElementsAre("end no hello", "gives way"));
        EXPECT_EQ(rig.admitted, next);
        EXPECT_FALSE(next->isClosed());
        EXPECT_FALSE(next->isStarted()) << "its hello is for the next session";
    }
}

TEST_F(StrangerTest, ASenderThatProvesItsKeyOnAConnectionOfItsOwnTakesTheSessionFromAStranger) {
    ASSERT_TRUE(store.save(storedKey, "sender-1", "Laptop"));
    strangerAsksForACode();
    // Kept because `control` moves to the sender later on, after which `welcome()` no longer
    // returns what the stranger was told.
    const Welcome overheard = welcome();

    const Peer sender = offer({hello(identified({.paired = true, .takesMicrophone = true}))}, LinkKind::ethernet);
    const Welcome asked = last<Welcome>(sender, Type::welcome);
    EXPECT_EQ(asked.auth->mode, AuthChallenge::Mode::paired);
    EXPECT_EQ(asked.lendsMicrophone, true);
    EXPECT_NE(asked.channelToken, overheard.channelToken);
    EXPECT_NE(asked.handoverToken, overheard.handoverToken);
    // Asking for the key is not enough to push the stranger out; that takes the proof.
    EXPECT_FALSE(control->isClosed());

    const Peer stranger = control;
    // Holds up the stranger's connection so that it is still open after the takeover and can
    // deliver the messages below.
    stranger->stall();
    say(sender, {proofFor(sender, storedKey)});
    // What the stranger sends before its connection has closed is not the sender's.
    say(stranger, {{Type::bye}, config(), tiles(1)});
    EXPECT_THAT(display.calls, IsEmpty());
    stranger->stall(false);
    settle();
    // Spelled out, since the rig's `transcript()` would still take the nonce from the stranger's
    // welcome.
    const Pairing::Transcript transcript{"sender-1", "receiver-1", senderNonce, asked.auth->nonce};
    EXPECT_EQ(last<AuthProof>(sender, Type::authOK).mac,
              Pairing::proof(storedKey, Pairing::Role::receiver, transcript));
    EXPECT_EQ(byeTo(control), busy);
    EXPECT_EQ(code, std::nullopt);
    EXPECT_THAT(events, ElementsAre("peer Laptop"));
    EXPECT_TRUE(session->facts().keyed);
    // From here on the rig's pings have to go to the new sender, or its connection would fall
    // silent during the 20 seconds below.
    control = sender;

    // The stranger read the tokens of its own welcome, which open nothing now.
    EXPECT_EQ(byeTo(offer({{Type::cursorChannel, 0, ChannelWire::encode(overheard.channelToken)}})), busy);
    const Peer channel = offer({{Type::cursorChannel, 0, ChannelWire::encode(asked.channelToken)}});
    say(sender, {config(), tiles(1)});
    // Longer than the 3 s for a hello and the 10 s for a proof, so a timer left running from
    // either stage would close one of the two connections.
    idle(20s);
    EXPECT_FALSE(channel->isClosed());
    EXPECT_FALSE(sender->isClosed());
    EXPECT_THAT(display.calls, Contains("begin 640x480"));
}

TEST_F(StrangerTest, OneThatCannotProveAKeyLeavesTheStrangerWhereItWas) {
    ASSERT_TRUE(store.save(storedKey, "sender-1", "Laptop"));
    strangerAsksForACode();

    const Peer wrongKey = offer({hello(identified({.paired = true}))}, LinkKind::ethernet);
    // A fresh nonce is a key that cannot match the stored one. The bye asks this peer to pair
    // anew, while the session itself goes on.
    say(wrongKey, {proofFor(wrongKey, Pairing::nonce())});
    EXPECT_EQ(last<Bye>(wrongKey, Type::bye), (Bye{.reason = PairingGuard::mismatchReason(), .repair = true}));
    const Peer silent = offer({hello(identified({.paired = true}))}, LinkKind::ethernet);
    EXPECT_EQ(offer({tiles(1)}, LinkKind::ethernet)->closeReason(), "not accepted");
    // The peer that never sends its proof runs into the limit of 10 s. The stranger's code has 90
    // s and must still be on show.
    idle(10s);
    EXPECT_EQ(byeTo(silent), "Pairing timed out");

    EXPECT_FALSE(control->isClosed());
    EXPECT_TRUE(code);
    EXPECT_THAT(events, IsEmpty());
}

TEST_F(StrangerTest, ANewerRequestToPairTakesTheSessionFromAPeerThatHasAnsweredNothing) {
    // None of these holders has answered a challenge, which is what lets a newer request take
    // their place. The first has not even said hello.
    const struct {
        const char* holder;
        std::vector<Message> said;
    } cases[] = {
        {"a peer that only pings", {{Type::ping}}},
        {"a stranger shown a code", {hello({.senderID = "stranger", .nonce = Pairing::nonce()})}},
        {"one that claims a stored key and proves nothing", {hello(identified({.paired = true}))}},
    };
    ASSERT_TRUE(store.save(storedKey, "sender-1", "Laptop"));
    for (const auto& [holder, said] : cases) {
        SCOPED_TRACE(holder);
        connect(LinkKind::ethernet);
        say(said);
        const std::optional<std::string> before = code;
        const Peer stranger = control;

        // Comes over Wi-Fi, with an identity that has no stored key, so it has to be asked for a
        // code.
        const Peer sender = offer({hello({.senderID = "sender-2", .nonce = Pairing::nonce()})}, LinkKind::wifi);
        const Welcome asked = last<Welcome>(sender, Type::welcome);
        EXPECT_EQ(asked.auth->mode, AuthChallenge::Mode::pair);
        EXPECT_TRUE(code);
        EXPECT_NE(code, before);
        EXPECT_EQ(byeTo(stranger), busy);
        // There is no "end" among the events: the session swaps its connection instead of making
        // way for another session.
        EXPECT_THAT(events, ElementsAre("handover wifi")) << "the session carries on over the newcomer's link";
        control = sender;
        // The 90 s of the code start with the newcomer's request. Counted from the stranger's,
        // they would run out early.
        idle(89s);
        EXPECT_FALSE(sender->isClosed()) << "the code has its full time";
        idle(1s);
        EXPECT_EQ(last<Bye>(sender, Type::bye), (Bye{.reason = "Pairing timed out", .relink = true}));
    }

    // Nobody but the sender can be on the cable, whatever it asks for there.
    connect(LinkKind::thunderbolt);
    // This holder has proved nothing either, yet its being on the cable keeps it in place.
    say({hello(identified({.paired = true}))});
    EXPECT_EQ(offer({hello({.senderID = "x", .nonce = Pairing::nonce()})}, LinkKind::ethernet)->closeReason(),
              "not accepted");
    EXPECT_FALSE(control->isClosed());
}

TEST_F(StrangerTest, APeerThatKeepsAskingCannotPushAsideOneThatAsksLess) {
    const std::string often = "169.254.10.7";
    for (int attempt = 0; attempt < 3; ++attempt) {
        connect(LinkKind::ethernet, often);
        say({hello({.senderID = "stranger", .nonce = Pairing::nonce()})});
        control->hangUp();
        settle();
    }
    // `connect` clears the events, so this is the end of the third round alone.
    EXPECT_THAT(events, ElementsAre("end connection closed by peer")) << "an untried code locks nothing";

    connect(LinkKind::ethernet, "169.254.10.8");
    say({hello(identified())});
    const std::optional<std::string> shown = code;
    // Made by hand because `offer` has no way to give the peer an address, and requests are
    // counted by address.
    const Peer stranger = over(LinkKind::ethernet);
    stranger->link.peerAddress = often;
    session->offerChannel(stranger);
    settle();
    say(stranger, {hello({.senderID = "stranger", .nonce = Pairing::nonce()})});
    // Three earlier requests against the holder's one, so the newcomer loses and the code on show
    // stays the same.
    EXPECT_EQ(byeTo(stranger), busy);
    EXPECT_EQ(code, shown);
    EXPECT_FALSE(control->isClosed());
    // Nor can one whose request pairing refuses before it is counted, however often it comes.
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_EQ(offer({hello()}, LinkKind::ethernet)->closeReason(), "not accepted");
    EXPECT_EQ(code, shown);
    EXPECT_FALSE(control->isClosed());

    // A computer that asks anew from the same address comes first, as the same computer.
    const Peer again = over(LinkKind::ethernet);
    again->link.peerAddress = "169.254.10.8";
    session->offerChannel(again);
    settle();
    say(again, {hello(identified())});
    EXPECT_EQ(byeTo(control), busy);
    EXPECT_FALSE(again->isClosed());
}

TEST_F(StrangerTest, OnlyTheSenderThatHoldsAStreamCanEndItAfterASilence) {
    ASSERT_TRUE(store.save(storedKey, "sender-1", "Laptop"));
    connect(LinkKind::ethernet);
    say({hello(identified({.paired = true}))});
    say({keyProof(storedKey), config()});
    ASSERT_THAT(events, ElementsAre("peer Laptop"));
    events.clear();
    // Moves the clock without pings, unlike `idle`. The silence is long enough for the sender to
    // be replaced by itself, but not for its connection to be dropped.
    queue->advance(3500ms);

    EXPECT_EQ(byeTo(offer({hello({.senderID = "stranger", .nonce = Pairing::nonce()})}, LinkKind::ethernet)), busy);
    EXPECT_EQ(byeTo(offer({hello(identified())}, LinkKind::ethernet)), busy) << "it names the sender, proving nothing";
    // Claims the sender's identity and a key, then fails the proof. The stream must survive that
    // as it survives the two peers above.
    const Peer guessing = offer({hello(identified({.paired = true}))}, LinkKind::ethernet);
    say(guessing, {proofFor(guessing, Pairing::nonce())});
    EXPECT_EQ(byeTo(guessing), PairingGuard::mismatchReason());
    EXPECT_THAT(events, IsEmpty());

    const Peer sender = offer({hello(identified({.paired = true}))}, LinkKind::ethernet);
    say(sender, {proofFor(sender, storedKey)});
    // The proven sender does not carry on with the old stream. That session ends and asks the
    // sender to connect once more, which starts a clean one.
    EXPECT_EQ(last<Bye>(sender, Type::bye), (Bye{.reason = "The sender connected again", .relink = true}));
    EXPECT_THAT(events, ElementsAre("end The sender connected again"));

    // Where no link asks for a key, the sender's name is all there is to go by.
    policy.pairedOnly = false;
    connect(LinkKind::ethernet);
    say({hello(identified()), config()});
    queue->advance(3500ms);
    EXPECT_EQ(byeTo(offer({hello({.senderID = "stranger"})}, LinkKind::ethernet)), busy);
    // The same name as the silent sender's is enough here, while the peer above with a different
    // name is told that the receiver is busy.
    EXPECT_TRUE(last<Bye>(offer({hello(identified())}, LinkKind::ethernet), Type::bye).relink);
}

TEST(Strangers, TheWelcomeTellsAPeerThatHasProvedNothingOnlyWhatTheHandshakeAndItsLinkCanUse) {
    const Hello asks{.takesMicrophone = true, .takesCamera = true};
    // Devices are on offer to a sender on the cable or one asked for a stored key, even before its
    // proof. Updates depend on the link alone: the cable and this computer see them, the network
    // does not.
    const struct {
        const char* peer;
        LinkKind link;
        Hello flags;
        bool lends;
        bool updates;
    } cases[] = {
        {"a stranger asking for a code", LinkKind::ethernet, {.senderID = "x", .nonce = Bytes{1}}, false, false},
        {"one asked for a stored key",
         LinkKind::ethernet,
         {.senderID = "sender-1", .nonce = Bytes{1}, .paired = true},
         true,
         false},
        {"one let in without a key", LinkKind::wifi, {.protocolVersion = 11}, false, false},
        {"an older sender on the network", LinkKind::ethernet, {.protocolVersion = 10}, false, false},
        {"the sender on the cable", LinkKind::thunderbolt, {.protocolVersion = 11}, true, true},
        {"an older sender on the cable", LinkKind::thunderbolt, {.protocolVersion = 10}, true, true},
        {"a program on this computer", LinkKind::loopback, {.protocolVersion = 11}, false, true},
    };
    // Copies each case, since `flags` is changed below.
    for (auto [peer, link, flags, lends, updates] : cases) {
        SCOPED_TRACE(peer);
        SessionRig rig;
        // The rows that name a sender are the ones to be asked for a proof; the rest are let in
        // without one.
        rig.policy.pairedOnly = flags.senderID.has_value();
        ASSERT_TRUE(rig.store.save(Pairing::nonce(), "sender-1", "Laptop"));
        rig.connect(link);
        flags.takesMicrophone = asks.takesMicrophone;
        flags.takesCamera = asks.takesCamera;
        rig.say({hello(flags)});
        const Welcome welcome = rig.welcome();
        // Comparing with true treats a field that is left out like one that says no.
        EXPECT_EQ(welcome.lendsMicrophone == true, lends);
        EXPECT_EQ(welcome.lendsCamera == true, lends);
        EXPECT_EQ(welcome.updates.has_value(), updates);
        EXPECT_EQ(welcome.receiverID, "receiver-1");
        EXPECT_NE(welcome.channelToken, 0);
    }
}

} // namespace
} // namespace lumivar::receiver
