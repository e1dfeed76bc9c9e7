/*
 * Plays input events into an injector and compares what reaches a recording sink, written as text.
 * The streamed area is 1000 by 500 pixels and starts at x = 1920, so positions from 0 to 1 land on
 * 1920 to 2919 and 0 to 499. The injector remembers held keys and buttons as well as fractions of
 * motion and scrolling, so the order of events within a test matters. The manual queue supplies
 * the time for the log summaries.
 */
#include "Base/ManualQueue.h"
#include "LumivarSenderKit/session/input/InputInjector.h"
#include "support/FakeDisplays.h"
#include "support/FakeInputSink.h"
#include "support/FakePower.h"

#include <gmock/gmock.h>

#include <limits>

namespace lumivar::sender {
namespace {

using namespace platform;
using enum InputEvent::Kind;
using testing::ElementsAre;
using testing::IsEmpty;

// Zero is a real key code, so it must not be taken for a missing key.
constexpr KeyCode keyA = 0;

struct InputInjectorTest : testing::Test {
    // Taking empties the sink, so each call returns only what was posted since the last one.
    std::vector<std::string> play(std::initializer_list<InputEvent> events) {
        for (const auto& event : events)
            injector.inject(event, area);
        return sink.take();
    }

    /// By so many pixels.
    InputEvent moveBy(double dx, double dy) const {
        // Relative motion travels as a fraction of the area: 0.4 pixels across a width of 1000
        // become dx = 0.0004.
        return {.kind = move, .dx = dx / area.width, .dy = dy / area.height, .relative = true};
    }

    const std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
    test::FakeInputSink sink;
    test::FakePower power;
    test::FakeDisplays displays;
    // Members are built in the order they are declared, so the displays must come before the area,
    // and both before the injector.
    const Rect area = displays.plugIn("Streamed", {{.pixels = {1000, 500}}}).frame;
    InputInjector injector{sink, displays, power, queue};
};

TEST_F(InputInjectorTest, PositionsStayInsideTheArea) {
    // A button event first moves the pointer to its own position: 0.25 of 1000 is 250, which gives
    // 2170, and the y left out is 0.
    EXPECT_THAT(play({{.x = 1, .y = 1}, {.x = -0.5, .y = 7}, {.kind = down, .x = 0.25, .button = 1}}),
                ElementsAre("move 2919,499", "move 1920,499", "move 2170,0", "button 1 down"));
}

TEST_F(InputInjectorTest, RelativeMotionKeepsFractionsCrossesDisplaysAndStopsAtTheEdge) {
    // The first 0.4 rounds to no step, but it is kept, and 0.8 rounds to one pixel. The huge move
    // stops at 2919,499 and its excess is forgotten, so 2000 pixels back give 919, which lies
    // outside the streamed area.
    sink.pointer = {2000, 100};
    EXPECT_THAT(play({moveBy(0.4, 0), moveBy(0.4, 0), moveBy(1e300, 1e300), moveBy(-2000, 0)}),
                ElementsAre("move 2000,100", "move 2001,100", "move 2919,499", "move 919,499"));
    // Something else has moved the pointer. Motion goes on from where it really is, not from the
    // last position posted. The relative button event after it moves nothing, whatever its x and
    // dx say.
    sink.pointer = {50, 50};
    EXPECT_THAT(play({moveBy(5, 5), {.kind = down, .x = 1, .dx = 1, .relative = true}}),
                ElementsAre("move 55,55", "button 0 down"));
}

TEST_F(InputInjectorTest, ScrollingGathersIntoWholeNotches) {
    // The steps build on each other: 0.4 and 0.7 make 1.1, which posts one notch, and precise
    // amounts of -30 and -60 make -90, which posts two. A huge amount is cut to 30 notches and the
    // rest is dropped, or the final 0.5 would post something.
    const std::pair<InputEvent, const char*> steps[] = {
        {{.dy = 0.4}, ""},
        {{.dy = 0.7}, "scroll 0,1"},
        {{.dx = -30, .precise = true}, ""},
        {{.dx = -60, .precise = true}, "scroll -2,0"},
        {{.dx = 1e300, .dy = -1e300}, "scroll 30,-30"},
        {{.dy = 0.5}, ""},
    };
    for (auto [event, expected] : steps) {
        event.kind = scroll;
        const auto posted = play({event});
        // The conditional yields a std::string, so the comparison is by content and not by
        // pointer.
        EXPECT_EQ(posted.empty() ? "" : posted.back(), expected);
    }
}

TEST_F(InputInjectorTest, PreciseScrollingStaysPreciseWhereTheDesktopScrollsSmoothly) {
    // Precise amounts pass through unrounded, up to 1200, and a precise event without any distance
    // posts nothing. Coarse amounts still gather into notches: 0.7 waits until 0.4 brings it to
    // 1.1.
    sink.smooth = true;
    const std::pair<InputEvent, const char*> steps[] = {
        {{.dx = -2.5, .dy = 0.25, .precise = true}, "smooth -2.5,0.25"},
        {{.precise = true}, ""},
        {{.dy = 1e300, .precise = true}, "smooth 0,1200"},
        {{.dy = 0.7}, ""},
        {{.dy = 0.4}, "scroll 0,1"},
    };
    for (auto [event, expected] : steps) {
        event.kind = scroll;
        const auto posted = play({event});
        EXPECT_EQ(posted.empty() ? "" : posted.back(), expected);
    }
}

TEST_F(InputInjectorTest, NonsenseIsDropped) {
    // A button of 1ll << 40 would become button 0 if it were cut to 32 bits, so the range has to
    // be checked first. Releasing a key that is not held posts nothing, and a flags event for a
    // key that is no modifier does not press shift.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THAT(play({{.x = nan},
                      {.kind = scroll, .dy = std::numeric_limits<double>::infinity()},
                      {.kind = down, .button = -1},
                      {.kind = down, .button = 1ll << 40},
                      {.kind = keyDown, .keyCode = 65535},
                      {.kind = keyUp, .keyCode = keyA},
                      {.kind = flags, .keyCode = 40, .flags = Modifier::shift}}),
                IsEmpty());
}

