#pragma once

#include "Base/Clock.h"
#include "Base/Geometry.h"
#include "LumivarCore/wire/InputEvent.h"

namespace lumivar::receiver {

/// Something done with the receiver's keyboard or mouse in the stream window.
struct LocalEvent {
    /// What the devices tell, in the sender's terms. Where it happens in the picture is still open.
    InputEvent input;
    /// In points from the window's top left corner.
    PointF location{};
    /// Of a `move`, in points.
    PointF motion{};
    Duration timestamp{};
    /// The key's letter in the receiver's layout, in lower case; else 0.
    char letter = 0;

    bool isKey() const {
        using enum InputEvent::Kind;
        return input.kind == keyDown || input.kind == keyUp || input.kind == flags;
    }
};

} // namespace lumivar::receiver
