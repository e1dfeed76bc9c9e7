/*
 * Mirrors what the sender believes is down, so `noteSent` has to see each event that is sent.
 * `releaseAll` turns that into releases and empties the sets, so a second call in a row answers
 * none.
 */
#include "LumivarReceiverKit/window/input/HeldInput.h"

#include <utility>

namespace lumivar::receiver {

using Kind = InputEvent::Kind;
using platform::InputCodes::modifierFlag;

void HeldInput::noteSent(const InputEvent& event) {
    flags_ = event.flags;
    switch (event.kind) {
    case Kind::keyDown: keys_.insert(event.keyCode); return;
    case Kind::keyUp: keys_.erase(event.keyCode); return;
    case Kind::flags:
        // Caps Lock is a state, and not a key that is held.
        if (event.keyCode != platform::Key::capsLock) modifiers_.insert(event.keyCode);
        // The event does not say whether the key went down or up, so its flags decide: a released
        // key, just inserted above, goes again once its flag is clear.
        std::erase_if(modifiers_, [&](auto key) { return !(flags_ & modifierFlag(key)); });
        return;
    case Kind::down: buttons_.insert(event.button); break;
    case Kind::up: buttons_.erase(event.button); break;
    case Kind::move:
    case Kind::scroll: break;
    }
    // Key events have returned by now, so this keeps the last pointer place for the releases.
    lastPointer_ = event;
}

std::vector<InputEvent> HeldInput::releaseAll() {
    std::vector<InputEvent> releases;
    for (const std::int64_t button : std::exchange(buttons_, {}))
        releases.push_back({.kind = Kind::up,
                            .x = lastPointer_.x,
                            .y = lastPointer_.y,
                            .button = button,
                            .clicks = 1,
                            .flags = flags_,
                            .relative = lastPointer_.relative});
    for (const platform::KeyCode key : std::exchange(keys_, {}))
        releases.push_back({.kind = Kind::keyUp, .keyCode = key, .flags = flags_});
    // Modifiers go last, each release carrying the flags that remain after it.
    for (const platform::KeyCode key : std::exchange(modifiers_, {})) {
        flags_ &= ~modifierFlag(key);
        releases.push_back({.kind = Kind::flags, .keyCode = key, .flags = flags_});
    }
    return releases;
}

} // namespace lumivar::receiver
