/*
 * Drives SessionAudio with fake outputs, taps and microphones on a ManualQueue, so that waits pass
 * when a test advances the queue rather than in real time. The tests act through the fakes or
 * SessionAudio's own calls, then drain or advance the queue before they look at the outcome of
 * queued work. Messages are read back from a memory connection, reports collect in `states`, and
 * the fakes record what happens to the devices.
 */
#include "LumivarSenderKit/media/SessionAudio.h"

#include "Base/ManualQueue.h"
#include "LumivarCore/wire/SmallPayloads.h"
#include "support/FakeSoundOutputs.h"
#include "support/FakeSoundTaps.h"
#include "support/MemoryConnection.h"

#include <gmock/gmock.h>

namespace lumivar::sender {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Optional;

/// A loopback device that counts what it plays and when the default input is lent and given back.
class FakeMicrophones final : public MicrophoneDevices {
public:
    struct Bridge final : MicrophoneBridge {
        explicit Bridge(FakeMicrophones& devices) : devices(devices) {}
        void play(const AudioWire::Packet&) override { ++devices.played; }
        bool wanted() const override { return devices.wanted; }
        // Clears the flag that bridge() sets. Destroying a bridge does not clear it, so a test
        // that expects `bridged` to be false also proves that stop() was called.
        void stop() override { devices.bridged = false; }
        FakeMicrophones& devices;
    };

    std::string driverName() const override { return "Lumivar Microphone"; }
    // Returns null before it touches `bridged` or `tellWanted` when no device is present.
    // Otherwise it keeps the callback, with which a test can play a program that begins to use the
    // microphone.
    std::unique_ptr<MicrophoneBridge> bridge(QueueRef, std::function<void(bool)> onWanted) override {
        if (!present) return nullptr;
        bridged = true;
        tellWanted = std::move(onWanted);
        return std::make_unique<Bridge>(*this);
    }
    void lend() override { loans.push_back("lend"); }
    void giveBack(Duration delay) override { loans.push_back("give back after " + std::to_string(toSeconds(delay))); }

    bool present = true;
    bool bridged = false;
    bool wanted = false;
    int played = 0;
    std::function<void(bool)> tellWanted;
    std::vector<std::string> loans;
};

struct SessionAudioTest : testing::Test {
    /// The levels of the `volume` messages sent, in order. The wire carries the volume as a float.
    std::vector<std::optional<OutputLevel>> levelsSent() const {
        std::vector<std::optional<OutputLevel>> levels;
        for (const Message& message : connection->sent())
            if (message.type == MessageType::volume) levels.push_back(OutputLevelWire::decode(message.payload));
        return levels;
    }

    std::size_t sent(MessageType type) const {
        const auto messages = connection->sent();
        return static_cast<std::size_t>(std::count_if(messages.begin(), messages.end(),
                                                      [type](const Message& message) { return message.type == type; }));
    }

    void startStreaming(bool playback = true, bool microphone = false) {
        audio->start(playback, microphone);
        queue->drain();
    }

