/*
 * Drives an InputCapture with made-up local events and checks what it sends to the sender and
 * whether it holds the pointer and keys. The fixture's callback appends to a list of sent events,
 * and the fake surface records the holds. Tests change the surface or the scene directly and then
 * call update, or start a new capture, so that the change is seen. Local positions are in window
 * points, while sent positions and motions are fractions of the picture.
 */
#include "Base/ManualQueue.h"
#include "LumivarReceiverKit/window/FakeSurface.h"
#include "LumivarReceiverKit/window/input/InputCapture.h"
#include "LumivarReceiverKit/window/input/MotionTracker.h"

#include <gmock/gmock.h>

namespace lumivar::receiver {
namespace {

using Kind = InputEvent::Kind;
namespace Key = platform::Key;
namespace Modifier = platform::Modifier;

struct Capture : testing::Test {
    ManualQueue queue;
    test::FakeSurface surface;
    std::vector<InputEvent> sent;
    StreamWindowCallbacks callbacks{.onInput = [this](const InputEvent& event) { sent.push_back(event); }};
    // The picture starts at x = 100 and measures 1000 by 500, so x = 350 is sent as (350 - 100) /
    // 1000 = 0.25. The sender's cursor at its centre is the point (600, 250).
    InputCapture::Scene scene{.picture = {100, 0, 1000, 500}, .senderCursor = {0.5, 0.5, true}};
    // Declared last so that it is destroyed first: on its way out a capture still sends releases
    // through the callbacks into the list above and lets go of the surface.
    std::optional<InputCapture> capture;

    void SetUp() override { start(); }

    void start() {
        // The 400 ms is the longest gap between two presses that still count as a double click.
        capture.emplace(
            queue, surface, callbacks, [this] { return scene; }, 400ms);
        capture->setForwards(true);
    }

    bool moveBy(double dx, double dy, std::int64_t buttons = 0) {
        return capture->handle({.input = {.buttons = buttons}, .motion = {dx, dy}});
    }

    bool moveTo(double x, double y) { return capture->handle({.location = {x, y}}); }

    // Reads the count from the last event sent, so it has a meaning only when the capture passes
    // this click on.
    std::int64_t click(Kind kind, std::int64_t button, Duration time = {}, PointF location = {}) {
        capture->handle({.input = {.kind = kind, .button = button}, .location = location, .timestamp = time});
        return sent.back().clicks;
    }

