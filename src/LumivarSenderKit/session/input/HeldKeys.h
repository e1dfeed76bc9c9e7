#pragma once

#include "Platform/input/InputCodes.h"
#include "Platform/input/InputSink.h"

#include <set>

namespace lumivar::sender {

/// The keys that the receiver holds down on this computer. Main queue.
///
/// Each of its events states the modifiers, while the system goes by the modifier keys that are down. The two part when
/// a modifier is pressed or released while another window has the receiver's keyboard, so every event mends the keys.
class HeldKeys {
public:
    explicit HeldKeys(platform::InputSink& sink) : sink_(sink) {}

    /// A key that is down already repeats by itself, so the receiver's repeats add nothing.
    void press(platform::KeyCode key);
    void release(platform::KeyCode key);
    void releaseAll();

    /// A modifier key went down or up, leaving `flags`.
    void modifierChanged(platform::KeyCode key, platform::ModifierFlags flags);
    /// Presses and releases Shift, Control, Option and Command until they are as `flags` says.
    void follow(platform::ModifierFlags flags);

private:
    platform::InputSink& sink_;
    std::set<platform::KeyCode> down_;
};

} // namespace lumivar::sender
