/*
 * Moves a running stream to another link, either on request while the old link works, or as a
 * recovery once it is lost. In both cases a candidate line passes through handover, proof, probe
 * and switchover, and a test halts it at one of these by letting the receiver ignore that message.
 * A planned move ends as switched, stayed or lost: before the switchover a failure leaves the
 * stream where it was, after it the session is at stake. MovingRig starts the stream, breaks links
 * and collects outcomes and recoveries.
 */
#include "LumivarCore/wire/InputEvent.h"
#include "LumivarCore/wire/SmallPayloads.h"
#include "SessionFixture.h"

namespace lumivar::sender {
namespace {

using enum LinkKind;
using enum HandoverOutcome;

constexpr auto noOtherLink = "The link dropped and no other link took over";

/// They see no change in any frame, and so pass the timing for 120 Hz on the busiest machine.
struct IdleKernels final : TileKernels {
    void examine(const PixelBuffer&, std::span<const std::uint32_t>, std::span<std::uint32_t>) override {}
    void gather(std::span<const TileEntry>, std::size_t) override {}
    Bytes upload(std::size_t) const override { return blocks; }
    Bytes reference() override { return blocks; }

    // Both upload() and reference() return these same bytes, so a comparison of the two finds no
    // difference.
    const Bytes blocks = std::vector<std::uint8_t>(640 * 480);
};

// No test fixture itself, so that the tests with a table can build a new rig for each case;
// PlannedMove joins it to one.
struct MovingRig : SessionRig {
    std::vector<HandoverOutcome> outcomes;
    // Whether the recovery worked, the link that was lost, and the link that was tried or taken
    // last.
    std::vector<std::tuple<bool, LinkKind, LinkKind>> recoveries;

    /// Streams over `first`, with the others at hand.
    void stream(LinkKind first, std::initializer_list<LinkKind> others = {}) {
        plugIn(first);
        // Makes the first link the preferred one, or a better one among the others would carry the
        // stream from the start.
        options.link = first;
        streamOver(others);
        session->onResume = [this](auto... recovery) { recoveries.emplace_back(recovery...); };
        paint(10);
        // Forgets the dialling of the start, so that a test sees only that of the move.
        receiver.dialled.clear();
    }

    void moveTo(LinkKind kind) {
        // True only says that the move was taken on; how it ends comes later through the callback.
        ASSERT_TRUE(session->handover(kind, [this](HandoverOutcome outcome) { outcomes.push_back(outcome); }));
        queue->advance(1s);
    }

    /// The socket notices nothing.
    void pullCable(LinkKind kind) {
        // The line stays open but silent, and the loss shows only in the network's state.
        // dropConnection() is the opposite: the line closes while the link still counts as active.
        receiver.main->senderEnd->stall();
        network.setActive(std::string(rawValue(kind)), false);
    }

