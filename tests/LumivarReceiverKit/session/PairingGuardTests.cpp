/*
 * Drives a receiver session through pairing, with the test playing the sender, and then exercises
 * the limiter for guesses and requests directly. A fixture built on the rig knocks over Ethernet,
 * reads the receiver's public key and nonce from its welcome, and derives from them the messages
 * that a real sender would send. Knocking again replaces the connection and the session but keeps
 * the limiter and the store, which is how lockouts and kept keys carry from one attempt to the
 * next. A knock has to come before a guess or a proof, since both are bound to the welcome.
 */
#include "SessionRig.h"

namespace lumivar::receiver {
namespace {

using enum MessageType;

const std::string lockText = "Too many wrong codes on Studio; try again in a few minutes";

struct PairingGuardTest : testing::Test, SessionRig {
    const Pairing::PrivateKey own = Pairing::newKey();
    // A key is plain bytes here, so a fresh nonce serves as one that an earlier pairing might have
    // left behind.
    const Bytes storedKey = Pairing::nonce();

    // Ethernet matters: under the rig's `pairedOnly` policy it is a link on which the session asks
    // for a proof, while a plain hello over the cable is let in at once.
    void knock(const Hello& flags = {}) {
        connect(LinkKind::ethernet);
        say({receiver::hello(identified(flags))});
    }

    // Throws when the last welcome carries no challenge or no public key, so it works after a
    // knock that was answered with a code and not after one asked for a stored key.
    Pairing::Transcript pairingTranscript() const {
        auto full = transcript();
        full.senderKey = own.publicKey();
        full.receiverKey = welcome().auth->publicKey.value();
        return full;
    }

    Bytes shared() const { return Pairing::sessionKey(own, pairingTranscript().receiverKey, pairingTranscript()); }

    // The public key and the transcript are right whatever the digits, so a wrong code fails by
    // its digits alone.
    Message guess(const std::string& digits) const {
        const Bytes mac = Pairing::confirm(shared(), digits, pairingTranscript());
        return JSONWire::message(pair, PairConfirm{own.publicKey(), mac});
    }
};

TEST_F(PairingGuardTest, TheShownCodePairsAfterAWrongOneAndBothSidesHoldTheSameKey) {
    knock();
    // Copied now because the rig's `code` is emptied once pairing succeeds, and the digits are
    // still needed to derive the expected key.
    const std::string digits = code.value();
    say({guess("wrong")});
    EXPECT_EQ(sent(control, pairWrong).size(), 1);
    EXPECT_THAT(events, IsEmpty());

    say({guess(digits)});
    EXPECT_EQ(last<AuthProof>(control, paired).mac, Pairing::pairedProof(shared(), pairingTranscript()));
    EXPECT_EQ(store.key("sender-1"), Pairing::pairingKey(shared(), digits, pairingTranscript()));
    EXPECT_EQ(code, std::nullopt);
    EXPECT_TRUE(session->facts().keyed);
    // Runs past the 90 seconds that a code lasts. A timer left over from pairing would add an
    // "end" event here.
    idle(100s);
    EXPECT_THAT(events, ElementsAre("peer Laptop"));
}

TEST_F(PairingGuardTest, TheFifthWrongCodeLocksOutEvenTheRightOneQueuedBehindIt) {
    knock();
    // A malformed public key has to count as a guess too. With a, b, d and e it makes five: four
    // are answered with `pairWrong`, the fifth with the bye, and the right code behind them comes
    // too late.
    const Message badKey = JSONWire::message(pair, PairConfirm{{1, 2, 3}, {4}});
    say({guess("a"), guess("b"), badKey, guess("d"), guess("e"), guess(code.value())});
    EXPECT_EQ(sent(control, pairWrong).size(), 4);
    EXPECT_EQ(byeTo(control), lockText);
    EXPECT_THAT(store.pairs(), IsEmpty());
    EXPECT_EQ(code, std::nullopt);

    // This is a new session with the same limiter, so the lock must hold across connections, and
    // it must refuse before a welcome gives anything away.
    knock();
    EXPECT_THAT(sent(control, MessageType::welcome), IsEmpty());
    EXPECT_EQ(byeTo(control), lockText);

    ASSERT_TRUE(store.save(storedKey, "sender-1", "Laptop"));
    knock({.paired = true});
    say({keyProof(storedKey)});
    EXPECT_THAT(events, ElementsAre("peer Laptop")) << "a stranger's guesses must not lock a paired sender out";

    // The first lock lasts 600 seconds on the queue's clock, so these ten minutes use it up.
    queue->advance(10min);
    knock({.repair = true});
    EXPECT_TRUE(code);
}

TEST_F(PairingGuardTest, ACodeThatNobodyTriesIsNoGuessAndItsTimeOutAsksTheSenderBack) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        knock();
        ASSERT_TRUE(code);
        // Odd rounds hang up and even ones let the code run out. Ten rounds are twice the number
        // of guesses that would lock, so counting either as a guess would fail the test.
        if (attempt % 2) {
            control->hangUp();
            settle();
        } else {
            idle(90s);
            EXPECT_EQ(last<Bye>(control, bye), (Bye{.reason = "Pairing timed out", .relink = true}));
        }
        EXPECT_EQ(code, std::nullopt);
    }
    // Four guesses in one session and the fifth in the next: neither the timeout nor the new
    // connection may clear the count.
    knock();
    say({guess("a"), guess("b"), guess("c"), guess("d")});
    idle(90s);
    knock();
    say({guess("e")});
    EXPECT_EQ(byeTo(control), lockText) << "only the fifth guess locks";
}

