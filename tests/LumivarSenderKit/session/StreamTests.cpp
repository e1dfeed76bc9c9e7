/*
 * Follows a stream from the choice of display to its end: extending or mirroring the desktop,
 * capture, tile frames, cursor, link figures, sleep, lid and brightness. The tests change the
 * fakes, advance the queue by hand, and compare what the receiver was sent with what the session
 * published. The session works on that queue, so most effects show only after an advance or a
 * drain. At the end onEnd clears the session pointer, and a test that connects again gets a new
 * session on the same fakes, with whatever the earlier one left there.
 */
#include "LumivarCore/wire/CursorWire.h"
#include "LumivarCore/wire/SmallPayloads.h"
#include "LumivarSenderKit/capture/display/VirtualDisplay.h"
#include "SessionFixture.h"

namespace lumivar::sender {
namespace {

using test::FakeDisplays;

struct Stream : SessionFixture {
    // Owns the display handed over at the end of a session, which keeps it alive until the next
    // session takes it.
    std::shared_ptr<VirtualDisplay> kept;

    // Has to be called again for each session, since begin() makes a new one without this handler.
    // The hold on the lid must still be in place during the handover.
    void keepDisplayAtTheEnd() {
        session->onKeepDisplay = [this](std::shared_ptr<VirtualDisplay> display) {
            EXPECT_EQ(power.held(test::FakePower::Hold::lid), 1) << "the computer would sleep in between";
            kept = std::move(display);
        };
    }

