/*
 * Plays a sender's messages into a receiver session and checks what reaches the fake display, the
 * lent devices, the telemetry and the connection. A stream goes from hello to config to frames,
 * and messages out of that order or with bad contents end the session with one bye. Small frames
 * may be decoded on the session's own queue, others on the display's decoder, so some tests run
 * the two queues separately to see which did the work. Other tests vary the sender's flags or its
 * link to show which requests are honoured.
 */
#include "LumivarCore/wire/VideoWire.h"
#include "SessionRig.h"
#include "support/TileFrames.h"

#include <future>

namespace lumivar::receiver {
namespace {

using Type = MessageType;

struct ReceiverSessionTest : testing::Test, SessionRig {};

const StreamConfig hybridStream{.path = StreamPath::hybrid,
                                .streamPixels = {640, 480},
                                .video = VideoLayer{.tenBit = true},
                                .linkKind = LinkKind::wifi,
                                .frameRate = 60};
const Message videoParams{Type::videoParams, 0, VideoWire::params(VideoCodec::hevc, {{1, 2}})};
const Message videoFrame{Type::videoFrame, 0, {1, 0, 0, 0, 1, 9}};
// The type is left at its default; `retyped` gives it the one under test.
const Message garbage{.payload = {9, 9, 9}};

// Takes the message by value, so shared constants such as `garbage` stay as they are.
Message retyped(Type type, Message message) {
    message.type = type;
    return message;
}

TEST_F(ReceiverSessionTest, AStreamRunsFromHelloToBye) {
    connect();
    say({hello({.takesCamera = true, .sleepsTogether = true}), config(), tiles(7, TileFlags::refinement)});
    EXPECT_NE(welcome().channelToken, 0);
    EXPECT_EQ(welcome().receiverID, "receiver-1");
    EXPECT_EQ(welcome().sleepsTogether, true);
    EXPECT_EQ(welcome().lendsCamera, true);
    // The hello asked for the camera but not for the microphone, and the welcome offers just what
    // was asked for.
    EXPECT_EQ(welcome().lendsMicrophone, std::nullopt);
    display.onRedrawNeeded();
    settle();
    // `takeCalls` also empties the list, so the check at the end of the test sees only what the
    // bye brought about.
    EXPECT_THAT(display.takeCalls(),
                ElementsAre("begin 640x480", "color srgb", "prepare", "tiles 7 presented refined", "redraw"));

    idle(1s);
    EXPECT_EQ(last<ReceiverStats>(control, Type::stats).audioBufferMs, 40);
    EXPECT_THAT(session->telemetry().shownFPS.values(), ElementsAre(60));

    control->receive(JSONWire::message(Type::bye, Bye{.reason = "new size", .relink = true}));
    // Already queued behind the bye. It must not begin the stream again, so no second "begin" may
    // show up below.
    control->receive(config());
    // Only the session's queue runs before the test lets go of the session; `settle()` then runs
    // the decoder's. The display must still hear of the end and be released.
    queue->drain();
    session.reset();
    settle();
    EXPECT_THAT(events, ElementsAre("peer Laptop", "end new size"));
    EXPECT_THAT(display.calls, ElementsAre("end new size, relink", "release"));
}

TEST(ReceiverSession, ProtocolErrorsEndItWithOneByeThatSaysWhy) {
    // Starts from a valid stream and changes one field, so a refusal can be traced to that field.
    const auto changed = [](Type type, auto change) {
        StreamConfig stream = tileStream;
        change(stream);
        return JSONWire::message(type, stream);
    };
    // Several cases carry messages beyond the one that fails, such as the third hello or the
    // second tile frame. They are queued before the session runs and check that it does not answer
    // again once it has said bye.
    const struct {
        std::vector<Message> messages;
        std::string reason;
    } cases[] = {
        {{retyped(Type::hello, garbage)}, "bad hello"},
        {{hello(), hello(), hello()}, "bad hello"},
        {{hello({.protocolVersion = 10}), hello()}, "Protocol mismatch (sender 10, receiver 11): update both apps"},
        {{{Type::handover}}, "No session to resume"},
        {{hello(), retyped(Type::config, garbage)}, "bad config"},
        {{hello(), changed(Type::config, [](auto& it) { it.streamPixels.width = 7684; })}, "bad config"},
        {{hello(), retyped(Type::reconfigure, config())}, "bad reconfigure"},
        {{hello(), config(), changed(Type::reconfigure, [](auto& it) { it.frameRate = 0.5; })}, "bad reconfigure"},
        {{hello(), config(), changed(Type::reconfigure, [](auto& it) { it.color = StreamColor::displayP3; })},
         "bad reconfigure"},
        {{hello(), tiles(1)}, "tile frame before the stream config"},
        {{hello(), config(), tiles(1, 0, {640, 484})}, R"(bad tile frame: invalid("tile frame geometry"))"},
        {{hello(), config(), tiles(1), tiles(2)}, "tile data failed to decode"},
        {{hello(), config(), videoParams}, "video without a hybrid stream"},
        {{hello(), config(), videoFrame}, "video frame without a hybrid stream"},
        {{hello(), config(hybridStream), {Type::videoFrame}}, "video frame without a hybrid stream"},
        {{hello(), config(hybridStream), retyped(Type::videoParams, garbage)}, "bad video parameters"},
        {{hello(), config(), retyped(Type::reconfigure, config(hybridStream)), videoParams},
         "video decoder unavailable for hevc"},
    };
    for (const auto& [messages, reason] : cases) {
        SessionRig rig;
        // With both switched off, a well-formed tile frame fails in the decoder and the hevc
        // parameters find no decoder, which gives those two cases their reasons. The other cases
        // fail before the display matters.
        rig.display.takesTiles = rig.display.hasVideoDecoder = false;
        rig.connect();
        rig.say(messages);
        // `byeTo` gives an empty string unless there was exactly one bye and the connection has
        // closed, so this line checks all three things.
        EXPECT_EQ(byeTo(rig.control), reason);
        EXPECT_THAT(rig.events, testing::Contains(testing::StartsWith("end ")).Times(1)) << reason;
    }
}

TEST_F(ReceiverSessionTest, TheFourthFrameWaitsForABusyDecoderAndOnlyTheNewestIsPresented) {
    stream();
    // A stranger's frames are dropped, and must leave the slots as they found them.
    offer({tiles(90), tiles(91), tiles(92)});

    // Keeps the decoder's lane occupied. With an idle decoder these small frames would be decoded
    // in the session's turn and would never fill the slots.
    display.lane.post([this] { display.calls.emplace_back("earlier work"); });
    for (const std::uint32_t index : {1, 2, 3})
        control->receive(tiles(index));
    queue->drain();
    EXPECT_THAT(display.calls, IsEmpty());
    // Receiving a fourth frame blocks the calling thread until a slot is free, so it needs a
    // thread of its own. The timeout shows that it is indeed waiting.
    auto reader = std::async(std::launch::async, [this] { control->receive(tiles(4)); });
    EXPECT_EQ(reader.wait_for(100ms), std::future_status::timeout);
    // Has to come before `reader.get()`: the reader waits for a slot, and only this thread runs
    // the decoder that frees one.
    display.decoder->drain();
    reader.get();
    settle();
    // Frames 1 and 2 are decoded, since later tiles build on them, but not shown because newer
    // ones are waiting. Frame 3 was the newest when its turn came, and frame 4 got its slot after
    // that.
    EXPECT_THAT(display.calls,
                ElementsAre("earlier work", "tiles 1", "tiles 2", "tiles 3 presented", "tiles 4 presented"));
}

TEST_F(ReceiverSessionTest, ASmallWholeFrameIsDecodedInTheSessionsTurnWhileTheDecoderIsIdle) {
    stream();
    control->receive(tiles(1));
    // Drains the session's queue and leaves the decoder's alone, so a frame that shows up now was
    // decoded in the session's turn.
    queue->drain();
    EXPECT_THAT(display.takeCalls(), ElementsAre("tiles 1 presented"));

    // A large one would hold up the session's other messages; the small one after it keeps its place.
    const TileGeometry geometry{640, 480};
    control->receive({Type::tileFrame, 0, test::flatFrame(geometry, test::allTiles(geometry), 0x204060).payload()});
    control->receive(tiles(2));
    queue->drain();
    EXPECT_THAT(display.takeCalls(), IsEmpty());
    display.decoder->drain();
    // Frame 2 is small, but decoding it at once would put it ahead of the large frame, so it
    // queues behind. By then frame 0 is no longer the newest and is not presented.
    EXPECT_THAT(display.takeCalls(), ElementsAre("tiles 0", "tiles 2 presented"));
}

TEST_F(ReceiverSessionTest, VideoFailuresAskForKeyFramesUntilThreeComeWithinTenSeconds) {
    stream({}, hybridStream);
    say({videoParams, videoFrame});
    EXPECT_THAT(display.calls, ElementsAre("params hevc 10"));

    display.decodesVideo = false;
    // The failures fall at 0, 0.3, 10.1 and 10.7 s. The second comes too soon after a request to
    // send another, while 0.6 s is long enough. By 10.1 s the first has aged out, and by 10.7 s
    // the second, so just two failures count.
    const std::pair<Duration, std::size_t> requestsAfterFailure[] = {{0s, 1}, {300ms, 1}, {9800ms, 2}, {600ms, 3}};
    for (const auto& [pause, requests] : requestsAfterFailure) {
        idle(pause);
        say({videoFrame});
        EXPECT_EQ(sent(control, Type::keyRequest).size(), requests);
    }
    EXPECT_FALSE(control->isClosed());
    // A further failure at 10.7 s is the third within ten seconds, after those at 10.1 and 10.7 s,
    // and ends the session.
    say({videoFrame});
    EXPECT_EQ(byeTo(control), "video decoding keeps failing");
}

TEST_F(ReceiverSessionTest, MediaNeedsAnAdmittedSenderAndDamagedMediaIsSkipped) {
    const std::int16_t samples[] = {1, 2};
    const std::vector<Message> media{
        {Type::audio, 0, AudioWire::encode(48000, 2, samples)},
        {Type::deband, 0, DebandWire::encode(Deband::strong)},
        {Type::volume, 0, OutputLevelWire::encode(OutputLevel{0.5})},
        {Type::brightness, 0, BrightnessWire::encode({.level = 0.25})},
    };
    connect();
    // Sent before the hello, these must be dropped without ending the session. The check further
    // down that the display was not called covers them as well as the damaged ones.
    say(media);
    say({hello()});
    // These types carry side information, so a payload that cannot be read costs that message
    // alone. The stream would end over a damaged config or hello.
    for (const Type type : {Type::audio, Type::deband, Type::volume, Type::brightness, Type::cursorPos,
                            Type::cursorImage, Type::senderStats, Type::cameraWanted, Type::setReceiverOptions})
        say({retyped(type, garbage)});
    EXPECT_THAT(display.calls, IsEmpty());
    say(media);
    EXPECT_THAT(display.calls, ElementsAre("audio 2", "deband 3", "output 0.5", "brightness 0.25"));
}

TEST_F(ReceiverSessionTest, TheSendersStatisticsFeedTheTelemetryAndCarryItsRequests) {
    stream({}, hybridStream);
    // Of the five reports two lead to an event: "system" and "klingon" name no language to switch
    // to, and the second "korean" changes nothing.
    for (const char* language : {"system", "korean", "korean", "klingon", "english"})
        say({JSONWire::message(Type::senderStats, SenderStats{.language = language})});
    say({JSONWire::message(Type::senderStats,
                           SenderStats{.latencyMs = 3, .congestionNotice = true, .flashBlocks = true})});
    EXPECT_THAT(events, ElementsAre("korean", "english"));
    EXPECT_THAT(display.calls, ElementsAre("flash", "congestion on Wi-Fi"));
    // Each of the six reports adds to the throughput, whereas the latency grows only with the one
    // that carries a value.
    EXPECT_EQ(session->telemetry().throughput.values().size(), 6);
    EXPECT_THAT(session->telemetry().latency.values(), ElementsAre(3));
}

TEST_F(ReceiverSessionTest, AProbeReportsItsBytesAndNeverATimeOfZero) {
    stream();
    // Three payloads of 1000 bytes give 3000. The single byte in the closing message is not
    // counted.
    say(std::vector(3, Message{Type::probe, 0, std::vector<std::uint8_t>(1000)}));
    idle(500ms);
    say({{Type::probe, ProbeFlags::end, {1}}});
    EXPECT_EQ(last<ProbeResult>(control, Type::probeResult), (ProbeResult{3000, 0.5}));
    // No time has passed since the last probe, so the result carries a microsecond instead of
    // zero, and a rate worked out from it stays finite.
    say({{Type::probe, ProbeFlags::end}});
    EXPECT_EQ(last<ProbeResult>(control, Type::probeResult), (ProbeResult{0, 1e-6}));
}

TEST(ReceiverSession, OnlyATrustedSenderEditsSettingsBorrowsDevicesAndAsksForSleep) {
    for (const LinkKind link : {LinkKind::thunderbolt, LinkKind::loopback, LinkKind::ethernet}) {
        SCOPED_TRACE(rawValue(link));
        const bool trusted = link == LinkKind::thunderbolt;
        SessionRig rig;
        // Lets the Ethernet sender in without a key. All three links are then admitted, and what
        // differs between them is trust.
        rig.policy.pairedOnly = false;
        rig.stream({.takesMicrophone = true}, tileStream, link);
        rig.say({JSONWire::message(Type::setReceiverOptions, ReceiverOptionsChange{.hud = true}),
                 {Type::microphoneWanted, 0, MicrophoneWantedWire::encode(true)},
                 JSONWire::message(Type::powerOff, Bye{.reason = "off", .power = ReceiverPower::sleep})});
        // The size is compared with a bool: one event, the options change, for the trusted sender
        // and none for the others. Loopback is admitted but not trusted.
        EXPECT_EQ(rig.events.size(), trusted);
        EXPECT_EQ(rig.microphone->sink != nullptr, trusted);

        // A bye that cannot be read still ends the session, with a stock reason in place of the
        // sender's.
        rig.say({retyped(Type::bye, garbage)});
        EXPECT_EQ(rig.events.back(), "end sender stopped");
        // What the sender asked for is recorded whoever it is, but it becomes a request to act on
        // only when the sender is trusted.
        EXPECT_EQ(rig.session->facts().askedPower(), ReceiverPower::sleep);
        EXPECT_EQ(rig.session->facts().powerRequest().has_value(), trusted);
        EXPECT_FALSE(rig.microphone->sink);
    }
}

TEST_F(ReceiverSessionTest, TheCameraRecordsWhileItIsWantedAndAllowed) {
    const auto want = [this](CameraWanted wanted) { say({{Type::cameraWanted, 0, CameraWantedWire::encode(wanted)}}); };
    // Set before the stream starts, because the welcome that says what can be borrowed goes out
    // during `stream()`.
    microphone->present = false;
    stream({.takesMicrophone = true, .takesCamera = true});
    EXPECT_EQ(welcome().lendsMicrophone, std::nullopt);

    // The first of these starts the camera; the second finds it running and asks for a key frame,
    // hence a count of one.
    want(CameraWanted::keyFrame);
    want(CameraWanted::keyFrame);
    EXPECT_EQ(camera->keyFrames, 1);
    // Keeps a copy, since stopping clears `camera->sink`. It stands for a device that delivers one
    // more frame after it was told to stop, and that frame must not reach the sender.
    const auto record = camera->sink;
    record({1});
    want(CameraWanted::off);
    record({2});
    settle();
    EXPECT_THAT(sent(control, Type::camera), ElementsAre(Bytes{1}));

    camera->enabled = false;
    want(CameraWanted::on);
    EXPECT_FALSE(camera->sink);
}

TEST_F(ReceiverSessionTest, TheMicrophoneIsLentOnlyOverTheCableOrAProvenKey) {
    policy.pairedOnly = false;
    for (const auto& [kind, lent] : {std::pair{LinkKind::ethernet, false}, std::pair{LinkKind::thunderbolt, true}}) {
        stream({.takesMicrophone = true}, tileStream, kind);
        // Only a trusted sender may borrow it, so only one on the cable is told that it can.
        EXPECT_EQ(welcome().lendsMicrophone == true, lent) << rawValue(kind);
        say({{Type::microphoneWanted, 0, MicrophoneWantedWire::encode(true)}});
        EXPECT_EQ(microphone->sink != nullptr, lent) << rawValue(kind);
        if (microphone->sink) microphone->sink({7});
        settle();
        EXPECT_EQ(sent(control, Type::microphone).size(), lent ? 1u : 0u) << rawValue(kind);
        session->stop("done", false);
        settle();
        // The devices belong to the rig and outlast the session, so a sink left from this link
        // would spoil the check for the next one.
        microphone->stop();
    }
}

TEST_F(ReceiverSessionTest, EachWayOfLeavingSendsItsOwnBye) {
    stream();
    session->stop("Stopped", true);
    // The first stop wins: a second one may change neither the reason nor the pause flag, and no
    // second bye goes out.
    session->stop("Again", false);
    settle();
    EXPECT_THAT(sent(control, Type::bye), ElementsAre(JSONWire::encode(Bye{.reason = "Stopped", .pause = true})));
    EXPECT_THAT(events, ElementsAre("end Stopped"));

    stream();
    session->reopen("Settings");
    settle();
    EXPECT_EQ(last<Bye>(control, Type::bye), (Bye{.reason = "Settings", .relink = true, .reopen = true}));

    stream();
    // The bye is held back until the display reports that powering off has finished, so the
    // connection must stay open in between.
    say({JSONWire::message(Type::powerOff, Bye{.reason = "Good night"})});
    EXPECT_FALSE(control->isClosed()) << "the picture has yet to fade";
    display.finishPowerOff();
    settle();
    EXPECT_EQ(byeTo(control), "Good night");
}

TEST_F(ReceiverSessionTest, ASenderIsSentOnlyWhatItTakes) {
    for (const bool takes : {true, false}) {
        stream({.readsOptions = takes, .takesInput = takes, .takesVolume = takes});
        // Forgets the welcome. `settle()` moves no time, so no statistics come in either, and what
        // is counted are the answers to the three sends below.
        control->takeSent();
        session->send(InputEvent{});
        session->sendVolume({0.5, true});
        session->send(ReceiverOptions{});
        settle();
        EXPECT_EQ(control->sent().size(), takes ? 3 : 0);
    }
}

TEST_F(ReceiverSessionTest, ThePanelsSleepAndWakeTogether) {
    const auto report = [](DisplaySleep state) {
        return Message{Type::displaySleep, 0, DisplaySleepWire::encode(state)};
    };
    // This sender did not say that it sleeps together with the panel, so its report is ignored.
    stream();
    say({report(DisplaySleep::asleep)});
    EXPECT_THAT(display.calls, IsEmpty());

    stream({.sleepsTogether = true});
    // The sender is not asleep yet, so there is nobody to wake and nothing is sent. The call
    // further down, after it has fallen asleep, accounts for the one message expected at the end.
    session->panelWoke();
    say({report(DisplaySleep::asleep), report(DisplaySleep::asleep), report(DisplaySleep::wakeRequest)});
    session->panelWoke();
    say({report(DisplaySleep::awake)});
    EXPECT_THAT(display.calls, ElementsAre("sender asleep", "sender awake"));
    EXPECT_THAT(sent(control, Type::displaySleep), ElementsAre(Bytes{2}));
}

TEST_F(ReceiverSessionTest, ASenderThatFollowsTheStreamHearsOfEachChangeOfFrontOnce) {
    stream({.followsStream = true});
    for (const bool inFront : {true, false, false, true}) {
        session->activeDesktopChanged();
        // The front changes 700 ms after the notice and must still be seen, so the session has to
        // look later than that, but within the 1200 ms of a round.
        idle(700ms);
        display.inFront = inFront;
        idle(500ms);
    }
    // Rounds one and three repeat the state already known and send nothing. The second reports
    // false and the fourth true.
    EXPECT_THAT(sent(control, Type::streamInFront), ElementsAre(Bytes{0}, Bytes{1}));
}

} // namespace
} // namespace lumivar::receiver
