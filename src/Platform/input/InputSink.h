#pragma once

#include "Base/Geometry.h"
#include "Platform/input/InputCodes.h"

#include <optional>

namespace lumivar::platform {

/// A keyboard and mouse that the app plays. Like real ones they have state: a key that is pressed stays down, and
/// repeats, until it is released. What this desktop has no key or button for is ignored. Main queue.
class InputSink {
public:
    virtual ~InputSink() = default;

    /// Whether this desktop lets the app post input.
    virtual bool isAvailable() const = 0;

    /// On the desktop.
    virtual std::optional<Point> pointerLocation() = 0;
    virtual void movePointer(Point location) = 0;
    /// 0 is the primary button, 1 the secondary, 2 the middle, 3 back and 4 forward.
    virtual void setButton(int button, bool down) = 0;
    /// In notches of a wheel; positive is up, and left.
    virtual void scroll(int horizontal, int vertical) = 0;
    /// Whether `scrollSmoothly` keeps a precise scroll, as from a touchpad, precise here. A desktop that scrolls only
    /// by notches leaves both as they are, and is sent `scroll` instead.
    virtual bool scrollsSmoothly() const { return false; }
    /// In points; positive is up, and left.
    virtual void scrollSmoothly(PointF /*points*/) {}

    virtual void setKey(KeyCode key, bool down) = 0;
    virtual void setCapsLock(bool on) = 0;

    /// Counts as a movement of the pointer, which wakes the displays, and leaves it where it is.
    void nudgePointer() {
        if (const auto location = pointerLocation()) movePointer(*location);
    }
};

} // namespace lumivar::platform