TEST_F(PairingGuardTest, ACodeThatArrivesWhileTheTimeOutIsBeingSentIsNotChecked) {
    knock();
    idle(89s);
    // Made while the code still exists. After the timeout `code` is empty and `value()` would
    // throw.
    const Message late = guess(code.value());
    control->stall();
    idle(1s);
    say({late});
    control->stall(false);
    settle();
    EXPECT_THAT(events, ElementsAre("end Pairing timed out"));
    EXPECT_THAT(store.pairs(), IsEmpty());
}

TEST_F(PairingGuardTest, APairingThatCannotBeKeptAdmitsNobody) {
    store.refusesToSave = true;
    knock();
    say({guess(code.value())});
    EXPECT_THAT(events, ElementsAre("end Studio could not keep the pairing"));
    EXPECT_THAT(sent(control, paired), IsEmpty());
}

TEST_F(PairingGuardTest, AStoredKeyIsProvedBothWaysAndAWrongOneAsksForANewPairing) {
    ASSERT_TRUE(store.save(storedKey, "sender-1", "Laptop"));
    knock({.paired = true});
    // The proof covers the receiver's nonce, which is new for each welcome. Sent again after the
    // second knock it no longer fits, and the good proof queued behind it must not rescue the
    // session.
    const Message overheard = keyProof(storedKey);
    say({overheard});
    EXPECT_EQ(last<AuthProof>(control, authOK).mac, Pairing::proof(storedKey, Pairing::Role::receiver, transcript()));
    EXPECT_TRUE(session->facts().trusted());

    knock({.paired = true});
    say({overheard, keyProof(storedKey)});
    EXPECT_THAT(events, ElementsAre("end The pairing no longer matches; connect again to pair"));
    EXPECT_EQ(last<Bye>(control, bye).repair, true);

    // A sender asked for a stored key has 10 seconds to answer, against 90 for one whose user must
    // read a code.
    knock({.paired = true});
    idle(10s);
    EXPECT_EQ(byeTo(control), "Pairing timed out");
}

TEST_F(PairingGuardTest, TheChallengeFollowsTheLinkAndWhatTheSenderClaims) {
    using Mode = AuthChallenge::Mode;
    const struct {
        LinkKind link;
        Hello flags;
        bool keyKept;
        std::optional<Mode> challenge;
    } cases[] = {
        {LinkKind::thunderbolt, {}, true, std::nullopt},
        {LinkKind::loopback, {}, false, std::nullopt},
        {LinkKind::thunderbolt, {.paired = true}, true, Mode::paired},
        {LinkKind::thunderbolt, {.paired = true}, false, Mode::pair},
        {LinkKind::thunderbolt, {.paired = true, .repair = true}, true, Mode::pair},
        {LinkKind::wifi, {}, true, Mode::pair},
    };
    for (const auto& [link, flags, keyKept, challenge] : cases) {
        SessionRig rig;
        // Without a kept key the store still holds one for another sender, so the lookup must go
        // by identity and not by whether the store is empty.
        ASSERT_TRUE(rig.store.save(storedKey, keyKept ? "sender-1" : "another", "Laptop"));
        rig.connect(link);
        rig.say({receiver::hello(rig.identified(flags))});
        const auto asked = rig.welcome().auth;
        EXPECT_EQ(asked ? std::optional(asked->mode) : std::nullopt, challenge) << JSONWire::encode(flags).text();
        EXPECT_EQ(rig.session->facts().peer.has_value(), !challenge);
    }

    connect(LinkKind::wifi);
    say({receiver::hello()});
    EXPECT_EQ(byeTo(control), "pairing needs the sender's identity");
}

