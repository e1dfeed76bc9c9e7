#pragma once

#include "LumivarSenderKit/capture/display/VirtualDisplay.h"

#include <optional>
#include <stdexcept>

namespace lumivar::test {

/// Adds a display through a desktop that makes it at once, as RandR and the fakes do; throws why there is none.
inline std::shared_ptr<sender::VirtualDisplay> addedNow(platform::Displays& displays,
                                                        sender::VirtualDisplay::Settings settings) {
    std::shared_ptr<sender::VirtualDisplay> added;
    std::optional<sender::VirtualDisplayError> refusal;
    bool answered = false;
    sender::VirtualDisplay::add(displays, std::move(settings), [&](auto display, const auto& error) {
        added = std::move(display);
        refusal = error;
        answered = true;
    });
    if (!answered) throw std::logic_error("the desktop did not add the display at once");
    if (refusal) throw *refusal;
    return added;
}

/// Whether the display took the size, from a desktop that switches at once.
inline bool modeSetNow(sender::VirtualDisplay& display, PixelSize points) {
    std::optional<bool> shown;
    display.setMode(points, [&](bool switched) { shown = switched; });
    if (!shown) throw std::logic_error("the desktop did not switch the display at once");
    return *shown;
}

} // namespace lumivar::test
