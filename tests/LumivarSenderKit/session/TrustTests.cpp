/*
 * Runs a sender session against a scripted receiver and checks that no screen opens, no display is
 * requested and no config goes out before the pairing is proven. A test first tells the receiver
 * what to demand or ignore, then connects, and then plays messages by hand while moving a manual
 * queue forward. The order matters, because the receiver's welcome and its demands have to be in
 * place before connect(). Results are read from the session's snapshot, its end reason, the saved
 * pairings and the messages the receiver counted.
 */
#include "SessionFixture.h"

namespace lumivar::sender {
namespace {

using Trust = SessionFixture;

// Looks for the three traces a started stream leaves behind. It reads receiver.main, so the rig
// must have connected before this is called.
void expectNothingWasShown(const SessionRig& rig) {
    EXPECT_EQ(rig.screen.opens, 0);
    EXPECT_THAT(rig.displays.requests, IsEmpty());
    EXPECT_EQ(rig.receiver.main->count(Type::config), 0);
}

TEST_F(Trust, PairsWithTheRightCodeAfterAWrongOneAndLaterConnectsByKey) {
    plugIn(LinkKind::ethernet);
    receiver.demandCode();
    connect();
    EXPECT_EQ(snapshot.pairing, "Studio");
    EXPECT_EQ(receiver.main->last<Hello>(Type::hello).paired, false);

    // The queue does not move between the two calls, so the right code arrives while the wrong one
    // is still being checked and is not sent. That leaves one pair message, one wrong code and a
    // session that still waits.
    session->submitPairingCode("000000");
    session->submitPairingCode(receiver.code);
    queue->advance(1s);
    EXPECT_EQ(receiver.main->count(Type::pair), 1) << "one code is checked at a time";
    EXPECT_EQ(snapshot.wrongCodes, 1);
    EXPECT_EQ(snapshot.state, "Waiting for the code");

    // The same code passes now, because the check of the wrong one has ended.
    session->submitPairingCode(receiver.code);
    queue->advance(1s);
    EXPECT_EQ(snapshot.state, "Streaming");
    EXPECT_FALSE(snapshot.pairing);
    // Both ends must hold the same key, filed under the receiver's ID and not under its name.
    EXPECT_EQ(pairings->key("studio-id"), receiver.key);

    session->stop("Done");
    queue->drain();
    // From here on only the saved key can open the session, as no code is submitted. The hello
    // already says paired, and the stream starts without a prompt.
    receiver.demandKey();
    connect();
    EXPECT_EQ(receiver.main->last<Hello>(Type::hello).paired, true);
    EXPECT_EQ(snapshot.state, "Streaming");
}

// Each row spoils one step of the handshake. The first function runs after the cable is plugged in
// but before connecting, the second once connected. The first three rows save a pairing while the
// receiver has been told to demand neither a code nor a key: under the same ID with another name,
// under another ID with the same name, and with no device ID in the target.
TEST(TrustRefusals, StopTheSessionBeforeAnythingIsShown) {
    using Rig = SessionRig;
    const auto typeCode = [](Rig& rig) { rig.session->submitPairingCode(rig.receiver.code); };
    // The inner lambda captures by value, since it runs after this call has returned. A failing
    // ASSERT_TRUE leaves only that lambda, not the test.
    const auto remember = [](const char* id, const char* name) {
        return [=](Rig& rig) { ASSERT_TRUE(rig.pairings->save({1}, id, name)); };
    };
    const struct {
        const char* reason;
        std::function<void(Rig&)> before;
        // Rows that need no step after connecting can leave this out.
        std::function<void(Rig&)> then = [](Rig&) {};
    } cases[] = {
        {"No pairing proof came from Studio", remember("studio-id", "Its old name")},
        {"No pairing proof came from Studio", remember("another-id", "Studio")},
        {"No pairing proof came from Studio",
         [&](Rig& rig) {
             remember("studio-id", "Its old name")(rig);
             rig.target.deviceID = "";
         }},
        {"and this is not the Thunderbolt cable",
         [](Rig& rig) {
             rig.planner.setCableOnly(true);
             // The change is posted 100 ms ahead, so the link still counts as Thunderbolt when
             // connecting starts and stops doing so later. The advance of 1 s in the loop below
             // covers it.
             rig.queue->postAfter(100ms, [&rig] { rig.network["thunderbolt"].hardware.isThunderbolt = false; });
         }},
        {"The receiver sent no identity",
         [](Rig& rig) {
             rig.receiver.demandKey();
             rig.receiver.welcome.receiverID.reset();
         }},
        {"lost its pairing with Studio", [](Rig& rig) { rig.receiver.demandKey(); }},
        {"Studio's pairing proof did not match",
         [](Rig& rig) {
             rig.pairBeforehand();
             // With auth ignored, the answer played by the next function is the only one the
             // session gets.
             rig.receiver.ignores = {Type::auth};
         },
         [](Rig& rig) { rig.hear(Type::authOK, rig.receiver.main->last(Type::auth)); }},
        {"The receiver did not confirm the pairing",
         [](Rig& rig) {
             rig.receiver.demandCode();
             rig.receiver.ignores = {Type::pair};
         },
         [&](Rig& rig) {
             typeCode(rig);
             rig.hear(Type::paired, AuthProof{});
         }},
        {"The receiver's pairing key is invalid",
         [](Rig& rig) {
             rig.receiver.demandCode();
             rig.receiver.welcome.auth->publicKey = std::vector<std::uint8_t>(32);
         },
         typeCode},
        {"could not keep the pairing",
         [](Rig& rig) {
             rig.receiver.demandCode();
             // The code is right here, but a key that cannot be stored ends the session instead of
             // letting it stream.
             rig.pairings->refusesToSave = true;
         },
         typeCode},
    };
    for (const auto& [reason, before, then] : cases) {
        SCOPED_TRACE(reason);
        Rig rig;
        rig.plugIn(LinkKind::thunderbolt);
        before(rig);
        rig.connect();
        then(rig);
        rig.queue->advance(1s);

        EXPECT_THAT(rig.endReason, Optional(HasSubstr(reason)));
        // The receiver is told the same full text that the session reports, while the row names
        // only a part of it.
        EXPECT_EQ(rig.receiver.main->last<Bye>(Type::bye).reason, rig.endReason);
        EXPECT_FALSE(rig.snapshot.pairing);
        expectNothingWasShown(rig);
    }
}

TEST_F(Trust, AnImpostorCannotSkipTheProofWithAProbeResultOrASecondWelcome) {
    plugIn(LinkKind::ethernet);
    receiver.demandCode();
    connect();

    // A copy of the real welcome without its challenge. If it replaced the first one, the session
    // would go on as though no pairing were needed.
    Welcome unchallenged = receiver.welcome;
    unchallenged.auth.reset();
    hear(Type::welcome, unchallenged);
    receiver.reportProbe(*receiver.main);
    queue->advance(2s);

    EXPECT_EQ(snapshot.state, "Waiting for the code");
    expectNothingWasShown(*this);
}

TEST_F(Trust, ARefusedReceiverGainsNothingWhileTheGoodbyeIsOnItsWay) {
    plugIn(LinkKind::ethernet);
    pairBeforehand();
    receiver.ignores = {Type::auth};
    connect();

    // Holds back what the sender writes, so the connection is still open after the refusal and the
    // messages below can reach the session.
    receiver.main->senderEnd->stall();
    hear(Type::authOK, AuthProof{});
    // This proof is correct, made with the shared key over the real transcript, but it follows a
    // wrong one. The first refusal has to stand.
    hear(Type::authOK, AuthProof{Pairing::proof(*receiver.key, Pairing::Role::receiver, receiver.transcript())});
    receiver.reportProbe(*receiver.main);
    queue->advance(2s);

    EXPECT_EQ(endReason, "Studio's pairing proof did not match");
    expectNothingWasShown(*this);
}

TEST_F(Trust, TheHandshakeCannotBeRunAgainDuringTheStream) {
    streamOver({LinkKind::thunderbolt});
    // A second welcome with another name would show in the snapshot if it were accepted, and a
    // second config would raise the count above the one sent at the start of the stream.
    receiver.welcome.name = "Somebody else";
    hear(Type::welcome, receiver.welcome);
    receiver.reportProbe(*receiver.main);
    queue->advance(1s);

    EXPECT_EQ(snapshot.peer->name, "Studio");
    EXPECT_EQ(receiver.main->count(Type::config), 1);
}

TEST_F(Trust, AsksToPairAgainUntilANewKeyIsSaved) {
    const auto asksForRepair = [this] {
        connect();
        return receiver.main->last<Hello>(Type::hello).repair == true;
    };
    plugIn(LinkKind::ethernet);
    pairBeforehand();
    // Only the receiver forgets the key. The sender cannot know that yet, so its first hello does
    // not ask for a repair; it learns of it from the way this session ends.
    receiver.key.reset();
    EXPECT_FALSE(asksForRepair());
    EXPECT_EQ(endReason, "Pair again");

    receiver.demandCode();
    EXPECT_TRUE(asksForRepair());
    session->submitPairingCode(receiver.code);
    queue->drain();
    session->stop("Done");
    queue->drain();
    // The new key was saved after the code was accepted, which clears the wish to pair again.
    EXPECT_FALSE(asksForRepair());
}

TEST_F(Trust, KeepsPingingWhileTheKeyringTakesItsTime) {
    const auto keyring = std::make_shared<ManualQueue>();
    // Gives the keyring work a queue of its own, so the test decides when it finishes while the
    // session's queue runs on.
    environment.background = keyring;
    plugIn(LinkKind::ethernet);
    pairBeforehand();
    begin();
    // Lets through the work that begin() queued. Keyring work asked for later stays waiting during
    // the 6 s, and the session must neither end nor move on.
    keyring->drain();
    queue->advance(6s);
    EXPECT_EQ(snapshot.state, "Handshake");

    // The keyring goes first, because its result is what the session's queue handles next.
    keyring->drain();
    queue->drain();
    EXPECT_EQ(snapshot.state, "Measuring the link");
    keyring->advance(1s);
}

} // namespace
} // namespace lumivar::sender