    test::FakeSoundOutputs outputs;
    test::FakeSoundTaps taps;
    FakeMicrophones microphones;
    const std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
    const test::MemoryConnection::Ref connection = test::MemoryConnection::make();
    const std::shared_ptr<SoundRoute> route = std::make_shared<SoundRoute>(connection);
    std::vector<AudioBridging::State> states;
    // Declared last because it is built from the members above, and so released first: `states`
    // still exists if the callback runs while the fixture is torn down.
    const std::shared_ptr<SessionAudio> audio =
        SessionAudio::make({outputs, taps, &microphones, queue}, true, route, route,
                           [this](const AudioBridging::State& state) { states.push_back(state); });
};

TEST_F(SessionAudioTest, SendsTheTappedSoundAndTheLevelWhileStreaming) {
    startStreaming();
    ASSERT_TRUE(taps.running());
    EXPECT_TRUE(states.back().soundOnReceiver);
    EXPECT_THAT(levelsSent(), ElementsAre(Optional(OutputLevel{0.5, false})));

    // Half of full scale as a float is half of 32768 in the 16-bit packet: 0.5 gives 16384 and
    // -0.5 gives -16384.
    const float samples[] = {0.5F, -0.5F};
    taps.started.back()->onSound(48'000, 2, samples);
    const auto messages = connection->sent();
    ASSERT_EQ(messages.back().type, MessageType::audio);
    EXPECT_EQ(AudioWire::decode(messages.back().payload), (AudioWire::Packet{48'000, 2, {16384, -16384}}));
}

TEST_F(SessionAudioTest, TurningSoundOffStopsTheTapAndClearsTheLevelOnce) {
    startStreaming();
    // The exact list below has one nullopt between two equal levels: turning sound off must clear
    // the level a single time, and turning it on must send the level again though it has not
    // changed.
    audio->setSound(false);
    queue->drain();
    EXPECT_FALSE(taps.running());
    EXPECT_FALSE(states.back().soundOnReceiver);
    audio->setSound(true);
    queue->drain();
    EXPECT_TRUE(taps.running());
    EXPECT_THAT(levelsSent(),
                ElementsAre(Optional(OutputLevel{0.5, false}), std::nullopt, Optional(OutputLevel{0.5, false})));
}

TEST_F(SessionAudioTest, KeepsTheSoundHereOnHeadphonesUntilTheyGo) {
    // Output 9 counts as headphones and 7 does not. On headphones no tap is made, and the receiver
    // is sent an empty level rather than nothing.
    outputs.current = 9;
    startStreaming();
    EXPECT_TRUE(taps.started.empty());
    EXPECT_TRUE(states.back().soundOnHeadphones);
    EXPECT_THAT(levelsSent(), ElementsAre(std::nullopt));

    outputs.current = 7;
    outputs.notify();
    queue->drain();
    EXPECT_TRUE(taps.running());
    EXPECT_FALSE(states.back().soundOnHeadphones);
    EXPECT_THAT(levelsSent(), ElementsAre(std::nullopt, Optional(OutputLevel{0.5, false})));
}

TEST_F(SessionAudioTest, AReceiverThatCannotPlayGetsNoSoundAndOneEmptyLevel) {
    startStreaming(false);
    EXPECT_TRUE(taps.started.empty());
    EXPECT_EQ(sent(MessageType::audio), 0u);
    EXPECT_THAT(levelsSent(), ElementsAre(std::nullopt));
}

TEST_F(SessionAudioTest, AppliesTheReceiversKeysWithoutEchoingThem) {
    startStreaming();
    // The order of the writes matters: muting comes before the volume, so the jump from 0.5 to 0.8
    // is not heard.
    audio->receiverLevel({0.8, true});
    queue->drain();
    EXPECT_THAT(outputs.writes, ElementsAre("mute", "volume 80"));
    EXPECT_EQ(states.back().outputLevel, (OutputLevel{0.8, true}));
    // The server tells of the change that the keys made.
    outputs.notify();
    queue->advance(300ms);
    EXPECT_EQ(levelsSent().size(), 1u);
}

TEST_F(SessionAudioTest, TellsTheReceiverOfALocalLevelOnceItRestsAndOnlyWhenItMoved) {
    startStreaming();
    outputs.turn(0.505);
    queue->advance(100ms);
    outputs.turn(0.52);
    // The last turn is now 100 ms old and nothing has been sent; at 160 ms it has. The wait ends
    // between the two, so the 300 ms in the test above are long enough to reveal an echo.
    queue->advance(100ms);
    EXPECT_EQ(levelsSent().size(), 1u);
    queue->advance(60ms);
    // 0.52 has no exact float, so the expected value is rounded as on the wire; 0.5 is exact and
    // needs no cast.
    EXPECT_THAT(levelsSent(),
                ElementsAre(Optional(OutputLevel{0.5, false}), Optional(OutputLevel{static_cast<float>(0.52), false})));

    // 0.525 is 0.005 away from the 0.52 last sent, too little for a message, while the step of
    // 0.02 from 0.5 was enough.
    outputs.turn(0.525);
    queue->advance(200ms);
    EXPECT_EQ(levelsSent().size(), 2u);
}

TEST_F(SessionAudioTest, RemakesTheTapWhenItReportsAChange) {
    startStreaming();
    taps.started.back()->onChange();
    queue->drain();
    ASSERT_EQ(taps.started.size(), 2u);
    EXPECT_FALSE(taps.started[0]->running);
    EXPECT_TRUE(taps.running());
}

TEST_F(SessionAudioTest, TriesTheTapAgainWhileTheSoundServerIsAway) {
    taps.refuses = true;
    startStreaming();
    queue->advance(3s);
    EXPECT_THAT(taps.started, IsEmpty());

    // The receiver was offered the level once and told to let go of it; the retries do not repeat that.
    EXPECT_EQ(levelsSent().size(), 2u);
    EXPECT_EQ(levelsSent().back(), std::nullopt);

    taps.refuses = false;
    queue->advance(3s);
    EXPECT_TRUE(taps.running());
    EXPECT_EQ(levelsSent().size(), 3u);
    EXPECT_NE(levelsSent().back(), std::nullopt);
    // Retries have to end once a tap runs: 10 s more must not start a second one.
    queue->advance(10s);
    EXPECT_EQ(taps.started.size(), 1u);
}

TEST_F(SessionAudioTest, RunsTheMicrophoneWhileTheReceiverShowsThisComputer) {
    startStreaming(true, true);
    EXPECT_TRUE(microphones.bridged);
    microphones.wanted = true;
    microphones.tellWanted(true);
    queue->drain();
    EXPECT_EQ(sent(MessageType::microphoneWanted), 1u);

    // The repeated call must change nothing: acting on it again would add another give back to
    // `loans` or a third microphoneWanted message.
    audio->setInFront(false);
    audio->setInFront(false);
    queue->drain();
    EXPECT_FALSE(microphones.bridged);
    EXPECT_FALSE(taps.running());
    EXPECT_EQ(sent(MessageType::microphoneWanted), 2u);
    audio->setInFront(true);
    queue->drain();
    EXPECT_TRUE(microphones.bridged);
    EXPECT_TRUE(taps.running());
    EXPECT_THAT(microphones.loans, ElementsAre("lend", "give back after 1.000000", "lend"));

    audio->stop();
    queue->drain();
    // The end of a session asks nothing of the receiver.
    EXPECT_EQ(sent(MessageType::microphoneWanted), 2u);
    // The input goes back 5 s after the end of a session, but 1 s after the receiver merely shows
    // something else.
    EXPECT_EQ(microphones.loans.back(), "give back after 5.000000");
    EXPECT_FALSE(taps.running());
}

TEST_F(SessionAudioTest, DropsMicrophonePacketsBeyondTheBacklog) {
    startStreaming(true, true);
    // The queue is not drained between these calls, so the packets pile up and the one past the
    // limit is dropped. Draining has to free the backlog again, or the packet sent afterwards
    // would be dropped too and the count would stay at the limit.
    for (int packet = 0; packet < SessionAudio::backlogLimit + 1; ++packet)
        audio->microphoneSamples({48'000, 1, {0, 0}});
    queue->drain();
    EXPECT_EQ(microphones.played, SessionAudio::backlogLimit);
    audio->microphoneSamples({48'000, 1, {0, 0}});
    queue->drain();
    EXPECT_EQ(microphones.played, SessionAudio::backlogLimit + 1);
}

TEST_F(SessionAudioTest, LeavesTheInputAloneWithoutALoopbackDevice) {
    microphones.present = false;
    startStreaming(true, true);
    EXPECT_THAT(microphones.loans, IsEmpty());
    // Nothing was lent, so stopping must not give anything back.
    audio->stop();
    queue->drain();
    EXPECT_THAT(microphones.loans, IsEmpty());
}

} // namespace
} // namespace lumivar::sender
