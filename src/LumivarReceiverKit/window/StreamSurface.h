#pragma once

#include "Base/Geometry.h"

namespace lumivar::receiver {

/// The window that a stream is shown in, as those who steer it see it. Places are in points from its top left corner.
/// Main queue.
class StreamSurface {
public:
    enum class Kind {
        /// An ordinary window.
        windowed,
        /// Full screen on one of the user's desktops, so that the others stay within reach.
        space,
        /// Over the whole screen, on every desktop.
        cover,
    };

    virtual ~StreamSurface() = default;

    virtual Kind kind() const = 0;
    /// It has the keyboard.
    virtual bool isKey() const = 0;
    /// Its desktop is the current one, and it has not been set aside.
    virtual bool isOnActiveSpace() const = 0;
    virtual bool isFullScreen() const = 0;
    /// It is on the screen, on the current desktop.
    virtual bool isVisible() const = 0;

    /// Brings it to the front with the keyboard, from any desktop.
    virtual void activate() = 0;
    virtual void askForFullScreen() = 0;

    virtual PointF pointerLocation() const = 0;
    virtual void warpPointer(PointF location) = 0;
    virtual void centrePointer() = 0;
    /// While it is held, the pointer reaches no other window and no edge of the screen. False when another program has
    /// it.
    virtual bool holdPointer() = 0;
    virtual void releasePointer() = 0;

    /// While they are held, the desktop's own shortcuts come to this window as plain keys.
    virtual void holdSystemKeys() = 0;
    virtual void restoreSystemKeys() = 0;
};

} // namespace lumivar::receiver
