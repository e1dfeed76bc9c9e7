#include "Platform/x11/X11InputSink.h"

#include "Base/Log.h"

#include <fmt/format.h>

#include <cstdlib>
#include <span>
#include <string_view>

#include <X11/XKBlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

namespace lumivar::platform {
namespace {

/// X puts the middle button second, and four directions of the wheel before the further buttons.
constexpr unsigned wheelUp = 4;
constexpr unsigned wheelDown = 5;
constexpr unsigned wheelLeft = 6;
constexpr unsigned wheelRight = 7;

unsigned buttonNumber(int button) {
    constexpr unsigned firstThree[] = {Button1, Button3, Button2};
    return button < 3 ? firstThree[button] : wheelRight + 1 + (button - 3);
}

void turnWheel(Display* display, unsigned direction, int notches) {
    for (int notch = 0; notch < notches; ++notch)
        for (const Bool down : {True, False})
            XTestFakeButtonEvent(display, direction, down, CurrentTime);
}

bool isDown(std::span<const char> bits, int number) {
    return bits[number / 8] >> (number % 8) & 1;
}

/// XTest keeps down what a client pressed after the client has gone, so a copy of ours that was killed leaves its keys
/// and buttons stuck. Only what the XTest devices hold is released, so that what the user holds stays down. Answers
/// how many were released.
int releaseLeftDown(Display* display) {
    int released = 0;
    int count = 0;
    const X11Owned<XIDeviceInfo, XIFreeDeviceInfo> devices(XIQueryDevice(display, XIAllDevices, &count));
    for (const XIDeviceInfo& device : std::span(devices.get(), devices ? count : 0)) {
        const std::string_view name = device.name;
        if (!name.ends_with(" XTEST keyboard") && !name.ends_with(" XTEST pointer")) continue;
        XDevice* opened = XOpenDevice(display, device.deviceid);
        if (!opened) continue;
        const X11Owned<XDeviceState, XFreeDeviceState> state(XQueryDeviceState(display, opened));
        XCloseDevice(display, opened);
        const auto* entry = state ? state->data : nullptr;
        for (int index = 0; state && index < state->num_classes; ++index) {
            if (entry->c_class == KeyClass) {
                const auto& keys = *reinterpret_cast<const XKeyState*>(entry);
                for (int code = 0; code < keys.num_keys; ++code)
                    if (isDown(keys.keys, code)) released += XTestFakeKeyEvent(display, code, False, CurrentTime);
            } else if (entry->c_class == ButtonClass) {
                const auto& buttons = *reinterpret_cast<const XButtonState*>(entry);
                for (int button = 1; button <= buttons.num_buttons; ++button)
                    if (isDown(buttons.buttons, button))
                        released += XTestFakeButtonEvent(display, button, False, CurrentTime);
            }
            entry = reinterpret_cast<const XInputClass*>(reinterpret_cast<const char*>(entry) + entry->length);
        }
    }
    XSync(display, False);
    return released;
}

} // namespace

X11InputSink::X11InputSink() : connection_(X11Connection::openOrLog("input: cannot be posted")) {
    if (connection_ && (connection_->isXwayland() || !connection_->hasExtension(XTestExtensionName))) {
        logLine("input: cannot be posted: it takes Xorg with the XTEST extension");
        connection_.reset();
    }
    if (!connection_) return;
    if (const int released = releaseLeftDown(connection_->get()))
        logLine(fmt::format("input: released {} keys and buttons that an earlier run left down", released));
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
    if (!evdev || *evdev + InputCodes::scanCodeOffset > highestScanCode) return;
    send([&](Display* display) { XTestFakeKeyEvent(display, *evdev + InputCodes::scanCodeOffset, down, CurrentTime); });
}

void X11InputSink::setCapsLock(bool on) {
    // Not by tapping the key, which many people have turned into Control or Escape.
    send([&](Display* display) { XkbLockModifiers(display, XkbUseCoreKbd, LockMask, on ? LockMask : 0); });
}

} // namespace lumivar::platform