TEST_F(InputInjectorTest, ModifierKeysFollowTheFlagsOfEveryEvent) {
    // Control goes down before the key that needs it, while the function flag posts no key. The
    // last event has lost the control flag, so control is released before the key itself. The
    // repeat posts nothing.
    EXPECT_THAT(play({{.kind = keyDown, .keyCode = keyA, .flags = Modifier::control | Modifier::function},
                      {.kind = keyDown, .keyCode = keyA, .isRepeat = true, .flags = Modifier::control},
                      {.kind = keyUp, .keyCode = keyA}}),
                ElementsAre("key 59 down", "key 0 down", "key 59 up", "key 0 up"));

    // One shift flag stands for both shift keys. When right shift comes again with the flag still
    // set, it can only be going up, because it is already held and the left one keeps the flag
    // alive.
    EXPECT_THAT(play({{.kind = flags, .keyCode = Key::rightShift, .flags = Modifier::shift},
                      {.kind = flags, .keyCode = Key::shift, .flags = Modifier::shift},
                      {.kind = flags, .keyCode = Key::rightShift, .flags = Modifier::shift},
                      {.kind = flags, .keyCode = Key::shift}}),
                ElementsAre("key 60 down", "key 56 down", "key 60 up", "key 56 up"));
}

TEST_F(InputInjectorTest, NothingStaysDown) {
    play({{.kind = down}, {.kind = down, .button = 2}});
    // Bit 2 is set and bit 0 is not, so button 0 must have been released unnoticed. It goes up
    // before the pointer moves, or the move would be a drag.
    EXPECT_THAT(play({{.buttons = 0b100}}), ElementsAre("button 0 up", "move 1920,0"));

    play({{.kind = keyDown, .keyCode = keyA, .flags = Modifier::option}});
    injector.releaseAll();
    // The second call finds nothing held and posts nothing.
    injector.releaseAll();
    EXPECT_THAT(sink.take(), ElementsAre("button 2 up", "key 0 up", "key 58 up"));
}

TEST_F(InputInjectorTest, WarnsOnceAndSumsUpInputOnTheLockScreen) {
    sink.available = false;
    power.setScreenLocked(true);
    testing::internal::CaptureStderr();
    // The first of these events is summed up at once. The next ones are gathered until an event
    // comes 3.1 s later, whose position, 2919, is the one the second summary shows.
    play({{}, {.kind = down}, {.kind = keyDown}, {.kind = scroll}});
    queue->advance(3100ms);
    play({{.x = 1}});
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                testing::MatchesRegex("[^\n]* lacks Accessibility access\n"
                                      "[^\n]* 1 events, 0 keys, 0 clicks; pointer 1920,0 on display 2\n"
                                      "[^\n]* 3 events, 1 keys, 1 clicks; pointer 2919,0 on display 2\n"));
}

// Going there and back shows that no two of these evdev codes share a key code. value() throws,
// and so fails the test, for a code that has no counterpart.
TEST(InputCodes, EveryKeyOfAFullKeyboardComesBackAsItself) {
    // In evdev's numbering: Escape to the keypad's point, the ISO key to F12, and the keys around the arrows.
    for (const auto& [first, last] : {std::pair(1u, 83u), {86, 88}, {96, 100}, {102, 111}, {125, 127}})
        for (unsigned evdev = first; evdev <= last; ++evdev)
            EXPECT_EQ(InputCodes::evdevCode(InputCodes::keyCode(evdev).value()), evdev);
}

} // namespace
} // namespace lumivar::sender
