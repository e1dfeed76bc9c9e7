/*
 * Sends events through the injector and the X11 sink to a running X server, and checks what
 * arrives at a focused window on a newly added display. The server delivers input in its own time,
 * so the tests poll for it instead of expecting it at once. Two further tests read the server's
 * idle times and the keys and buttons it still holds.
 */
#include "LumivarSenderKit/session/input/InputInjector.h"
#include "Platform/x11/X11InputIdle.h"
#include "Platform/x11/X11InputSink.h"
#include "Platform/x11/displays/X11Displays.h"
#include "support/AddedNow.h"
#include "support/FakePower.h"
#include "support/X11TestWindow.h"

#include <algorithm>

namespace lumivar::sender {
namespace {

using namespace platform;
using enum InputEvent::Kind;
using test::eventually;
using testing::ElementsAreArray;

/// Whether the X server holds a key or a mouse button down.
bool anythingHeld(Display* display) {
    // XQueryKeymap fills 32 bytes with one bit for each of 256 key codes.
    char keys[32] = {};
    XQueryKeymap(display, keys);
    Window root = None, child = None;
    int x = 0, y = 0, windowX = 0, windowY = 0;
    unsigned mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX, &windowY, &mask);
    // The pointer's mask also carries modifiers such as Shift, so only the button bits are picked
    // out.
    constexpr unsigned buttons = Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask;
    return std::ranges::any_of(keys, [](char bits) { return bits != 0; }) || (mask & buttons) != 0;
}

struct X11InputTest : testing::Test {
    // Key events go to the window that has the focus, so this comes before any typing.
    X11InputTest() { window.focus(); }

    void play(std::initializer_list<InputEvent> events) {
        for (const auto& event : events)
            injector.inject(event, area);
    }

    void type(platform::KeyCode key, ModifierFlags modifiers = 0) {
        play({{.kind = keyDown, .keyCode = key, .flags = modifiers},
              {.kind = keyUp, .keyCode = key, .flags = modifiers}});
    }

    void expectInput(const std::vector<std::string>& expected) {
        // Waits for the number of entries, then compares the whole list, so a surplus entry that
        // has arrived fails too.
        EXPECT_TRUE(eventually([&] { return window.input().size() >= expected.size(); }));
        EXPECT_THAT(window.input(), ElementsAreArray(expected));
    }

    const std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
    X11Displays displays{queue};
    // With 801 by 601 pixels, the last one is 800,600 and a quarter and a half fall on whole
    // numbers: 0.25 gives x = 200 and 0.5 gives y = 300.
    const Rect area = displays.find(test::addedNow(displays, {.name = "Driven", .modes = {{801, 601}}}))->frame;
    test::X11TestWindow window{area};
    X11InputSink sink;
    test::FakePower power;
    InputInjector injector{sink, displays, power, queue};
};

TEST_F(X11InputTest, TypingArrivesWithItsModifiers) {
    type(4, Modifier::shift);
    type(34);
    type(8, Modifier::control);
    // Caps Lock comes as a flag, not as a key press. The next event lacks the flag, so the lock
    // must be off again for a small letter to arrive.
    type(0, Modifier::capsLock);
    type(0);
    type(Key::leftArrow, Modifier::function);
    expectInput({"key H", "key i", "key Control+c", "key A", "key a", "key Left"});
}

TEST_F(X11InputTest, ClicksDragsAndScrollingArrive) {
    // X11 reports the wheel as buttons: dy = -1 arrives as button 5 and dx = 1 as button 6.
    // Buttons 4 to 7 are thus taken, and the injector's button 3 becomes 8. The move with buttons
    // = 1 keeps button 0 down, which makes it a drag.
    play({{.kind = down, .x = 0.25, .y = 0.5},
          {.x = 1, .y = 1, .buttons = 1},
          {.kind = up, .x = 1, .y = 1},
          {.kind = scroll, .dx = 1, .dy = -1},
          {.kind = down, .button = 1}});
    // Button 1 is still down here, so this call is what produces "release 3".
    injector.releaseAll();
    play({{.kind = down, .button = 3}, {.kind = up, .button = 3}});
    expectInput({"press 1 at 200,300", "drag to 800,600", "release 1", "press 5 at 0,0", "release 5", "press 6 at 0,0",
                 "release 6", "press 3 at 0,0", "release 3", "press 8 at 0,0", "release 8"});
}

TEST_F(X11InputTest, IdleTimesTellKeysFromThePointer) {
    // Created before the typing, and still without a pointer time once the key has been noticed.
    const X11InputIdle idle(queue);
    type(0);
    ASSERT_TRUE(eventually(*queue, [&] { return idle.sinceKey(); }));
    EXPECT_FALSE(idle.sincePointer());

    queue->advance(5s);
    sink.nudgePointer();
    ASSERT_TRUE(eventually(*queue, [&] { return idle.sincePointer(); }));
    EXPECT_EQ(idle.sinceKey(), 5s);
    // The time since any input follows the newest of the two, here the pointer.
    EXPECT_EQ(idle.sinceAnyInput(), 0s);
}

TEST_F(X11InputTest, WhatAKilledCopyHeldDownIsReleasedByTheNext) {
    {
        // Its connection closes with the key and the button down, as a killed process's does.
        X11InputSink killed;
        killed.setKey(Key::shift, true);
        killed.setButton(0, true);
    }
    // Makes sure that the server really holds something, or the check at the end would pass
    // without proving anything.
    ASSERT_TRUE(eventually([&] { return anythingHeld(window.display()); }));
    // Merely creating a sink must release what was left behind. The fixture's own sink is older
    // than the killed one, so it cannot have done so.
    const X11InputSink next;
    EXPECT_TRUE(eventually([&] { return !anythingHeld(window.display()); }));
}

} // namespace
} // namespace lumivar::sender
