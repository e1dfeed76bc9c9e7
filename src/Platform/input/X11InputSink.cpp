/*
 * Posts pointer, wheel and key events to an Xorg server through XTEST, and sets Caps Lock through
 * XKB. The constructor keeps its connection only where posting can work, and the posting methods
 * go through `send`, which does nothing without one. Buttons and keys are translated from the
 * peers' numbers to X's on the way.
 */
#include "Platform/input/X11InputSink.h"

#include "Base/Log.h"

#include <cstdlib>

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>

namespace lumivar::platform {
namespace {

/// X puts the middle button second, and four directions of the wheel before the further buttons.
constexpr unsigned wheelUp = 4;
constexpr unsigned wheelDown = 5;
constexpr unsigned wheelLeft = 6;
constexpr unsigned wheelRight = 7;

// Button 1 gives Button3, 2 gives Button2, and from 3 on the wheel's numbers are skipped: 3 gives
// 8 and 4 gives 9. A negative number would index before the array, so `setButton` stops it first.
unsigned buttonNumber(int button) {
    constexpr unsigned firstThree[] = {Button1, Button3, Button2};
    return button < 3 ? firstThree[button] : wheelRight + 1 + (button - 3);
}

// X knows a notch as a press and release of the direction's button. Zero notches post nothing, so
// `scroll` need not ask which axis moved.
void turnWheel(Display* display, unsigned direction, int notches) {
    for (int notch = 0; notch < notches; ++notch)
        for (const Bool down : {True, False})
            XTestFakeButtonEvent(display, direction, down, CurrentTime);
}

} // namespace

X11InputSink::X11InputSink() : connection_(X11Connection::openOrLog("input: cannot be posted")) {
    if (connection_ && (connection_->isXwayland() || !connection_->hasExtension(XTestExtensionName))) {
        logLine("input: cannot be posted: it takes Xorg with the XTEST extension");
        connection_.reset();
    }
}

template <class Request>
void X11InputSink::send(Request request) {
    if (!connection_) return;
    auto* display = connection_->get();
    request(display);
    // This flushes the request, and drops the keymap notices that the server sends unasked.
    for (XEvent event; XPending(display) > 0;)
        XNextEvent(display, &event);
}

std::optional<Point> X11InputSink::pointerLocation() {
    return connection_ ? connection_->pointerLocation() : std::nullopt;
}

void X11InputSink::movePointer(Point location) {
    send([&](Display* display) {
        XTestFakeMotionEvent(display, DefaultScreen(display), location.x, location.y, CurrentTime);
    });
}

void X11InputSink::setButton(int button, bool down) {
    if (button >= 0)
        send([&](Display* display) { XTestFakeButtonEvent(display, buttonNumber(button), down, CurrentTime); });
}

void X11InputSink::scroll(int horizontal, int vertical) {
    send([&](Display* display) {
        turnWheel(display, vertical > 0 ? wheelUp : wheelDown, std::abs(vertical));
        turnWheel(display, horizontal > 0 ? wheelLeft : wheelRight, std::abs(horizontal));
    });
}

void X11InputSink::setKey(KeyCode key, bool down) {
    constexpr unsigned highestScanCode = 255;
    const auto evdev = InputCodes::evdevCode(key);
    // X's key codes end at 255, so evdev codes above 247 cannot be posted. KEY_A, 30, goes out as
    // 38, while KEY_FN, 464, is dropped.
    if (!evdev || *evdev + InputCodes::scanCodeOffset > highestScanCode) return;
    send([&](Display* display) { XTestFakeKeyEvent(display, *evdev + InputCodes::scanCodeOffset, down, CurrentTime); });
}

// Sets the lock to a given state, so a repeated call changes nothing. The mask names LockMask
// alone, which leaves other locks such as Num Lock as they are.
void X11InputSink::setCapsLock(bool on) {
    // Not by tapping the key, which many people have turned into Control or Escape.
    send([&](Display* display) { XkbLockModifiers(display, XkbUseCoreKbd, LockMask, on ? LockMask : 0); });
}

} // namespace lumivar::platform