    void dropConnection() {
        receiver.main->ownEnd->close("reset");
        queue->drain();
    }
};

struct PlannedMove : testing::Test, MovingRig {};
using Recovery = PlannedMove;

TEST_F(PlannedMove, CarriesTheStreamToTheCableWithoutTouchingDisplayOrCapture) {
    pairBeforehand();
    receiver.welcome.hevcDecode = true;
    // At 0.2 Gbps the hybrid path is chosen. The 20 Gbps set before the move lead to the tile
    // path, so the change of path proves that the new link was measured.
    receiver.gbps = 0.2;
    stream(wifi, {thunderbolt});
    // Kept because receiver.main and receiver.cursor point to the new lines after the move.
    const auto *oldMain = receiver.main, *oldCursor = receiver.cursor;
    ASSERT_EQ(snapshot.config->path, StreamPath::hybrid);

    receiver.gbps = 20;
    moveTo(thunderbolt);
    EXPECT_THAT(outcomes, ElementsAre(switched));
    // Nothing may follow the switchover on the old line.
    EXPECT_EQ(oldMain->heard.back().type, Type::switchover);
    EXPECT_EQ(oldCursor->senderEnd->closeReason(), "handed over");
    // Two dials, as the main line and the cursor's line each get a connection of their own.
    EXPECT_THAT(receiver.dialled, ElementsAre("thunderbolt", "thunderbolt"));
    EXPECT_NE(receiver.cursor, oldCursor);
    EXPECT_EQ(receiver.main->last<StreamConfig>(Type::reconfigure), snapshot.config);
    EXPECT_EQ(snapshot.config->path, StreamPath::tile);
    EXPECT_EQ(std::tie(snapshot.link, snapshot.stats.capacityGbps), std::tuple(thunderbolt, 20));

    const long frames = receiver.main->count(Type::tileFrame);
    paint(20);
    EXPECT_EQ(receiver.main->count(Type::tileFrame), frames + 1);
    // One display and one capture from the start of the stream; a third would mean that the move
    // made something anew.
    EXPECT_EQ(displays.requests.size() + screen.opens, 2u);
    EXPECT_EQ(receiver.main->senderEnd->idleTimeout(), 4s);
    // Longer than the idle timeout of 4 s, so the new line must be kept alive even when nothing is
    // painted.
    queue->advance(10s);
    EXPECT_EQ(snapshot.state, "Streaming");
}

TEST(PlannedMoveFailures, BeforeTheSwitchCostTheStreamNothing) {
    // The receiver leaves the ignored message unanswered and the test sends the reply in its
    // place. The first four replies are refused for what they say. The last two belong to a later
    // step than the one awaited, so they do not advance the move, which runs into its time limit.
    const struct {
        Type ignored;
        Type reply;
        Bytes payload;
        const char* reason;
    } cases[] = {
        {Type::handover, Type::handoverChallenge, JSONWire::encode(HandoverNonce{std::vector<std::uint8_t>(15)}),
         "bad handover challenge"},
        {Type::handover, Type::handoverOK, JSONWire::encode(AuthProof{}),
         "The receiver's handover proof did not match"},
        {Type::handoverProof, Type::handoverOK, JSONWire::encode(AuthProof{std::vector<std::uint8_t>(32)}),
         "The receiver's handover proof did not match"},
        {Type::handover, Type::bye, JSONWire::encode(Bye{.reason = "Needs pairing"}), "Needs pairing"},
        {Type::handoverProof, Type::probeResult, JSONWire::encode(ProbeResult{1'000'000'000, 1}), "handover timed out"},
        {Type::probe, Type::switchover, {}, "handover timed out"},
    };
    for (const auto& [ignored, reply, payload, reason] : cases) {
        SCOPED_TRACE(reason);
        MovingRig rig;
        rig.stream(ethernet, {thunderbolt});
        rig.receiver.ignores = {ignored};
        rig.moveTo(thunderbolt);
        EXPECT_FALSE(rig.session->canHandOver(thunderbolt)) << "one move at a time";
        // The newest line is the candidate; the stream is still on receiver.main.
        const auto& line = rig.receiver.lines.back();
        line.say(reply, payload);
        rig.queue->advance(5s);
        rig.paint(20);

        EXPECT_THAT(rig.outcomes, ElementsAre(stayed));
        EXPECT_EQ(line.senderEnd->closeReason(), reason);
        EXPECT_EQ(line.count(Type::tileFrame), 0);
        // One frame from the start of the stream and one from the paint after the failed move,
        // both on the old line.
        EXPECT_EQ(rig.receiver.main->count(Type::tileFrame), 2);
        EXPECT_TRUE(rig.session->canHandOver(thunderbolt));
    }
}

TEST_F(PlannedMove, IsNotOfferedWithoutATokenAndStaysWithoutARoute) {
    // Only Ethernet is plugged in. The move is taken on all the same, and finds out on the way
    // that no route leads there.
    stream(ethernet);
    moveTo(thunderbolt);
    EXPECT_THAT(outcomes, ElementsAre(stayed));
    session->close("Done", std::nullopt);
    EXPECT_FALSE(session->canHandOver(thunderbolt));
    // Lets the close run its three seconds before the next session starts.
    queue->advance(3s);

    receiver.welcome.handoverToken.reset();
    connect();
    // Refused at once, so the callback is not needed and may be null.
    EXPECT_FALSE(session->handover(thunderbolt, nullptr));
    dropConnection();
    // Without a token there is no recovery either: the lost connection ends the session directly.
    EXPECT_EQ(endReason, "connection closed by peer");
}

TEST_F(PlannedMove, AnUnansweredSwitchCostsTheSessionAndAsksToRelink) {
    stream(ethernet, {thunderbolt});
    // The sender has already left the old line at this point and cannot go back, unlike in the
    // failures above.
    receiver.ignores = {Type::switchover};
    moveTo(thunderbolt);
    queue->advance(5s);

    EXPECT_THAT(outcomes, ElementsAre(lost));
    EXPECT_EQ(receiver.main->last<Bye>(Type::bye), (Bye{.reason = "handover timed out", .relink = true}));
    EXPECT_EQ(endReason, "handover timed out");
}

TEST_F(PlannedMove, AStopDuringTheSwitchStillEndsTheSessionOnBothSides) {
    stream(ethernet, {thunderbolt});
    receiver.ignores = {Type::switchover};
    moveTo(thunderbolt);
    session->stop("Done");
    // The receiver's answer comes after the stop and must not bring the stream back to life.
    receiver.switchOver();
    queue->advance(1s);

    EXPECT_EQ(endReason, "Done");
    EXPECT_EQ(receiver.main->count(Type::bye), 1);
    // A move cut short by the user's stop reports no outcome at all.
    EXPECT_THAT(outcomes, IsEmpty());
}

TEST_F(PlannedMove, IsFinishedOverTheNewLinkWhenTheOldOneDiesDuringTheSwitch) {
    stream(ethernet, {thunderbolt});
    // Stalled before the move begins, so the switchover cannot get through on the old line.
    receiver.main->senderEnd->stall();
    moveTo(thunderbolt);
    pullCable(ethernet);
    queue->advance(1s);

    EXPECT_THAT(outcomes, ElementsAre(switched));
    // The loss falls within the move and is settled by it, so it does not count as a recovery.
    EXPECT_THAT(recoveries, IsEmpty());
    EXPECT_EQ(receiver.main->count(Type::tileFrame), 1) << "the whole picture again";
}

TEST_F(PlannedMove, GivesWayToARecoveryWhenTheOldLinkDiesBeforeTheSwitch) {
    stream(ethernet, {thunderbolt});
    receiver.ignores = {Type::handover};
    moveTo(thunderbolt);
    // Cleared before the drop, since the recovery needs its own handover answered.
    receiver.ignores = {};
    dropConnection();
    EXPECT_THAT(outcomes, ElementsAre(stayed));

    queue->advance(10s);
    EXPECT_THAT(recoveries, ElementsAre(std::tuple(true, ethernet, ethernet))) << "the lost link is tried first";
    EXPECT_EQ(snapshot.state, "Streaming");
}

TEST_F(Recovery, MovesToAnotherLinkWhenTheCableIsPulledAndLetsGoOfHeldKeys) {
    environment.switches.forwardsInput = true;
    pairBeforehand();
    stream(thunderbolt, {wifi});
    hear(Type::input, InputEvent{.kind = InputEvent::Kind::keyDown, .keyCode = 12});
    // Empties the record of the key going down, so that the next take() holds only the release.
    input.take();

    pullCable(thunderbolt);
    queue->advance(1s);
    EXPECT_EQ(snapshot.state, "Link lost; continuing over another");
    // The receiver can no longer report the key going up, so the sender releases it as soon as the
    // loss is noticed.
    EXPECT_THAT(input.take(), ElementsAre("key 12 up"));

    queue->advance(1s);
    EXPECT_THAT(recoveries, ElementsAre(std::tuple(true, thunderbolt, wifi)));
    EXPECT_THAT(receiver.dialled, ElementsAre("wifi", "wifi"));
    EXPECT_EQ(snapshot.state, "Streaming");
    EXPECT_EQ(receiver.main->count(Type::tileFrame), 1) << "the whole picture again";
    EXPECT_EQ(displays.requests.size(), 1u);
}

TEST_F(Recovery, SlowsAHighRefreshStreamDownForALinkThatIsNotTheCable) {
    options.highRefresh = true;
    receiver.welcome.refreshHz = 120;
    // The 120 Hz are only kept if the kernels prove fast enough, which must not depend on the
    // machine that runs the test.
    environment.encoders.makeTileKernels = [](auto&&...) { return std::make_unique<IdleKernels>(); };
    stream(thunderbolt, {ethernet});
    ASSERT_EQ(snapshot.config->frameRate, 120);
    // A planned move to a link that cannot carry 120 Hz is not offered, while a recovery may take
    // it and slow down to 60.
    EXPECT_FALSE(session->canHandOver(ethernet));

    pullCable(thunderbolt);
    queue->advance(2s);
    EXPECT_EQ(receiver.main->last<StreamConfig>(Type::reconfigure).frameRate, 60);
}

TEST_F(Recovery, DoesNotWaitOutASlowCheckOfTheVideoEncoder) {
    receiver.welcome.hevcDecode = true;
    stream(thunderbolt, {wifi});
    // Holds the recovery just before the measurement, so that the queue can be swapped before the
    // encoder is checked.
    receiver.ignores = {Type::probe};
    pullCable(thunderbolt);
    queue->advance(2s);

    const auto busy = std::make_shared<ManualQueue>();
    // Nobody drains this queue yet, so the check of the encoder stays unfinished for as long as
    // the test wants.
    environment.background = busy;
    receiver.reportProbe(*receiver.candidate);
    queue->advance(2s);
    EXPECT_THAT(recoveries, ElementsAre(std::tuple(true, thunderbolt, wifi)));

    // The check ends after the recovery. Its result changes the path by a reconfigure on the same
    // line, without a second switchover.
    busy->drain();
    queue->drain();
    EXPECT_EQ(receiver.main->count(Type::switchover), 1);
    EXPECT_EQ(receiver.main->last<StreamConfig>(Type::reconfigure).path, StreamPath::hybrid);
}

TEST_F(Recovery, IsNotTriedForTheCableWhenThatEndsTheSession) {
    options.cableEndsSession = true;
    stream(thunderbolt, {wifi});
    pullCable(thunderbolt);
    queue->advance(1s);
    EXPECT_EQ(endReason, "Thunderbolt disconnected");
}

TEST_F(Recovery, WiFiMayBeAwayForThreeHeartbeats) {
    stream(wifi);
    // An empty reading says neither that the link is up nor that it is down. Over these 7.5 s the
    // longest unbroken run of false lasts 1.5 s, which is not yet a loss; the 500 ms after the
    // loop stretch the last run to 2 s, which is.
    for (const std::optional<bool> active : {std::optional(false), {}, {false}, {true}, {false}}) {
        network.setActive("wifi", active);
        queue->advance(1500ms);
    }
    EXPECT_FALSE(session->isHandingOver());
    queue->advance(500ms);
    EXPECT_TRUE(session->isHandingOver());
}

TEST_F(Recovery, WaitsForTheOnlyLinkToComeBackAndKeepsTheReceiverAsleep) {
    stream(ethernet);
    pullCable(ethernet);
    // Comes while there is no line to send it on, so it has to be kept and told to the receiver
    // once the link is back.
    session->displaysSlept();
    // Stays below the 5 s after which a session without any active link gives up.
    queue->advance(4s);
    network.setActive("ethernet", true);
    queue->advance(2s);

    EXPECT_THAT(recoveries, ElementsAre(std::tuple(true, ethernet, ethernet)));
    EXPECT_EQ(DisplaySleepWire::decode(receiver.main->last(Type::displaySleep)), DisplaySleep::asleep);
    EXPECT_EQ(snapshot.state, "Display asleep");
}

TEST_F(Recovery, LeavesARouteThatStallsForTheNext) {
    stream(thunderbolt, {ethernet});
    receiver.ignores = {Type::handover};
    // Thunderbolt is still active after this, so it is tried first again and stalls on the
    // unanswered handover.
    dropConnection();
    queue->advance(1s);
    const auto& stalled = receiver.lines.back();
    // From here on handovers are answered, which helps only the next line; the stalled one has
    // missed its reply.
    receiver.ignores = {};
    queue->advance(3s);

    EXPECT_EQ(stalled.senderEnd->closeReason(), "thunderbolt stalled");
    EXPECT_THAT(recoveries, ElementsAre(std::tuple(true, thunderbolt, ethernet)));
}

TEST(RecoveryFailures, AreReportedAndEndTheSessionInTime) {
    const struct {
        // Counted from the drop. A refusal ends it after 500 ms, a link that stays away after 5 s,
        // an unanswered probe after 7 s and an unanswered switchover after 8.5 s.
        Duration endsAfter;
        const char* reason;
        std::function<void(MovingRig&)> spoil;
    } cases[] = {
        {500ms, noOtherLink,
         [](auto& rig) { rig.receiver.failures.emplace("ethernet", TransportError::system("connect", ECONNREFUSED)); }},
        {500ms, "Not this session", [](auto& rig) { rig.receiver.welcome.handoverToken = Bytes{4}; }},
        {5s, noOtherLink, [](auto& rig) { rig.network.setActive("ethernet", false); }},
        {7s, noOtherLink, [](auto& rig) { rig.receiver.ignores = {Type::probe}; }},
        {8500ms, noOtherLink, [](auto& rig) { rig.receiver.ignores = {Type::switchover}; }},
    };
    for (const auto& [endsAfter, reason, spoil] : cases) {
        SCOPED_TRACE(toSeconds(endsAfter));
        MovingRig rig;
        rig.stream(ethernet);
        // Spoilt only once the stream runs. The session thus still holds the first token while the
        // receiver expects another one.
        spoil(rig);
        rig.dropConnection();
        // One millisecond before the limit the session still stands and at the limit it is over;
        // for the last case that is 8499 and 8500 ms.
        rig.queue->advance(endsAfter - 1ms);
        EXPECT_FALSE(rig.endReason);
        rig.queue->advance(1ms);
        EXPECT_EQ(rig.endReason, reason);
        // The failure is reported too, with Ethernet on both sides as the only link that there was
        // to try.
        EXPECT_THAT(rig.recoveries, ElementsAre(std::tuple(false, ethernet, ethernet)));
    }
}

} // namespace
} // namespace lumivar::sender
