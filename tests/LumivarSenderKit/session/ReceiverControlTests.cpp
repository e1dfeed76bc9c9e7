/*
 * Checks what a receiver may do to this computer: move the pointer, change the volume, lend its
 * microphone and camera, and wake the displays. Each test sets up trust, by an earlier pairing or
 * by the Thunderbolt cable, and the switches, then lets the receiver speak. The fakes for input,
 * power and media write down what got through. Because the lists are compared in order, the calls
 * made when the stream starts come before those from tryEverything().
 */
#include "LumivarCore/wire/InputEvent.h"
#include "LumivarSenderKit/session/MediaBridges.h"
#include "SessionFixture.h"

namespace lumivar::sender {
namespace {

/// Writes down what the session asks of sound, microphone and camera.
struct RecordingMedia final : MediaBridges, AudioBridging, CameraBridging {
    // Calls in the order they came, shared by all three roles. setSound, setInFront and stop leave
    // no entry.
    std::vector<std::string> calls;
    std::shared_ptr<const SoundRoute> soundRoute;

    bool hasVirtualMicrophone() override { return true; }
    bool hasVirtualCamera() override { return true; }

    std::shared_ptr<AudioBridging> makeAudio(bool, std::shared_ptr<const SoundRoute> route,
                                             std::shared_ptr<const SoundRoute>, std::function<void(State)>) override {
        soundRoute = std::move(route);
        // Points at this object without owning it: the empty owner means that letting go of the
        // pointer deletes nothing. The object must therefore outlive the session.
        return {std::shared_ptr<void>(), this};
    }

    std::shared_ptr<CameraBridging> makeCamera(std::function<void(CameraWanted)>) override {
        calls.emplace_back("camera");
        return {std::shared_ptr<void>(), this};
    }

    void start(bool, bool microphone) override { calls.emplace_back(microphone ? "sound and microphone" : "sound"); }
    void setSound(bool) override {}
    void setInFront(bool) override {}
    void receiverLevel(OutputLevel) override { calls.emplace_back("level"); }
    void microphoneSamples(AudioWire::Packet) override { calls.emplace_back("samples"); }
    void deliver(CameraFrame) override { calls.emplace_back("picture"); }
    void stop() override {}
};

// A base class rather than a member, so that it is built before SessionFixture and destroyed after
// it. The session there may use the media until its own end.
struct Media {
    RecordingMedia media;
};

struct ReceiverControl : Media, SessionFixture {
    ReceiverControl() {
        environment.media = &media;
        environment.switches = {.forwardsInput = true, .forwardsMicrophone = true, .forwardsCamera = true};
        receiver.welcome.lendsMicrophone = receiver.welcome.lendsCamera = true;
    }