    DisplaySleep lastSleepState() const { return DisplaySleepWire::decode(receiver.main->last(Type::displaySleep)); }
    double lastBrightness() const { return BrightnessWire::decode(receiver.main->last(Type::brightness)).level; }
};

TEST_F(Stream, ExtendsTheDesktopAndSendsItsFramesWithStatistics) {
    options.flashBlocks = true;
    streamOver({LinkKind::thunderbolt});
    // Index 0 is the display that was there before, index 1 the one the session added.
    ASSERT_EQ(displays.displays.size(), 2u);
    EXPECT_EQ(screen.running()->display, displays.displays[1].id);
    EXPECT_EQ(displays.displays[1].frame.size(), (Size{640, 480}));
    EXPECT_EQ(receiver.main->last<StreamConfig>(Type::config).streamPixels, (PixelSize{640, 480}));

    paint(200);
    EXPECT_EQ(receiver.main->count(Type::tileFrame), 1);
    queue->advance(1s);
    const auto stats = receiver.main->last<SenderStats>(Type::senderStats);
    // One tile frame went out in the measured second, so the rate is exactly its size in bits.
    EXPECT_EQ(stats.throughputBitsPerSecond, 8.0 * receiver.main->last(Type::tileFrame).size());
    EXPECT_EQ(stats.dirtyPercent, 100);
    EXPECT_EQ(stats.flashBlocks, true);

    hear(Type::keyRequest);
    // The same grey again would send nothing by itself; the second frame comes from the key
    // request before it.
    paint(200);
    EXPECT_EQ(receiver.main->count(Type::tileFrame), 2) << "an unchanged picture is sent again only when asked for";
}

TEST_F(Stream, WaitsForADesktopThatTakesItsTimeToAddTheDisplay) {
    displays.addsLater = true;
    plugIn(LinkKind::thunderbolt);
    // streamOver() would fail here, because it insists on the state Streaming.
    connect();
    EXPECT_EQ(snapshot.state, "Starting the display");
    EXPECT_FALSE(screen.running());
    displays.finishAdding();
    queue->advance(1s);
    EXPECT_EQ(snapshot.state, "Streaming");
    EXPECT_EQ(screen.running()->display, displays.displays[1].id);
}

TEST_F(Stream, ADisplayThatArrivesAfterTheSessionStoppedGoesAgain) {
    displays.addsLater = true;
    plugIn(LinkKind::thunderbolt);
    connect();
    session->stop("Done");
    queue->advance(1s);
    ASSERT_EQ(displays.displays.size(), 2u);
    // The queue isn't advanced afterwards: the late display is removed within this very call.
    displays.finishAdding();
    EXPECT_EQ(displays.displays.size(), 1u);
}

TEST_F(Stream, JudgesTheLinkByTheKernelsFiguresAndWithoutThemByPings) {
    streamOver({LinkKind::thunderbolt});
    auto& tcp = receiver.main->senderEnd->link.tcp;
    // The counters grow from 1000 to 1200 and from 500 to 504, so 4 in 200 gives 2 percent. The
    // 500 counted at the start is left out, and a second without any growth keeps the last result.
    for (const TCPInfo info : {TCPInfo{1000, 500, 0.3}, TCPInfo{1200, 504, 0.3}, TCPInfo{1200, 504, 0.3}}) {
        tcp = info;
        queue->advance(1s);
    }
    EXPECT_DOUBLE_EQ(snapshot.stats.retransmitPercent, 2);
    EXPECT_EQ(snapshot.stats.latencyMs, 0.3);

    tcp.reset();
    // Keeps the receiver from answering real pings, so only the pongs made here count.
    receiver.ignores = {Type::ping};
    const auto now = static_cast<std::uint64_t>(queue->now().time_since_epoch() / 1ns);
    // A ping sent 2,000,000 ns ago gives 2 ms. The next two change nothing: one claims to come
    // from the future, where an unsigned difference would wrap to a huge number, and one is too
    // short.
    hear(Type::pong, PingWire::encode(now - 2'000'000));
    hear(Type::pong, PingWire::encode(now + 1));
    hear(Type::pong, Bytes{1});
    queue->advance(1s);
    EXPECT_EQ(snapshot.stats.latencyMs, 2);
}

TEST_F(Stream, TheCursorTakesItsOwnChannelWhileThereIsOneAndIsScaledToTheStream) {
    options.displaySize = DisplaySize::most;
    streamOver({LinkKind::thunderbolt});
    EXPECT_EQ(session->shownDisplaySize(), DisplaySize::most);
    // The pointer has to be on the streamed display for its image to be sent.
    cursor.at = displays.displays[1].frame.origin();
    cursor.show({{.size = {40, 40}, .hotSpot = {10, 5}, .png = {1}}});
    queue->advance(1s);
    // Everything shrinks by 0.8: 40 becomes 32, and the hot spot 10, 5 becomes 8, 4.
    EXPECT_EQ(CursorWire::parseImage(receiver.cursor->last(Type::cursorImage)), (CursorImage{32, 32, 8, 4, {1}}));
    EXPECT_EQ(receiver.main->count(Type::cursorImage), 0);

    receiver.cursor->ownEnd->close("gone");
    session->setDisplaySize(DisplaySize::standard);
    queue->advance(1s);
    // Without its own channel the cursor goes over the main one, and at the standard size it is
    // sent unscaled.
    EXPECT_EQ(CursorWire::parseImage(receiver.main->last(Type::cursorImage)).width, 40);
}

TEST_F(Stream, ADesktopThatTakesItsTimeToSwitchTheSizeGetsTheCursorAgainOnlyOnceItHas) {
    options.displaySize = DisplaySize::most;
    streamOver({LinkKind::thunderbolt});
    cursor.at = displays.displays[1].frame.origin();
    cursor.show({{.size = {40, 40}, .hotSpot = {10, 5}, .png = {1}}});
    // Moves the cursor to the main connection, where the images are then counted.
    receiver.cursor->ownEnd->close("gone");
    queue->advance(1s);
    const auto images = receiver.main->count(Type::cursorImage);

    displays.switchesLater = true;
    session->setDisplaySize(DisplaySize::standard);
    queue->advance(1s);
    // Tells the size in effect, not the one asked for, until the desktop has switched.
    EXPECT_EQ(session->shownDisplaySize(), DisplaySize::most);
    EXPECT_EQ(receiver.main->count(Type::cursorImage), images);
    displays.finishSwitching();
    queue->advance(1s);
    EXPECT_EQ(session->shownDisplaySize(), DisplaySize::standard);
    EXPECT_EQ(receiver.main->count(Type::cursorImage), images + 1);
}

TEST_F(Stream, AutomaticResolutionStaysWithItsLastChoiceNearTheThreshold) {
    plugIn(LinkKind::thunderbolt);
    // The last choice outlives each session. 0.009 keeps 640 and 0.008 drops to 512, but 0.011,
    // which gave 640 at first, is then not enough to go back up.
    for (const auto& [gbps, width] : {std::pair{0.011, 640}, {0.009, 640}, {0.008, 512}, {0.011, 512}}) {
        receiver.gbps = gbps;
        connect();
        EXPECT_EQ(snapshot.config->streamPixels.width, width) << gbps;
        EXPECT_EQ(session->shownDisplaySize().has_value(), width == 640);
        session->stop("Done");
        queue->drain();
    }
}

TEST_F(Stream, MirrorsTheMainDisplayAndHandsOnALidKeeperWhenTheLidCloses) {
    displays.setMode(FakeDisplays::panel, {.pixels = {1366, 768}});
    receiver.welcome.panelPixels = receiver.welcome.panelPoints = {1920, 1080};
    options.role = DisplayRole::mirror;
    options.keepsDisplayForLid = true;
    streamOver({LinkKind::thunderbolt});
    EXPECT_EQ(screen.running()->display, FakeDisplays::panel);
    // The width is cut to a multiple of 4, so 1366 becomes 1364.
    EXPECT_EQ(screen.running()->crop, (Rect{0, 0, 1364, 768}));
    EXPECT_EQ(displays.displays.at(1).mirrors, FakeDisplays::panel);

    keepDisplayAtTheEnd();
    // onEnd lets go of the session, so this copy is needed to question it afterwards.
    const auto held = session;
    // Set before the capture fails, so that the failure is taken for the lid closing.
    power.lid = true;
    screen.fail("the display went away");
    queue->drain();
    EXPECT_TRUE(held->endedForLid());
    EXPECT_TRUE(receiver.main->last<Bye>(Type::bye).relink);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(displays.find(kept->displayID())->mirrors);
}

TEST_F(Stream, MirroringInTheReceiversShapeIsRetriedAndUndoneAtTheEnd) {
    options.role = DisplayRole::mirror;
    options.fit = MirrorFit::iMac;
    streamOver({LinkKind::thunderbolt});
    // The other way round from plain mirroring: here the computer's own display mirrors the added
    // one.
    EXPECT_EQ(displays.displays[0].mirrors, displays.displays[1].id);
    session->stop("Done");
    queue->drain();
    EXPECT_FALSE(displays.displays[0].mirrors);

    // With no display left to do the mirroring, each try fails. The session gives up between 3.5
    // and 3.7 s after it began, counting the second inside connect().
    displays.displays.clear();
    connect();
    queue->advance(2500ms);
    EXPECT_FALSE(endReason);
    queue->advance(200ms);
    EXPECT_THAT(endReason, Optional(HasSubstr("did not mirror")));
}

TEST_F(Stream, WithTheLidClosedItsDisplayBecomesTheMainOneAndIsTakenOverWhenItFits) {
    power.lid = true;
    streamOver({LinkKind::thunderbolt});
    EXPECT_TRUE(displays.displays[1].main);

    // At 480 the kept display still fits and is taken over, so the number of requests stays at 1.
    // At 512 it doesn't fit, a second one is requested, and the old one goes, which leaves two
    // displays in both rounds.
    for (const auto& [height, displaysMade] : {std::pair{480, 1u}, {512, 2u}}) {
        keepDisplayAtTheEnd();
        session->stop("Done");
        queue->drain();
        receiver.welcome.panelPixels.height = receiver.welcome.panelPoints.height = height;
        // begin() rather than connect(), because the display must be offered before the queue
        // runs.
        begin();
        session->setAdoptableDisplay(std::move(kept));
        queue->advance(1s);
        EXPECT_EQ(displays.requests.size(), displaysMade);
        EXPECT_EQ(displays.displays.size(), 2u);
    }
}

TEST_F(Stream, ItsDisplayTakesTheDesktopOverWhenTheLidClosesDuringTheStream) {
    streamOver({LinkKind::thunderbolt});
    ASSERT_FALSE(displays.displays[1].main);
    power.lid = true;
    session->lidClosed();
    queue->advance(1s);
    EXPECT_TRUE(displays.displays[1].main);
    EXPECT_TRUE(session->snapshot().isStreaming);
    EXPECT_FALSE(endReason);
}

TEST(StreamFailures, EndTheSessionWithTheirReasonAndLeaveNoDisplayBehind) {
    // Each row pairs a part of the expected end reason with the change to the rig that brings it
    // about.
    const std::pair<const char*, std::function<void(SessionRig&)>> cases[] = {
        {"adds its display only on an Xorg or a GNOME desktop",
         [](SessionRig& rig) { rig.displays.offersVirtual = false; }},
        {"Screen capture failed (no access)", [](SessionRig& rig) { rig.screen.refusal = "no access"; }},
        {"Screen capture stopped: unplugged",
         [](SessionRig& rig) { rig.queue->postAfter(2s, [&rig] { rig.screen.fail("unplugged"); }); }},
        {"tile encoder unavailable",
         [](SessionRig& rig) {
             // The return type has to be written out, since a body that only throws would
             // otherwise return void and not fit the maker.
             rig.environment.encoders.makeTileKernels = [](auto&&...) -> std::unique_ptr<TileKernels> {
                 throw TileEncoderError("no device");
             };
         }},
        {"No display to mirror",
         [](SessionRig& rig) {
             rig.options.role = DisplayRole::mirror;
             rig.displays.displays.clear();
         }},
    };
    for (const auto& [reason, spoil] : cases) {
        SessionRig rig;
        rig.plugIn(LinkKind::thunderbolt);
        spoil(rig);
        // Taken after the spoiling, because the last case removes the displays itself.
        const auto before = rig.displays.displays;
        rig.connect();
        // Long enough for the capture that fails only after 2 s.
        rig.queue->advance(4s);
        EXPECT_THAT(rig.endReason, Optional(HasSubstr(reason)));
        EXPECT_EQ(rig.displays.displays, before) << reason;
    }
}

TEST_F(Stream, PausesWhileTheDisplaysSleepAndGetsFiveTriesToComeBack) {
    streamOver({LinkKind::thunderbolt});
    paint(10);
    session->displaysSlept();
    queue->advance(10s);
    EXPECT_FALSE(screen.running());
    EXPECT_EQ(snapshot.state, "Display asleep");
    EXPECT_EQ(lastSleepState(), DisplaySleep::asleep);

    screen.refusal = "not yet";
    session->displaysWoke();
    queue->advance(3500ms);
    // The refusal is lifted after 3.5 s, so a try in the remaining half second must succeed.
    screen.refusal.reset();
    queue->advance(500ms);
    EXPECT_EQ(snapshot.state, "Streaming");
    EXPECT_EQ(lastSleepState(), DisplaySleep::awake);
    // The same grey as before the sleep, so the second frame shows that the resumed stream doesn't
    // rely on what was sent earlier.
    paint(10);
    EXPECT_EQ(receiver.main->count(Type::tileFrame), 2) << "the picture is sent whole again";

    // This time the capture is the first to notice.
    power.setDisplaysAsleep(true);
    screen.fail("asleep");
    queue->drain();
    EXPECT_EQ(snapshot.state, "Display asleep");
    screen.refusal = "never";
    session->displaysWoke();
    queue->advance(4s);
    EXPECT_EQ(endReason, "Screen capture failed after display sleep (never)");
}

TEST_F(Stream, KeepsCapturingForAReceiverThatDoesNotSleepWithIt) {
    receiver.welcome.sleepsTogether.reset();
    streamOver({LinkKind::thunderbolt});
    session->displaysSlept();
    session->displaysWoke();
    queue->drain();
    // The capture was opened once and never restarted, as this receiver didn't say that it sleeps
    // too.
    EXPECT_EQ(screen.opens, 1);
    EXPECT_EQ(receiver.main->count(Type::displaySleep), 0);
}

TEST_F(Stream, BrightnessFollowsThePanelWithTheReceiversOffsetUnlessItIsFixed) {
    options.brightnessOffsets = {{"studio-id", 2.1}, {"another-id", -1}};
    streamOver({LinkKind::thunderbolt});
    EXPECT_NEAR(lastBrightness(), 0.8, 1e-4);

    // Too small a step to send, so the count stays at 1, though the snapshot shows the exact
    // level.
    backlight.setLevel(0.403);
    queue->advance(1s);
    EXPECT_EQ(receiver.main->count(Type::brightness), 1);
    EXPECT_EQ(snapshot.macBrightness, 0.403);
    backlight.setLevel(0.7);
    queue->advance(200ms);
    // With the offset, 0.7 would pass the top of the range and is held at 1.
    EXPECT_EQ(lastBrightness(), 1);

    session->setReceiverBrightness(0.7);
    queue->drain();
    // A fixed level goes out as it is, without the offset.
    EXPECT_NEAR(lastBrightness(), 0.7, 1e-4);
}

TEST_F(Stream, LooksForABacklightOnlyNowAndThenWhileThereIsNone) {
    backlight.replace(std::nullopt);
    streamOver({LinkKind::thunderbolt});
    const int before = backlight.reads;
    queue->advance(10s);
    EXPECT_LE(backlight.reads - before, 6) << "five times a second would be 50";
    EXPECT_EQ(receiver.main->count(Type::brightness), 0);

    backlight.replace(0.5);
    queue->advance(2s);
    EXPECT_EQ(snapshot.macBrightness, 0.5);
    EXPECT_EQ(receiver.main->count(Type::brightness), 1);
    backlight.setLevel(0.7);
    queue->advance(200ms);
    EXPECT_EQ(snapshot.macBrightness, 0.7) << "a backlight that is there is followed as it is slid";
    EXPECT_EQ(receiver.main->count(Type::brightness), 2);
}

TEST_F(Stream, ChangesTheReceiversOptionsOnlyWhereItMay) {
    streamOver({LinkKind::thunderbolt});
    // The order matters: the refused change must leave the count at 0 before the allowed one
    // brings it to 1. The flag serves as the expected number.
    for (const bool editable : {false, true}) {
        hear(Type::receiverOptions, ReceiverOptions{.editable = editable});
        session->setReceiverOptions({.hud = true});
        queue->drain();
        EXPECT_EQ(snapshot.receiverOptions->hud, editable);
        EXPECT_EQ(receiver.main->count(Type::setReceiverOptions), editable);
    }
}

} // namespace
} // namespace lumivar::sender
