/*
 * Sends keys and buttons with xdotool through a real X server, window manager and toolkit, and
 * checks what the screen hands to its session. The screen's onInput appends to a list, which tests
 * empty with take or read directly. Since events arrive on their own time, conditions are polled
 * with soon, while pass moves the rig's clock. Tests that forward input begin with forward,
 * because what is typed before the window holds the pointer would go elsewhere.
 */
#include "LumivarCore/services/L10n.h"
#include "LumivarReceiverKit/window/ScreenRig.h"
#include "Platform/input/InputCodes.h"

#include <QMenu>
#include <fmt/core.h>

#include <sstream>

namespace lumivar::receiver {
namespace {

using Kind = InputEvent::Kind;
using Presentation = ReceiverOptions::Presentation;
using testing::ElementsAre;

/// Real keys and buttons, from the X server to what the session is given.
class RealInput : public test::ScreenRig {
protected:
    void SetUp() override {
        ScreenRig::SetUp();
        L10n::setLanguage(Language::english);
        // Without an effect the window comes and goes at once, so no test here has to sit through
        // an opening or a closing.
        screen->setEffect(ReceiverOptions::Effect::none);
        screen->onInput = [this](const InputEvent& event) { sent.push_back(event); };
    }

    // Forwarding is switched on before the stream starts, and the sender's cursor is put in the
    // middle so that the pointer has a known place to start from.
    void forward() {
        screen->cursor(0.5, 0.5, true);
        screen->setForwardsInput(true);
        stream();
        ASSERT_TRUE(soon([&] { return isHeld(); }));
    }

    // Probes by doing: a small move and a turn of the wheel must come back as a relative scroll.
    // The list is emptied before and after, so the probe leaves no trace for the next take, but
    // whatever was waiting there is lost.
    bool isHeld() {
        sent.clear();
        xdotool("mousemove_relative 0 1 click 4");
        pass(50ms);
        qApp->sync();
        const bool held = !sent.empty() && sent.back().kind == Kind::scroll && sent.back().relative;
        sent.clear();
        return held;
    }

    static void xdotool(const std::string& words) {
        // The words are split at white space without a shell, so no argument may contain a space
        // or rely on quotes.
        std::istringstream stream("xdotool " + words);
        run({std::istream_iterator<std::string>(stream), {}});
        qApp->sync();
    }

    /// What was sent since the last call, without the moves: kind, key or button, and modifier bits.
    std::vector<std::string> take(std::size_t count) {
        // Gathers across polls, as one command's events may come in several batches. More than
        // count can be returned, and a count of 0 takes just what has arrived. Flags are shifted
        // by 16 bits, which leaves 1 for Caps Lock, 2 for Shift, 4 for Control and 8 for Alt, so
        // Control with Alt reads as c.
        std::vector<std::string> told;
        EXPECT_TRUE(soon([&] {
            for (const InputEvent& event : std::exchange(sent, {}))
                if (event.kind != Kind::move)
                    told.push_back(fmt::format("{} {} {:x}{}", rawValue(event.kind), event.keyCode + event.button,
                                               event.flags >> 16, event.isRepeat ? " again" : ""));
            return told.size() >= count;
        }));
        return told;
    }

