#pragma once

#include "LumivarReceiverKit/window/input/LocalEvent.h"
#include "Platform/input/InputCodes.h"

#include <QtCore/qnamespace.h>

#include <optional>
#include <set>

class QEvent;
class QKeyEvent;
class QSinglePointEvent;

namespace lumivar::receiver {

/// Turns the toolkit's events into the sender's key codes, modifier flags and button numbers. Main queue.
class EventTranslator {
public:
    /// `pixelScrolling`: the desktop tells a trackpad's scrolling in pixels, and only a wheel's in notches.
    explicit EventTranslator(bool pixelScrolling = false) : pixelScrolling_(pixelScrolling) {}

    /// Absent for what is no input, or has no counterpart. The `motion` is left to the caller.
    std::optional<LocalEvent> translate(const QEvent& event);
    /// A move of a locked pointer, which the toolkit does not see; its place and motion are left to the caller.
    LocalEvent lockedMotion(Qt::MouseButtons buttons, Qt::KeyboardModifiers held) const;

private:
    std::optional<LocalEvent> key(const QKeyEvent& event, bool pressed);
    LocalEvent pointer(const QSinglePointEvent& event, InputEvent::Kind kind) const;
    platform::ModifierFlags pointerFlags(Qt::KeyboardModifiers held) const;

    const bool pixelScrolling_;
    /// The left and the right key share a flag, which stays while either is down.
    std::set<platform::KeyCode> modifiersDown_;
    /// Those that the window has seen go down and not yet come up, since it last had the keyboard.
    std::set<platform::KeyCode> keysDown_;
    /// Only key events tell of it.
    platform::ModifierFlags capsLock_ = 0;
};

} // namespace lumivar::receiver