TEST_F(PairingGuardTest, UntilItsProofASenderGetsPongsAndNothingElse) {
    knock();
    for (int round = 0; round < 2; ++round)
        say({receiver::config(), tiles(1), tiles(2), {cursorPos, 0, CursorWire::pos(0, 0, true)}, {probe, 1}});
    // The token is the right one from the welcome, so the refusal comes from the missing proof and
    // not from a bad token.
    const Message token{cursorChannel, 0, ChannelWire::encode(welcome().channelToken)};
    EXPECT_EQ(offer({token}, LinkKind::ethernet)->closeReason(), "not accepted");
    control->takeSent();
    say({{ping, 0, {1, 2, 3}}});
    queue->advance(2s);
    EXPECT_THAT(control->sent(), ElementsAre(Message{pong, 0, {1, 2, 3}}));
    EXPECT_THAT(display.calls, IsEmpty());

    control->stall();
    // 64 pings of 100,000 bytes would call for 6.4 MB of pongs. The stalled peer takes none, so
    // the session has to stop answering well before that.
    say(std::vector(64, Message{ping, 0, std::vector<std::uint8_t>(100'000)}));
    EXPECT_LT(control->queuedBytes(), 2'000'000) << "pongs pile up for a peer that does not read";
}

TEST(PairingLimiter, LocksDoubleUpToADayUntilACodeIsRight) {
    PairingLimiter limiter;
    Instant now;
    // Checks the end of a lock in two halves: it still holds one second before `length` is up, and
    // the next call begins by asserting that it is gone at exactly that time. The last call
    // therefore needs a check of its own after it.
    const auto expectLockOf = [&](Duration length) {
        for (int failure = 0; failure < 5; ++failure) {
            ASSERT_FALSE(limiter.locked(now));
            limiter.fail(now);
        }
        now += length;
        ASSERT_TRUE(limiter.locked(now - 1s));
    };
    // The eighth lock is 600 s * 128 = 76,800 s. The ninth would be 153,600 s and is cut to a day.
    // Going on to 100 shows that the doubling does not overflow.
    for (int lock = 0; lock < 100; ++lock)
        expectLockOf(lock < 8 ? 600s * (1 << lock) : 86400s);
    limiter.reset();
    expectLockOf(600s);
    EXPECT_FALSE(limiter.locked(now));

    // Lifted from the menu, a lock gives five more guesses, and the next one lasts as long as it would have.
    for (int failure = 0; failure < 5; ++failure)
        limiter.fail(now);
    ASSERT_TRUE(limiter.locked(now));
    limiter.lift();
    EXPECT_FALSE(limiter.locked(now));
    // Since the reset the first lock took 600 s and the lifted one was the second, at 1200 s, so
    // the third takes 2400 s. Lifting clears the guesses but not the doubling.
    expectLockOf(2400s);
}

TEST(PairingLimiter, ANewerRequestComesFirstFromTheSameAddressOrOneThatHasAskedLessLately) {
    PairingLimiter limiter;
    Instant now;
    for (int times = 0; times < 3; ++times)
        limiter.noteRequest("often", now);
    limiter.noteRequest("once", now);
    limiter.noteRequest("again", now);
    // The newcomer is the first argument and the holder the second. One request beats three, none
    // beats one, and the same address beats itself; a tie such as "again" against "once" leaves
    // the holder in place.
    EXPECT_TRUE(limiter.comesFirst("once", "often", now));
    EXPECT_TRUE(limiter.comesFirst("new", "once", now));
    EXPECT_TRUE(limiter.comesFirst("often", "often", now));
    EXPECT_FALSE(limiter.comesFirst("again", "once", now)) << "one pushed aside cannot take the place back";
    EXPECT_FALSE(limiter.comesFirst("often", "once", now));
    limiter.noteRequest("once", now + 11min);
    EXPECT_TRUE(limiter.comesFirst("often", "once", now + 11min)) << "requests are forgotten in time";

    // Forgotten only once it stops: one that asks every minute is counted for as long as it goes on.
    PairingLimiter looped;
    for (int minute = 0; minute <= 10; ++minute)
        looped.noteRequest("looping", now + minute * 1min);
    looped.noteRequest("owner", now + 10min + 30s);
    EXPECT_FALSE(looped.comesFirst("looping", "owner", now + 11min));

    PairingLimiter crowded;
    // Two requests would lose to the single one of "99". One second is too short to forget them by
    // age, so "often" can win only because the hundred newer addresses have crowded it out.
    crowded.noteRequest("often", now);
    crowded.noteRequest("often", now);
    for (int peer = 0; peer < 100; ++peer)
        crowded.noteRequest(std::to_string(peer), now + 1s);
    EXPECT_TRUE(crowded.comesFirst("often", "99", now + 1s)) << "the oldest are forgotten first";
}

} // namespace
} // namespace lumivar::receiver