    PointF position() const { return {sent.back().x, sent.back().y}; }
};

// From the centre, 250 of 1000 points gives 0.5 + 0.25 = 0.75, and -125 of 500 gives 0.25. The
// position stops at the picture's edge but the motion is sent in full.
TEST_F(Capture, AHeldPointerSendsMotionAndFollowsTheSenderOnlyAtRest) {
    moveBy(250, -125);
    EXPECT_EQ(sent.back(), (InputEvent{.x = 0.75, .y = 0.25, .dx = 0.25, .dy = -0.25, .relative = true}));
    moveBy(1000, 0);
    EXPECT_EQ(position(), PointF(1, 0.25));
    EXPECT_EQ(sent.back().dx, 1) << "the sender's pointer may go on to its next display";

    const auto afterReport = [&](CursorPosition report) {
        capture->senderCursorMoved(report);
        moveBy(0, 0);
        return position();
    };
    // A report so soon after motion is ignored, since it may describe the pointer before that
    // motion arrived. After 501 ms of rest it is taken, but not if it says the cursor is hidden.
    // The zero moves that fetch the position do not start the wait again.
    EXPECT_EQ(afterReport({0.5, 0.5, true}), PointF(1, 0.25));
    queue.advance(501ms);
    EXPECT_EQ(afterReport({0.5, 0.5, true}), PointF(0.5, 0.5));
    EXPECT_EQ(afterReport({2, 2, false}), PointF(0.5, 0.5));
    EXPECT_EQ(afterReport({0, 0.75, true}), PointF(0, 0.75));
}

TEST_F(Capture, APointerThatCannotBeHeldSendsPositions) {
    using Change = std::function<void()>;
    for (const Change& change :
         {Change([&] { surface.grantsPointer = false; }), Change([&] { surface.fullScreen = false; }),
          Change([&] { surface.presentation = StreamSurface::Kind::windowed; })}) {
        // The old capture goes before the surface is renewed, so that what it lets go of does not
        // touch the new state.
        capture.reset();
        surface = {};
        change();
        start();
        moveTo(350, 900);
        EXPECT_EQ(sent.back(), (InputEvent{.x = 0.25, .y = 1}));
        EXPECT_FALSE(surface.keysHeld);
    }
}

// Three points of movement keep the count and five end it, even though only 100 ms have passed.
// The press at 901 ms is 401 ms after the one before, just over the limit. A release repeats the
// count of its own button's press.
TEST_F(Capture, CountsClicksOfOneButtonThatAreCloseInTimeAndPlace) {
    EXPECT_EQ(click(Kind::down, 0, 0ms), 1);
    moveBy(3, 0);
    EXPECT_EQ(click(Kind::down, 0, 400ms), 2);
    EXPECT_EQ(click(Kind::up, 0), 2);
    EXPECT_EQ(click(Kind::up, 1), 1);
    moveBy(5, 0);
    EXPECT_EQ(click(Kind::down, 0, 500ms), 1);
    EXPECT_EQ(click(Kind::down, 0, 901ms), 1);
    EXPECT_EQ(click(Kind::down, 1, 902ms), 1);
}

TEST_F(Capture, LendsThePointerToTheHUDButNotDuringADrag) {
    scene.hud = RectF{700, 200, 300, 100};
    // From (600, 250) this reaches (725, 250), inside the HUD, but the button that is down keeps
    // the pointer with the stream. The next move, without a button, lends it out at (850, 250).
    moveBy(125, 0, 1);
    EXPECT_TRUE(surface.pointerHeld);
    moveBy(125, 0);
    EXPECT_FALSE(surface.pointerHeld);
    EXPECT_TRUE(surface.keysHeld);
    EXPECT_EQ(surface.pointer, PointF(850, 250));

    capture->update();
    EXPECT_FALSE(moveTo(860, 250));
    EXPECT_FALSE(surface.pointerHeld);
    EXPECT_TRUE(moveTo(600, 250));
    EXPECT_TRUE(surface.pointerHeld);
    EXPECT_EQ(sent.back(), (InputEvent{.x = 0.5, .y = 0.5}));

    moveBy(250, 0);
    // With the HUD gone there is no pointer move to wait for, so update itself has to take the
    // pointer back.
    scene.hud.reset();
    capture->update();
    EXPECT_TRUE(surface.pointerHeld);
}

TEST_F(Capture, APointerOnTheHUDStaysThereWhenTheStreamTakesTheKeyboardBack) {
    scene.hud = RectF{700, 200, 300, 100};
    moveBy(250, 0);
    ASSERT_FALSE(surface.pointerHeld);
    for (const bool menu : {true, false}) {
        SCOPED_TRACE(menu ? "after a menu" : "after another window");
        (menu ? capture->setSuspended(true) : (surface.key = false, capture->update()));
        // The pointer rests inside the HUD when the keyboard returns. Taking hold of it here would
        // pull it off the HUD under the user's hand.
        surface.pointer = {720, 220};
        (menu ? capture->setSuspended(false) : (surface.key = true, capture->update()));
        EXPECT_FALSE(surface.pointerHeld);
        EXPECT_FALSE(moveTo(730, 220));
    }
    surface.pointer = {500, 250};
    capture->setSuspended(true);
    capture->setSuspended(false);
    EXPECT_TRUE(surface.pointerHeld) << "one that rests on the picture is held";
}

TEST_F(Capture, ADragOfAFreePointerEndsOnTheSenderEvenOverTheHUD) {
    surface.presentation = StreamSurface::Kind::windowed;
    scene.hud = RectF{700, 200, 300, 100};
    capture->update();
    click(Kind::down, 0, 0ms, {200, 200});
    click(Kind::up, 0, 0ms, {800, 250});
    EXPECT_EQ(sent.back().kind, Kind::up);
}

// Releases come as button, then key, then modifier. Key 1 is already up and is not released twice.
// Caps Lock is a state and not a held key, so its bit stays in the flags after Shift is let go.
TEST_F(Capture, LetsGoOfWhatIsDownWhenInputStopsComing) {
    using Change = std::function<void()>;
    for (const Change& stop : {Change([&] { surface.key = false; }), Change([&] { surface.onActiveSpace = false; }),
                               Change([&] { capture->setForwards(false); }), Change([&] { capture.reset(); })}) {
        surface = {};
        start();
        const auto flags = Modifier::shift | Modifier::capsLock;
        for (const InputEvent& event :
             {InputEvent{.kind = Kind::flags, .keyCode = Key::capsLock, .flags = Modifier::capsLock},
              InputEvent{.kind = Kind::flags, .keyCode = Key::shift, .flags = flags},
              InputEvent{.kind = Kind::keyDown, .keyCode = 1, .flags = flags},
              InputEvent{.kind = Kind::keyDown, .keyCode = 2, .flags = flags},
              InputEvent{.kind = Kind::keyUp, .keyCode = 1, .flags = flags},
              InputEvent{.kind = Kind::down, .button = 1, .flags = flags}})
            capture->handle({event});
        sent.clear();
        stop();
        // In the last case the capture is gone, and its destructor has already sent the releases.
        if (capture) capture->update();
        EXPECT_THAT(sent, testing::ElementsAre(
                              InputEvent{Kind::up, 0.5, 0.5, 1, 1, 0, 0, 0, false, 0, false, flags, true},
                              InputEvent{.kind = Kind::keyUp, .keyCode = 2, .flags = flags},
                              InputEvent{.kind = Kind::flags, .keyCode = Key::shift, .flags = Modifier::capsLock}));
        EXPECT_FALSE(surface.pointerHeld || surface.keysHeld);
    }
}

// After followSender a click is sent as relative input although the window has no keyboard yet,
// while a key press is still left unhandled.
TEST_F(Capture, AfterAReturnThePointerIsTheSendersBeforeTheKeyboardIs) {
    surface.key = false;
    capture->update();
    EXPECT_FALSE(moveTo(0, 0));
    capture->followSender(true);
    EXPECT_FALSE(capture->handle({{.kind = Kind::keyDown}}));
    click(Kind::down, 0);
    EXPECT_EQ(sent.back().relative, true);
    EXPECT_EQ(surface.activations, 1);
}

// A report at (810, 500) is near the old place, so it counts from there and the warp stays
// pending. One at (507, 498) is near the target (500, 500), so it counts from the target and ends
// the warp.
TEST(MotionTracker, AWarpIsNoMotionWhenEverItTakesEffect) {
    MotionTracker tracker;
    tracker.motionTo({800, 500});
    tracker.warped({500, 500}, {});
    EXPECT_EQ(tracker.motionTo({810, 500}), PointF(10, 0));
    EXPECT_TRUE(tracker.isWarping({}));
    EXPECT_EQ(tracker.motionTo({507, 498}), PointF(7, -2));
    EXPECT_FALSE(tracker.isWarping({}));
}

} // namespace
} // namespace lumivar::receiver
