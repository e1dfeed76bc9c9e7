/*
 * Runs the whole app model against fakes: a receiver that appears over a link, a screen, a power
 * service and a backlight, all on one manual queue. A test prepares settings first, then start()
 * builds the model, appear() brings the receiver into its list, and a session begins either by
 * itself or through connect(). What the model did is read from the receiver's record of dialled
 * lines and heard messages, and from the model's observable values. Nothing happens between calls
 * to advance(), so each advance decides which delays have run out.
 */
#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/Product.h"
#include "LumivarCore/wire/Bye.h"
#include "LumivarCore/wire/SmallPayloads.h"
#include "LumivarSenderKit/app/model/AppModel.h"
#include "support/FakeSoundOutputs.h"
#include "support/SenderComputer.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>

namespace lumivar::sender {
namespace {

using testing::Optional;

/// The app model on a computer of fakes, with a receiver called Studio that it can find over the cable or Ethernet.
struct Model : testing::Test, test::SenderComputer {
    test::TemporaryFolder home;
    platform::Defaults defaults{home / "defaults.json"};
    SenderSettings settings{
        defaults, {{"app.id", std::nullopt, "app.id", home / "units", home / "autostart"}, home / "App", false}};
    // Built late, so that a test can change settings and fakes before the model first reads them.
    // As the last member it is also destroyed first, while the settings it uses still exist.
    std::optional<AppModel> model;

    // Some tests compare message texts, which depend on the language.
    Model() { L10n::setLanguage(Language::english); }

    void start() {
        model.emplace(settings, AppEnvironment{.system = environment, .browser = browser});
        queue->advance(1s);
    }

    /// Plugs the link in, and has the receiver announce itself over it.
    void appear(LinkKind kind) {
        plugIn(kind);
        announce();
        queue->advance(2s);
    }

    bool streams() const { return model->isActive() && model->snapshot->isStreaming; }

