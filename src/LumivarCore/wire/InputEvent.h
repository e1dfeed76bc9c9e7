#pragma once

#include "LumivarCore/wire/RawValue.h"
#include "LumivarCore/wire/Record.h"

#include <cstdint>
#include <optional>

namespace lumivar {

/// One keyboard, mouse or scroll event on its way to the sender. A field that does not apply to the kind is 0 or false.
struct InputEvent {
    /// `flags` is the press or release of a modifier key.
    enum class Kind { move, down, up, scroll, keyDown, keyUp, flags };

    Kind kind = Kind::move;
    /// The pointer as a fraction of the picture from its top left corner, so the two screens need not match.
    double x = 0;
    double y = 0;
    /// For `down` and `up`: 0 is the primary button, 1 the secondary.
    std::int64_t button = 0;
    std::int64_t clicks = 0;
    /// For `move`: one bit for each button held.
    std::int64_t buttons = 0;
    /// The amount of a `scroll`, or the motion of a relative `move` as a fraction of the picture.
    double dx = 0;
    double dy = 0;
    /// A `scroll` counts points, not lines.
    bool precise = false;
    /// A virtual key code of the protocol, not of the local window system; so are the modifier bits in `flags`.
    std::uint16_t keyCode = 0;
    bool isRepeat = false;
    std::uint64_t flags = 0;
    /// True while the receiver has captured its pointer and reports motion rather than position.
    std::optional<bool> relative;

    LUMIVAR_RECORD(InputEvent, kind, x, y, button, clicks, buttons, dx, dy, precise, keyCode, isRepeat, flags,
                   relative);
};

constexpr auto rawTexts(InputEvent::Kind) {
    return std::array{"move", "down", "up", "scroll", "keyDown", "keyUp", "flags"};
}

} // namespace lumivar
