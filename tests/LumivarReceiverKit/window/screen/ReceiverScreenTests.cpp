/*
 * Runs the whole receiver screen on a real 1920 by 1080 X display and judges it by the colours of
 * single pixels. A session is usually played as configure, then a picture, then endSession, with
 * stream as the short form. Time stands still unless pass moves it, so effects can be stopped half
 * way and looked at, while soon waits for the server and window manager to catch up. Power, idle
 * time and displays are fakes, which also record what the screen holds or requests.
 */
#include "LumivarCore/services/L10n.h"
#include "LumivarReceiverKit/window/ScreenRig.h"
#include "LumivarReceiverKit/window/overlays/CursorLayer.h"

namespace lumivar::receiver {
namespace {

using Effect = ReceiverOptions::Effect;
using Hold = test::FakePower::Hold;
using Mode = BlackCover::Mode;
using Presentation = ReceiverOptions::Presentation;

constexpr QRgb white = 0xFFFFFF;

class Screen : public test::ScreenRig {
protected:
    // Black counts as dark too, so the probes below for the notice, the banner and the HUD mean
    // something only over a bright picture.
    static bool isDark(int x, int y) { return qGray(pixel(x, y)) < 50; }
    static bool showsNotice() { return isDark(960, 1080 - 124 - 4); }
    static bool showsBanner() { return isDark(960, 1080 - 64 - 4); }
    static bool showsHUD() { return isDark(1920 - 16 - 4, 80); }
    // The point is 20 pixels up and left of the centre, so it falls in the picture's first quarter
    // and not on the line between two colours.
    static bool showsMiddle() { return shows(940, 520, quarters[0]); }
};

HUDContent liveContent(const StreamConfig& config) {
    HUDTelemetry telemetry{.sender = SenderStats{"thunderbolt0", 18.4, 2.4e9, 1.4, 0.2, 0.01, 97, 60, 59, 2, 12, 3.4,
                                                 4.2, 0, 38, 212 << 20, 9},
                           .receiver = ReceiverStats{59, 59, 0.8, 1.1, 0, 21, 148 << 20, 4},
                           .deband = Deband::normal};
    // All three histories get the same 60 samples, a wave between 2 and 4, so that the graphs have
    // something to draw.
    for (int second = 0; second < 60; ++second)
        for (History* history : {&telemetry.throughput, &telemetry.latency, &telemetry.shownFPS})
            history->push(3 + std::sin(second * 0.4));
    // The name contains a tag and an ampersand, which text drawn as markup would swallow.
    return HUDContent::make("Ann's <b>&laptop</b>", config, telemetry);
}

TEST_F(Screen, ShowsWavePictureCursorAndNoticeInTwoStreamsInARow) {
    struct Stream {
        std::string name;
        Presentation presentation;
        PixelSize pixels;
        QRect frame;
        int cursorSide;
    };
    screen->hudContent = [&] { return liveContent(config); };
    screen->setHUDShown(true);

    // The second picture, 896 by 540, is doubled to 1792 by 1080, which leaves (1920 - 1792) / 2 =
    // 64 black pixels on either side. Its cursor doubles from 32 to 64 with it.
    for (const Stream& each : {Stream{"first", Presentation::space, {1920, 1080}, {0, 0, 1920, 1080}, 32},
                               Stream{"second", Presentation::cover, {896, 540}, {64, 0, 1792, 1080}, 64}}) {
        SCOPED_TRACE(each.name);
        screen->setPresentation(each.presentation);
        configure(each.pixels);
        screen->cursorImage(whiteCursor(32, 8));
        screen->cursor(0.25, 0.25, true);
        screen->showCongestionNotice(true);
        ASSERT_TRUE(soon([&] { return streamWindow()->isActive(); }));
        // A window that the desktop shows after it was first drawn into is drawn again at the next frame, and here
        // frames wait for time to pass.
        ASSERT_TRUE(soon([&] {
            pass(20ms);
            return shows(960, 540, black);
        }));
        // The window is up and black, but the screen does not count as shown until a picture has
        // come.
        EXPECT_FALSE(screen->isShown());

        sendPicture();
        ASSERT_TRUE(soon([&] { return screen->isShown(); }));
        pass(400ms);
        EXPECT_TRUE(soon([&] { return !shows(940, 520, black); })) << "the wave opens from the middle";
        EXPECT_TRUE(shows(each.frame.left() + 30, 30, black));
        keep(each.name + "-opening");

        pass(1100ms);
        EXPECT_TRUE(soon([&] { return showsPicture(each.frame) && showsNotice(); }));
        EXPECT_EQ(showsBanner(), each.presentation == Presentation::space);
        EXPECT_TRUE(showsHUD());
        // The hot spot is 8 of 32 pixels in, a quarter of the side, and scales with the cursor. In
        // the first stream the corner is at (480 - 8, 270 - 8) = (472, 262), in the second at (512
        // - 16, 270 - 16) = (496, 254).
        const QPoint corner =
            QPoint(each.frame.left() + each.frame.width() / 4, 270) - QPoint(1, 1) * each.cursorSide / 4;
        EXPECT_TRUE(shows(corner.x(), corner.y(), white));
        EXPECT_TRUE(shows(corner.x() - 1, corner.y(), quarters[0]));
        EXPECT_TRUE(shows(corner.x() + each.cursorSide - 1, corner.y() + each.cursorSide - 1, white));
        EXPECT_TRUE(shows(corner.x(), corner.y() + each.cursorSide, quarters[0]));
        keep(each.name + "-shown");

        // Nobody takes the notice back, so it has to go by itself, as the banner does. The cursor
        // moves to show that its old place is drawn over.
        pass(4500ms);
        screen->cursor(0.75, 0.75, true);
        pass(20ms);
        EXPECT_TRUE(
            soon([&] { return shows(corner.x(), corner.y(), quarters[0]) && !showsNotice() && !showsBanner(); }));
        EXPECT_EQ(power.held(Hold::display), 1);

        endSession();
        // At 350 ms the corner is already black while the middle still shows the picture; 400 ms
        // later the window is gone.
        pass(350ms);
        EXPECT_TRUE(soon([&] { return shows(each.frame.left() + 30, 30, black); })) << "and closes from the corners";
        EXPECT_TRUE(showsMiddle());
        keep(each.name + "-closing");
        pass(400ms);
        EXPECT_TRUE(soon(showsDesktop));
        EXPECT_TRUE(screen->endedInFront());
        EXPECT_EQ(power.held(Hold::display), 0);
    }
}

TEST_F(Screen, KeepsItsWindowAndPictureForASenderThatComesBackInTime) {
    int timeouts = 0;
    screen->onRelinkTimeout = [&] { ++timeouts; };
    stream();
    const WId window = streamWindow()->winId();

    screen->linkWaiting(true, "The cable was pulled");
    pass(5s);
    EXPECT_TRUE(soon([&] { return showsNotice() && !shows(32, 32, quarters[0]); }));
    keep("reconnecting");
    screen->linkWaiting(false, std::nullopt);
    pass(1s);
    EXPECT_TRUE(soon([&] { return showsPicture() && !showsNotice(); }));

    endSession(true);
    // A sender has 8 s to come back. It returns here at 7.9 s, and the 10 s that follow prove that
    // the old timer is dead. Window and power activity must be the same ones as before, not new
    // ones.
    pass(7900ms);
    EXPECT_TRUE(showsPicture());
    configure();
    pass(10s);
    EXPECT_TRUE(showsPicture());
    EXPECT_EQ(streamWindow()->winId(), window);
    EXPECT_EQ(power.activities.size(), 1U);
    EXPECT_EQ(timeouts, 0);

    endSession(true);
    // The 8 s of waiting and then some 750 ms for the closing effect, after which the desktop
    // shows.
    pass(8750ms);
    EXPECT_EQ(timeouts, 1);
    EXPECT_TRUE(soon(showsDesktop));
}

TEST_F(Screen, FadesARunningStreamOutAndCoversThePanelOnceItHasClosed) {
    stream();
    bool done = false;
    screen->powerOff([&] { done = true; });
    EXPECT_FALSE(screen->isShown());
    pass(300ms);
    // The session ends 300 ms into the fade. That must neither restart it nor cut it short, so 50
    // ms later the middle is still visible and the callback has not run.
    endSession();
    screen->coverUntilAsleep(queue->now());
    pass(50ms);
    EXPECT_TRUE(soon([&] { return shows(30, 30, black) && showsMiddle(); }));
    EXPECT_FALSE(done);

    pass(400ms);
    EXPECT_TRUE(done);
    EXPECT_EQ(streamWindow(), nullptr);
    EXPECT_TRUE(soon([&] { return shows(960, 540, black); }));
    // The cover gives way to a key, as it is there for a panel that is about to sleep and not to
    // lock the user out.
    idle.pressKey();
    pass(200ms);
    EXPECT_TRUE(soon(showsDesktop));
}

// The closing and the cover asked for both belong to the first stream. Neither may reach the
// window of the second, which begins 100 ms into the closing.
TEST_F(Screen, AStreamThatBeginsWhileTheLastOneClosesGetsAWindowOfItsOwn) {
    stream();
    endSession();
    screen->coverUntilAsleep(queue->now());
    pass(100ms);
    stream();
    pass(10s);
    EXPECT_TRUE(soon([&] { return showsPicture(); }));
}

TEST_F(Screen, WithoutAnEffectAnOrdinaryWindowComesAndGoesAtOnce) {
    makeScreen(true);
    screen->setEffect(Effect::none);
    configure({640, 480});
    sendPicture();
    ASSERT_TRUE(soon([&] { return screen->isShown(); }));
    EXPECT_EQ(streamWindow()->size(), QSize(1280, 760));

    streamWindow()->resize(640, 480);
    EXPECT_TRUE(soon([&] {
        pass(20ms);
        // The window manager decides where an ordinary window stands, so the expected frame is
        // worked out from the window's own origin.
        return showsPicture({streamWindow()->mapToGlobal(QPoint()), QSize(640, 480)});
    }));
    endSession(false);
    // Without a time to cover from, no cover comes up, and the desktop is visible straight away.
    screen->coverUntilAsleep(std::nullopt);
    EXPECT_EQ(streamWindow(), nullptr);
    EXPECT_TRUE(soon(showsDesktop));
}

TEST_F(Screen, GoesBackIntoFullScreenAndTakesClosingAsARequestToStop) {
    int exits = 0;
    screen->onExitRequest = [&] { ++exits; };
    stream();
    // Asks the X server for the window's state, which tells what the window manager has granted
    // and not what the toolkit believes. The id is kept as text since the window stays the same
    // throughout.
    const auto isFullScreen = [window = std::to_string(streamWindow()->winId())] {
        return platform::runProcess({{"xprop", "-id", window}}).output.find("STATE_FULLSCREEN") != std::string::npos;
    };
    streamWindow()->setWindowStates(Qt::WindowNoState);
    ASSERT_TRUE(soon([&] { return !isFullScreen(); }));
    EXPECT_TRUE(soon([&] {
        pass(50ms);
        return isFullScreen() && showsPicture();
    }));

    // Closing is passed on as a request. The handler here merely counts it, so the picture has to
    // stay.
    run({"xdotool", "key", "alt+F4"});
    EXPECT_TRUE(soon([&] { return exits == 1; }));
    EXPECT_TRUE(showsPicture());
}

TEST_F(Screen, GoesDarkWithTheSendersDisplayUnlessThatWakesAtOnce) {
    stream();
    screen->senderDisplay(true);
    // At 550 ms the screen is black and the hold has moved from the display to the system, but the
    // panel has not been told to sleep. A sender that wakes now costs no request; left alone, the
    // request is out by 600 ms.
    pass(550ms);
    EXPECT_TRUE(soon([&] { return shows(0, 0, black) && shows(1919, 1079, black); }));
    EXPECT_EQ(power.held(Hold::display), 0);
    EXPECT_EQ(power.held(Hold::system), 1);
    screen->senderDisplay(false);
    pass(1s);
    EXPECT_TRUE(soon([&] { return showsPicture(); }));
    EXPECT_THAT(power.requests, testing::IsEmpty());
    EXPECT_EQ(power.held(Hold::display), 1);
    EXPECT_EQ(power.held(Hold::system), 0);

    screen->senderDisplay(true);
    pass(600ms);
    EXPECT_THAT(power.requests, testing::ElementsAre("sleepDisplays"));
}

TEST_F(Screen, AQualityTestShowsTheHUDOnlyWhileItRuns) {
    L10n::setLanguage(Language::korean);
    std::vector<bool> toggles;
    screen->onHUDToggle = [&](bool shown) { toggles.push_back(shown); };
    screen->hudContent = [&] { return liveContent(config); };
    configure({1920, 1080}, true);
    sendPicture();
    screen->showCongestionNotice(true);
    ASSERT_TRUE(soon([&] { return screen->isShown(); }));
    pass(1500ms);
    EXPECT_TRUE(soon(showsHUD));
    keep("korean");
    // The language is set for the whole process, so it is put back for the tests that follow.
    L10n::setLanguage(Language::english);
    endSession();
    EXPECT_FALSE(screen->isHUDShown());
    // Only the showing is reported. The HUD goes away with the session without a second call.
    EXPECT_THAT(toggles, testing::ElementsAre(true));
}

TEST_F(Screen, TheBlackCoverNeverStaysOnALitPanel) {
    struct Case {
        Mode mode;
        Duration limit;
        bool yieldsToInput;
    };
    const ScreenServices services{queue, displays, power, idle, windowManager, backlight, defaults};
    std::string lastLine;
    BlackCover cover(services, [&](const std::string& line) { lastLine = line; });

    for (const auto& [mode, limit, yieldsToInput] :
         {Case{Mode::opening, 8s, false}, Case{Mode::abandoned, 1s, true}, Case{Mode::restart, 10s, false},
          Case{Mode::afterRestart, 20s, true}, Case{Mode::afterSession, 4s, true}}) {
        cover.up(mode, std::nullopt);
        pass(100ms);
        idle.pressKey();
        pass(100ms);
        EXPECT_EQ(cover.mode().has_value(), !yieldsToInput);

        cover.up(mode, std::nullopt);
        pass(900ms);
        idle.movePointer();
        power.setDisplaysAsleep(true);
        pass(1min + 100ms);
        power.setDisplaysAsleep(false);
        pass(limit + 200ms);
        EXPECT_EQ(cover.mode(), mode) << "neither sleep nor the first second's movement counts";
        pass(200ms);
        EXPECT_FALSE(cover.mode());
    }
    EXPECT_EQ(lastLine, "Black cover down: 4 s with the panel on (afterSession)");

    // The key is pressed after the session ended but before the cover comes up. Passing the time
    // of the end makes that key count, so the cover goes down again at once.
    const Instant ended = queue->now();
    pass(100ms);
    idle.pressKey();
    pass(650ms);
    cover.up(Mode::afterSession, std::nullopt, ended);
    pass(200ms);
    EXPECT_EQ(lastLine, "Black cover down: a key or the pointer on this Mac");
}

// No picture came, so there is nothing to keep for a returning sender, and the wait of 8 s does
// not apply although endSession is told to expect one.
TEST_F(Screen, AStreamThatEndsBeforeItsWindowCameLeavesTheCoverForASecond) {
    configure();
    endSession(true);
    EXPECT_TRUE(soon([&] { return shows(960, 540, black); }));
    pass(1400ms);
    EXPECT_TRUE(soon(showsDesktop));
}

TEST_F(Screen, ACursorThatIsOversizedOrNoPNGIsNotDrawn) {
    const CursorImage good = whiteCursor(32, 0);
    // The pixels are left unset, as it is the format that has to be refused.
    const QImage picture(32, 32, QImage::Format_Mono);
    // In turn: a real image one pixel too large, a huge size claimed for a small image, a BMP, a
    // PNG cut off after 60 bytes, and no data at all.
    for (const CursorImage& bad :
         {CursorImage{32, 32, 0, 0, whiteCursor(CursorLayer::longestSide + 1, 0).png},
          CursorImage{65535, 65535, 0, 0, good.png}, CursorImage{32, 32, 0, 0, encode(picture, "bmp")},
          CursorImage{32, 32, 0, 0, good.png.slice(0, 60)}, CursorImage{32, 32}}) {
        CursorLayer layer;
        layer.position.visible = true;
        layer.suppressed = false;
        // A good image goes in first, so a bad one must also clear what was drawn before and not
        // leave the old cursor standing.
        layer.setImage(good);
        ASSERT_TRUE(layer.overlay({0, 0, 100, 100}, 100));
        layer.setImage(bad);
        EXPECT_FALSE(layer.overlay({0, 0, 100, 100}, 100));
    }
}

TEST_F(Screen, ShowsThePictureWithoutAWindowManager) {
    run({"openbox", "--exit"});
    const auto isManaged = [] {
        return platform::runProcess({{"xwininfo", "-root", "-tree"}}).output.find("\"Openbox\"") != std::string::npos;
    };
    ASSERT_TRUE(soon([&] { return !isManaged(); }));

    for (const Presentation presentation : {Presentation::space, Presentation::cover}) {
        screen->setPresentation(presentation);
        stream();
        EXPECT_TRUE(soon([&] { return showsPicture() && streamWindow()->isActive(); }));
        // No window manager is there to act on the shortcut, so the way out has to work without
        // one.
        run({"xdotool", "key", "ctrl+Right"});
        EXPECT_TRUE(soon(showsDesktop));
        endSession();
        pass(1s);
    }
    // Started detached because it has to outlive this test, and waited for because the other tests
    // need a window manager.
    platform::startDetached({{"openbox"}});
    ASSERT_TRUE(soon(isManaged));
}

} // namespace
} // namespace lumivar::receiver