    // A failed ASSERT leaves just this helper, not the test that called it. Callers therefore wrap
    // the call in ASSERT_NO_FATAL_FAILURE, or they would go on without a stream.
    void streamAsTheUserAsks() {
        start();
        appear(LinkKind::thunderbolt);
        model->connect(model->receivers->front());
        queue->advance(1s);
        ASSERT_TRUE(streams());
    }
};

TEST_F(Model, ConnectsByItselfToTheLastReceiverOnlyOverTheCable) {
    settings.setLastReceiver("Studio");
    // Lets the receiver be listed over Ethernet, so that the missing connection below is down to
    // the link's kind and not to a hidden receiver.
    settings.cableOnly.set(false);
    start();
    appear(LinkKind::ethernet);
    ASSERT_EQ(model->receivers->size(), 1u);
    EXPECT_THAT(model->linksTo("Studio"), testing::ElementsAre(LinkKind::ethernet));
    EXPECT_FALSE(model->isActive()) << "Ethernet is the user's choice";

    appear(LinkKind::thunderbolt);
    // The cable comes first although Ethernet was found first: the list is ordered by kind, not by
    // arrival.
    EXPECT_THAT(model->linksTo("Studio"), testing::ElementsAre(LinkKind::thunderbolt, LinkKind::ethernet));
    EXPECT_TRUE(streams());
    EXPECT_EQ(*model->activeReceiver, "Studio");
}

TEST_F(Model, AReceiverThatDoesNotAnswerIsTriedAgainEachTimeLater) {
    settings.setLastReceiver("Studio");
    receiver.failures.emplace("thunderbolt", TransportError::system("connect", ECONNREFUSED));
    start();
    appear(LinkKind::thunderbolt);
    ASSERT_EQ(receiver.dialled.size(), 1u);

    // From one attempt to the next, with the first measured from the discovery.
    std::vector<Duration> pauses;
    // The clock moves in the loop header, so the continue below still advances it. With n pauses
    // noted, n + 1 attempts are known, and the next pause is complete once one more shows up: the
    // first is noted when the count of dialled lines goes from 1 to 2.
    for (Instant last = queue->now(); pauses.size() < 7; queue->advance(100ms)) {
        if (receiver.dialled.size() <= pauses.size() + 1) continue;
        const Instant now = queue->now();
        // The clock is sampled every 100 ms, so a pause can come out slightly off and is rounded
        // to whole seconds.
        pauses.push_back(std::chrono::round<std::chrono::seconds>(now - std::exchange(last, now)));
    }
    // The first pause is at most 3 s because part of it may already have passed inside appear(),
    // which runs the clock for 2 s after the announcement.
    EXPECT_THAT(pauses, testing::ElementsAre(testing::Le(3s), 6s, 12s, 24s, 48s, 60s, 60s));

    receiver.failures.clear();
    // Longer than the longest pause of 60 s, so an attempt must fall within it.
    queue->advance(62s);
    ASSERT_TRUE(streams());
    receiver.failures.emplace("thunderbolt", TransportError::system("connect", ECONNREFUSED));
    receiver.main->ownEnd->close("gone");
    queue->advance(1s);
    const auto before = receiver.dialled.size();
    // The shortest pause is 3 s. Had the count of failures survived the stream, the next attempt
    // could be up to 60 s away and none would be seen here.
    queue->advance(3s);
    EXPECT_GT(receiver.dialled.size(), before) << "a stream starts the delays afresh";
}

TEST_F(Model, AfterTheUserDisconnectsItWaitsUntilTheyConnectAgain) {
    settings.setLastReceiver("Studio");
    settings.endPower.set(ReceiverPower::sleep);
    start();
    appear(LinkKind::thunderbolt);
    ASSERT_TRUE(streams());

    // Both ways must count as the user's own end: each sends the goodbye with the power setting,
    // and neither is followed by a retry.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"the app's own Disconnect", [&] { model->disconnect(/*powerReceiver=*/true); }},
        {"the desktop's own control, as GNOME's screen-sharing indicator", [&] { screen.endByUser(); }},
    };
    for (const auto& [way, disconnect] : ways) {
        SCOPED_TRACE(way);
        disconnect();
        queue->advance(1s);
        EXPECT_EQ(receiver.main->last<Bye>(MessageType::powerOff).power, ReceiverPower::sleep);
        queue->advance(5s);
        EXPECT_FALSE(model->isActive());
        EXPECT_THAT(*model->lastMessage, Optional(testing::StartsWith("Stopped on ")));
        // Five minutes is well beyond the 60 s at which the retry pauses stop growing, so a retry
        // that was still planned would show.
        queue->advance(5min);
        EXPECT_FALSE(model->isActive()) << "no retry after the user's own end";

        // A connect by the user lifts the wait, and it also gives the next round of the loop a
        // stream to end.
        model->connect(model->receivers->front());
        queue->advance(1s);
        EXPECT_TRUE(streams());
    }
}

TEST_F(Model, AFreshCodeIsOfferedOnceWhenOneWentUntypedOrOurKeyIsLost) {
    settings.cableOnly.set(false);
    start();
    appear(LinkKind::ethernet);
    // Plays the receiver giving up on the code: its goodbye sets relink, and the 10 s leave the
    // model time to dial again.
    const auto timeOut = [this] {
        receiver.main->say(MessageType::bye, Bye{.reason = "Pairing timed out", .relink = true});
        queue->advance(10s);
    };

    receiver.demandCode();
    model->connect(model->receivers->front());
    queue->advance(1s);
    timeOut();
    ASSERT_EQ(receiver.lines.size(), 2u);
    EXPECT_EQ(receiver.main->count(MessageType::hello), 1) << "asked again at once";
    timeOut();
    queue->advance(5min);
    EXPECT_EQ(receiver.lines.size(), 2u) << "and only once";
    EXPECT_FALSE(model->isActive());

    receiver.demandKey();
    model->connect(model->receivers->front());
    queue->advance(10s);
    // The user's own connect allows one more automatic attempt: the third line is that connect and
    // the fourth is the follow-up after the lost key. The follow-up's hello has repair set.
    ASSERT_EQ(receiver.lines.size(), 4u);
    EXPECT_EQ(receiver.main->last<Hello>(MessageType::hello).repair, true) << "the lost key is not asked for again";
}

TEST_F(Model, QuittingEndsTheSessionFirstAndAsksTheReceiverToSleepOnlyWhenTheSettingsSay) {
    settings.endPower.set(ReceiverPower::sleep);
    ASSERT_NO_FATAL_FAILURE(streamAsTheUserAsks());

    bool quit = false;
    // The callback marks the moment when the app may quit. It must wait for the goodbye to be sent
    // and the session to end, or the receiver would not hear that it should sleep.
    model->closeForQuit(/*powerReceiver=*/true, [&] { quit = true; });
    queue->advance(1s);
    EXPECT_FALSE(quit) << "the session says goodbye first";
    EXPECT_EQ(receiver.main->last<Bye>(MessageType::powerOff).power, ReceiverPower::sleep);
    queue->advance(5s);
    EXPECT_TRUE(quit);
    EXPECT_FALSE(model->isActive());

    bool again = false;
    model->closeForQuit(true, [&] { again = true; });
    // No advance comes before this check, so the callback has to run inside closeForQuit() itself.
    EXPECT_TRUE(again) << "without a session the app quits at once";
}

TEST_F(Model, ASleepWaitsAtMostTwoSecondsForTheGoodbyeAndTheWakeConnectsAgain) {
    ASSERT_NO_FATAL_FAILURE(streamAsTheUserAsks());
    constexpr auto delay = test::FakePower::Hold::sleepDelay;
    // While the hold is kept, the computer's sleep is delayed. The model takes it in advance,
    // since a hold asked for after the announcement could come too late for the goodbye.
    ASSERT_EQ(power.held(delay), 1);

    power.announceSleep();
    EXPECT_EQ(power.held(delay), 1) << "the session is told first";
    queue->advance(2s);
    EXPECT_EQ(power.held(delay), 0) << "the session may take longer to go";
    const Bye bye = receiver.main->last<Bye>(MessageType::powerOff);
    EXPECT_THAT(bye.reason, testing::EndsWith(" went to sleep"));
    // A sleep of this computer sends the goodbye without any wish for the receiver's power.
    EXPECT_EQ(bye.power, std::nullopt);
    queue->advance(5min);
    EXPECT_FALSE(model->isActive()) << "no connecting while asleep";

    power.announceWake();
    EXPECT_EQ(power.held(delay), 1) << "ready for the next sleep";
    // At 1.9 s after the wake nothing is connected yet; by 2.9 s the stream is back. The
    // connection needs no click, although no last receiver was set by hand in this test.
    queue->advance(1900ms);
    EXPECT_FALSE(model->isActive()) << "the links need a moment";
    queue->advance(1s);
    EXPECT_TRUE(streams());
}

TEST_F(Model, ABrightnessChoiceGoesToTheReceiverAtOnceAlsoWhenItIsTheSame) {
    ASSERT_NO_FATAL_FAILURE(streamAsTheUserAsks());
    const auto levels = [&] {
        std::vector<double> sent;
        for (const Message& message : receiver.main->heard)
            if (message.type == MessageType::brightness) sent.push_back(BrightnessWire::decode(message.payload).level);
        return sent;
    };
    // Levels sent while the session started are left out, so that just the answers to the four
    // assignments are compared.
    const auto before = levels().size();

    // The session sends it at once; the connection delivers it on a later turn.
    const auto assign = [&](auto& setting, auto value) {
        setting.set(value);
        queue->advance(10ms);
    };
    // While it follows, this computer's own level goes again.
    assign(settings.receiverBrightness, 0.3);
    assign(settings.brightnessFollows, false);
    assign(settings.receiverBrightness, 0.3);
    assign(settings.receiverBrightness, 0.7);
    const auto sent = levels();
    // Four assignments must give four messages, as Pointwise also compares the lengths. The first
    // carries the backlight's level in place of 0.3, turning following off sends the stored 0.3,
    // and choosing 0.3 once more sends it again. The tolerance allows for rounding on the wire.
    EXPECT_THAT(std::vector(sent.begin() + static_cast<long>(before), sent.end()),
                testing::Pointwise(testing::DoubleNear(1e-3), {*backlight.level(), 0.3, 0.3, 0.7}));
}

TEST_F(Model, ASettingThatTheStreamDependsOnConnectsAgainAtOnce) {
    ASSERT_NO_FATAL_FAILURE(streamAsTheUserAsks());
    std::vector<std::optional<std::string>> notices;
    // Notices are collected as they come, because a later one may replace the reason for the
    // reconnect before the test looks. The subscription has to be held for as long as it should
    // listen.
    const auto listening = model->lastMessage.onDidSet([&](const auto& notice) { notices.push_back(notice); });
    // Each session dials its main connection and its pointer channel.
    const auto sessions = [&] { return receiver.dialled.size() / 2; };

    settings.mirrorFit.set(MirrorFit::iMac);
    queue->advance(5s);
    EXPECT_EQ(sessions(), 1u) << "the fit counts only while mirroring";

    settings.streamResolution.set(StreamResolution::panel);
    // Checked without advancing the queue: set() must return before the old session is replaced,
    // so the caller never finds the session changed in the middle of its assignment.
    EXPECT_EQ(sessions(), 1u) << "not under the hand of whoever assigns";
    queue->advance(5s);
    EXPECT_EQ(sessions(), 2u);
    EXPECT_TRUE(streams());
    EXPECT_THAT(notices, testing::Contains(Optional(std::string("Changing the resolution"))));

    settings.streamResolution.set(StreamResolution::panel);
    queue->advance(5s);
    EXPECT_EQ(sessions(), 3u) << "the same value again";
}

TEST_F(Model, OnlyTheUsersOwnConnectAsksForScreenRecording) {
    screen.available = false;
    settings.setLastReceiver("Studio");
    start();
    appear(LinkKind::thunderbolt);
    EXPECT_FALSE(model->isActive());
    // An automatic attempt that cannot capture stays silent, as nobody asked for it. The user's
    // connect below gives the reason at once, without a turn of the queue.
    EXPECT_EQ(*model->lastMessage, std::nullopt);

    model->connect(model->receivers->front());
    EXPECT_FALSE(model->isActive());
    EXPECT_THAT(*model->lastMessage, Optional(testing::HasSubstr("cannot capture this desktop")));
}

TEST_F(Model, FollowsThisComputersOutputLevelAndSetsItUnmuted) {
    test::FakeSoundOutputs outputs;
    // Built here and not by start(), since this test adds the sound outputs and the queue for
    // audio.
    model.emplace(settings,
                  AppEnvironment{.system = environment, .browser = browser, .soundOutputs = &outputs, .audio = queue});
    queue->advance(1s);
    EXPECT_THAT(*model->macVolume, Optional(OutputLevel{0.5, false}));

    outputs.turn(0.8);
    queue->advance(1s);
    EXPECT_THAT(*model->macVolume, Optional(OutputLevel{0.8, false}));

    // Written straight into the fake, without a notice, so the model still believes the output is
    // unmuted. setMacVolume() must unmute all the same and not rely on its last known state.
    outputs.outputs.at(7).muted = true;
    model->setMacVolume(0.25);
    queue->advance(1s);
    EXPECT_THAT(outputs.writes, testing::ElementsAre("volume 25", "unmute"));
    EXPECT_THAT(*model->macVolume, Optional(OutputLevel{0.8, false})) << "the level follows the server's notice";
    outputs.notify();
    queue->advance(1s);
    EXPECT_THAT(*model->macVolume, Optional(OutputLevel{0.25, false}));

    outputs.current.reset();
    outputs.notify();
    queue->advance(1s);
    EXPECT_EQ(*model->macVolume, std::nullopt);
    // The outputs are local to this test while the model belongs to the fixture and would outlive
    // them. It is therefore ended here, and the advance runs whatever it left on the queue while
    // the outputs still exist.
    model.reset();
    queue->advance(1s);
}

} // namespace
} // namespace lumivar::sender