    std::vector<InputEvent> sent;
};

TEST_F(RealInput, KeysTravelWithTheirModifiersAndTheDesktopsShortcutsToo) {
    forward();
    xdotool("key shift+a Escape");
    EXPECT_THAT(take(6),
                ElementsAre("flags 56 2", "keyDown 0 2", "flags 56 0", "keyUp 0 0", "keyDown 53 0", "keyUp 53 0"));

    // Codes 50 and 62 are the two Shift keys. Letting go of the first leaves the bit at 2 because
    // the other is still down, and it falls to 0 with the second. Caps Lock is told once per full
    // press, as on and then off.
    xdotool("keydown 50 keydown 62 keyup 50 keyup 62 key Caps_Lock key 39 key Caps_Lock");
    EXPECT_THAT(take(8), ElementsAre("flags 56 2", "flags 60 2", "flags 56 2", "flags 60 0", "flags 57 1",
                                     "keyDown 1 1", "keyUp 1 1", "flags 57 0"));

    xdotool("keydown a");
    // The number of repeats depends on how long the key stays down, so only their kind is checked.
    EXPECT_THAT(take(2),
                testing::AllOf(testing::Contains("keyDown 0 0 again"), testing::Each(testing::StartsWith("keyDown"))));
    xdotool("keyup a");
    sent.clear();

    xdotool("key ctrl+alt+Right");
    EXPECT_THAT(take(6), testing::Contains("keyDown 124 c"));
    EXPECT_TRUE(screen->streamInFront());
}

// Forty steps of 96 pixels are 3840, twice the 1920 of the screen, so the sum is 2 although a
// pointer that is not held would have stopped at the edge.
TEST_F(RealInput, ThePointerTravelsFurtherThanTheScreenAndClicksAndScrolls) {
    forward();
    double travelled = 0;
    for (int step = 0; step < 40; ++step) {
        xdotool("mousemove_relative 96 0");
        ASSERT_TRUE(soon([&] { return !sent.empty(); }));
        for (const InputEvent& event : std::exchange(sent, {}))
            travelled += event.dx;
    }
    EXPECT_NEAR(travelled, 2, 1e-6);

    // X numbers the right button 3 and the middle one 2, while the session gets 1 and 2 for them.
    // The right click must reach the sender and open no menu here.
    xdotool("click 1 click 3 click 2 click 8");
    EXPECT_THAT(take(8),
                ElementsAre("down 0 0", "up 0 0", "down 1 0", "up 1 0", "down 2 0", "up 2 0", "down 3 0", "up 3 0"));
    EXPECT_EQ(qApp->activePopupWidget(), nullptr);

    // With Alt down the toolkit turns a vertical wheel into a horizontal one, so the last case has
    // to come out vertical again.
    for (const auto& [words, lines] : {std::pair("click 4", PointF(0, 1)), std::pair("click 7", PointF(-1, 0)),
                                       std::pair("keydown alt click 5 keyup alt", PointF(0, -1))}) {
        sent.clear();
        xdotool(words);
        const auto scroll = [&] { return std::ranges::find(sent, Kind::scroll, &InputEvent::kind); };
        ASSERT_TRUE(soon([&] { return scroll() != sent.end(); }));
        EXPECT_EQ(PointF(scroll()->dx, scroll()->dy), lines) << words;
    }
}

TEST_F(RealInput, ControlAndAnArrowAlwaysLeadsOutAndLeavesNothingHeld) {
    for (const Presentation presentation : {Presentation::space, Presentation::cover}) {
        SCOPED_TRACE(rawValue(presentation));
        screen->setPresentation(presentation);
        forward();
        const std::string window = std::to_string(streamWindow()->winId());

        // Control is still down when the window is left. The sender must be told of its release at
        // that moment, as the real one goes to another window.
        xdotool("keydown ctrl key Right");
        EXPECT_TRUE(soon([&] { return !screen->streamInFront() && !screen->isShown() && !showsPicture(); }));
        EXPECT_THAT(take(2), testing::IsSupersetOf({"flags 59 4", "flags 59 0"}));
        xdotool("keyup ctrl");
        pass(10s);
        EXPECT_FALSE(screen->streamInFront());

        xdotool("windowactivate " + window);
        bool shown = false;
        bool held = false;
        EXPECT_TRUE(soon([&] { return (shown = screen->isShown()) && (held = isHeld()) && showsPicture(); }))
            << "shown " << shown << ", held " << held << ", in front " << screen->streamInFront();

        xdotool("key ctrl+Left");
        ASSERT_TRUE(soon([&] { return !screen->streamInFront(); }));
        endSession();
        EXPECT_FALSE(screen->endedInFront());
        pass(1s);
        endSession();
        EXPECT_FALSE(screen->endedInFront()) << "a session that showed nothing keeps the record";
        // The next presentation has to start from the first desktop again.
        xdotool("set_desktop 0");
    }
}

TEST_F(RealInput, TheHUDTakesThePointerAndOffersTheMenu) {
    std::optional<HUDCorner> corner;
    int settings = 0;
    screen->onHUDChange = [&](HUDCorner now, bool) { corner = now; };
    screen->onSettingsRequest = [&] { ++settings; };
    forward();
    xdotool("key alt+super+i");
    ASSERT_TRUE(soon([&] { return screen->isHUDShown(); }));

    // A report from the sender is ignored shortly after local motion, and the probe in forward has
    // just moved the pointer.
    pass(1s);
    screen->cursor(0.79F, 0.07F, true);
    xdotool("mousemove_relative 60 0");
    // 0.79 of 1920 is about 1517, and 60 more make 1577; 0.07 of 1080 is about 76. Two pixels are
    // allowed for rounding.
    ASSERT_TRUE(soon([&] { return (QCursor::pos() - QPoint(1577, 76)).manhattanLength() <= 2; }));
    sent.clear();
    xdotool("click 3");
    ASSERT_TRUE(soon([&] { return qApp->activePopupWidget(); }));
    keep("menu");
    xdotool("key Up Return");
    EXPECT_TRUE(soon([&] { return settings == 1; }));
    ASSERT_TRUE(soon([] { return !qApp->activePopupWidget(); })) << "the menu closes after its choice";
    EXPECT_THAT(take(0), testing::Not(testing::Contains(testing::StartsWith("down"))));

    xdotool("mousemove_relative 60 0");
    ASSERT_TRUE(soon([] { return QCursor::pos().y() < 100; }));
    // The double dash keeps xdotool from reading -1200 as an option.
    xdotool("mousedown 1 mousemove_relative -- -1200 800");
    xdotool("mouseup 1");
    EXPECT_TRUE(soon([&] { return corner == HUDCorner::bottomLeft; }));
    pass(200ms);
    EXPECT_TRUE(soon([&] { return isHeld(); }));
    xdotool("key ctrl+alt+Right");
    EXPECT_THAT(take(6), testing::Contains("keyDown 124 c")) << "the keys are held again after the menu";
}

// Without forwarding the right click opens the menu, whose first entry asks to stop. The list is
// not emptied along the way, so the last check covers every event of the test.
TEST_F(RealInput, WithoutForwardingNothingIsSentAndARightClickCanStopTheStream) {
    screen->onExitRequest = [&] { endSession(); };
    stream();
    xdotool("key a mousemove 500 500 click 1 click 3");
    ASSERT_TRUE(soon([&] { return qApp->activePopupWidget(); }));
    xdotool("key Down Return");
    EXPECT_TRUE(soon([&] { return !streamWindow() && showsDesktop(); }));
    EXPECT_THAT(sent, testing::IsEmpty());
}

} // namespace
} // namespace lumivar::receiver
