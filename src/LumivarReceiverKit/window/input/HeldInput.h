#pragma once

#include "LumivarCore/wire/InputEvent.h"
#include "Platform/input/InputCodes.h"

#include <set>
#include <vector>

namespace lumivar::receiver {

/// The keys and buttons that the sender has been told are down. Once the window stops getting input it never sees them
/// come up, so it has to say so itself.
class HeldInput {
public:
    void noteSent(const InputEvent& event);
    bool holdsButton() const { return !buttons_.empty(); }

    /// The events that let go of everything, where the pointer last was.
    std::vector<InputEvent> releaseAll();

private:
    std::set<platform::KeyCode> keys_;
    std::set<platform::KeyCode> modifiers_;
    std::set<std::int64_t> buttons_;
    InputEvent lastPointer_;
    platform::ModifierFlags flags_ = 0;
};

} // namespace lumivar::receiver