    // Sends one message for each thing a receiver can ask for. Volume, microphone and camera come
    // in this order, and the expected lists rely on it.
    void tryEverything() {
        const std::int16_t samples[] = {1, 2};
        hear(Type::input, InputEvent{.kind = InputEvent::Kind::move, .x = 0.5, .y = 0.5});
        hear(Type::volume, OutputLevelWire::encode(OutputLevel{0.5}));
        hear(Type::microphone, AudioWire::encode(48000, 1, samples));
        hear(Type::camera, CameraFrame{.width = 1280, .height = 720, .nalUnits = {0, 0, 0, 1, 1}}.encoded());
        hear(Type::displaySleep, DisplaySleepWire::encode(DisplaySleep::wakeRequest));
    }
};

TEST_F(ReceiverControl, AProvenReceiverActsOnThisComputer) {
    // Must come before the stream starts, since over Ethernet the stored key is what proves the
    // receiver.
    pairBeforehand();
    streamOver({LinkKind::ethernet});
    const auto hello = receiver.main->last<Hello>(Type::hello);
    EXPECT_TRUE(hello.takesInput && hello.takesVolume && hello.takesMicrophone && hello.takesCamera);
    tryEverything();

    // The point 0.5, 0.5 is the middle of the 640×480 display, which begins at x = 1920: 1920 +
    // 320 = 2240, and 480 / 2 = 240.
    EXPECT_THAT(input.posted, ElementsAre("move 2240,240"));
    EXPECT_THAT(media.calls, ElementsAre("sound and microphone", "camera", "level", "samples", "picture"));
    EXPECT_THAT(power.activities, ElementsAre(HasSubstr("the iMac woke")));
}

TEST_F(ReceiverControl, AnUnprovenOneOffTheCableOnlyWatchesEvenIfItsLinkLookedLikeTheCable) {
    // Runs 100 ms into connect(), when the link is already plugged in, and looks the link up only
    // then. The stream still starts, but with sound alone.
    queue->postAfter(100ms, [this] { network["thunderbolt"].hardware.isThunderbolt = false; });
    streamOver({LinkKind::thunderbolt});
    tryEverything();

    EXPECT_THAT(input.posted, IsEmpty());
    EXPECT_THAT(media.calls, ElementsAre("sound"));
    EXPECT_THAT(power.activities, IsEmpty());
}

TEST_F(ReceiverControl, TrustThatCameFromTheCableGoesWithTheCable) {
    streamOver({LinkKind::thunderbolt, LinkKind::ethernet});
    session->handover(LinkKind::ethernet, [](HandoverOutcome) {});
    queue->advance(1s);
    // Drops what was started while the cable was still in use, so that anything in the list
    // afterwards came over Ethernet.
    media.calls.clear();
    tryEverything();

    EXPECT_EQ(snapshot.link, LinkKind::ethernet);
    EXPECT_THAT(input.posted, IsEmpty());
    EXPECT_THAT(media.calls, IsEmpty());
}

TEST_F(ReceiverControl, InputAndVolumeNeedTheSwitch) {
    environment.switches = {};
    streamOver({LinkKind::thunderbolt});
    tryEverything();

    EXPECT_THAT(input.posted, IsEmpty());
    EXPECT_THAT(media.calls, testing::Not(testing::Contains("level")));
}

TEST_F(ReceiverControl, InputWakesSleepingDisplaysAtMostOnceASecond) {
    streamOver({LinkKind::thunderbolt});
    hear(Type::input, InputEvent{});
    EXPECT_THAT(power.activities, IsEmpty());

    session->displaysSlept();
    // The inputs arrive at 0, 0.5 and 1 s. The first and the last wake the displays; the middle
    // one falls within the same second.
    for (int i = 0; i < 3; ++i) {
        hear(Type::input, InputEvent{});
        queue->advance(500ms);
    }
    EXPECT_EQ(power.activities.size(), 2u);
}

TEST_F(ReceiverControl, MediaWaitInADarkWakeForTheFullOneOrTenSeconds) {
    power.capabilities = 0x1;
    streamOver({LinkKind::thunderbolt});
    EXPECT_THAT(media.calls, IsEmpty());
    power.capabilities = 0x7;
    queue->advance(2s);
    // Emptying the list here lets the second half start from nothing.
    EXPECT_THAT(std::exchange(media.calls, {}), ElementsAre("sound and microphone", "camera"));

    session->stop("Done");
    queue->drain();
    // The capabilities don't reach 0x7 this time, so only the time limit can start the media, and
    // it does so in the tenth second after systemWoke().
    power.capabilities = 0x3;
    connect();
    session->systemWoke();
    queue->advance(9s);
    EXPECT_THAT(media.calls, IsEmpty());
    queue->advance(1s);
    EXPECT_THAT(media.calls, ElementsAre("sound and microphone", "camera"));
}

TEST_F(ReceiverControl, SoundTakesTheCursorChannelWhileThereIsOne) {
    streamOver({LinkKind::thunderbolt});
    // The route is asked anew each time, so the same object leads to the cursor channel, then to
    // the main one, and to nothing once the session is over. Holding it here keeps it valid beyond
    // the session.
    EXPECT_EQ(media.soundRoute->get(), receiver.cursor->senderEnd);
    receiver.cursor->ownEnd->close("gone");
    queue->drain();
    EXPECT_EQ(media.soundRoute->get(), receiver.main->senderEnd);
    hear(Type::bye, Bye{});
    EXPECT_EQ(media.soundRoute->get(), nullptr);
}

} // namespace
} // namespace lumivar::sender
