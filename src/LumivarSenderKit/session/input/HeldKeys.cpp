#include "LumivarSenderKit/session/input/HeldKeys.h"

#include <utility>

namespace lumivar::sender {
namespace {

using namespace platform;

struct ModifierKeys {
    ModifierFlags flag;
    KeyCode left;
    KeyCode right;
};

/// Caps Lock is a state, not a held key. The keyboard itself handles Function, and the system never sees it.
constexpr ModifierKeys modifiers[] = {
    {Modifier::shift, Key::shift, Key::rightShift},
    {Modifier::control, Key::control, Key::rightControl},
    {Modifier::option, Key::option, Key::rightOption},
    {Modifier::command, Key::command, Key::rightCommand},
};

} // namespace

void HeldKeys::press(KeyCode key) {
    if (InputCodes::evdevCode(key) && down_.insert(key).second) sink_.setKey(key, true);
}

void HeldKeys::release(KeyCode key) {
    if (down_.erase(key)) sink_.setKey(key, false);
}

void HeldKeys::releaseAll() {
    for (const KeyCode key : std::exchange(down_, {}))
        sink_.setKey(key, false);
}

void HeldKeys::modifierChanged(KeyCode key, ModifierFlags flags) {
    for (const auto& [flag, left, right] : modifiers) {
        if ((key != left && key != right) || !(flags & flag)) continue;
        // With both keys of a pair down, the flag stays set when one of them goes up.
        if (down_.contains(left) && down_.contains(right))
            release(key);
        else
            press(key);
    }
    follow(flags);
}

void HeldKeys::follow(ModifierFlags flags) {
    for (const auto& [flag, left, right] : modifiers) {
        if (!(flags & flag)) {
            release(left);
            release(right);
        } else if (!down_.contains(right)) {
            press(left);
        }
    }
}

} // namespace lumivar::sender
