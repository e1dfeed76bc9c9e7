#pragma once

#include "Base/Signal.h"

#include <cstdint>

namespace lumivar::platform {

/// What the toolkit calls a window's native identifier.
using WindowID = std::uint32_t;

/// What the toolkit does not tell or ask: the virtual desktops, and a window's place among them. A desktop without a
/// window manager has one of them. Main queue.
class WindowManager {
public:
    enum class Direction { left, right };

    virtual ~WindowManager() = default;

    /// Before a window is first shown whose contents the toolkit does not draw.
    virtual void prepare(WindowID window, bool onAllDesktops) = 0;

    /// False also while the window is set aside.
    virtual bool isOnCurrentDesktop(WindowID window) = 0;
    /// Goes to the window's desktop, raises it and gives it the keyboard, whatever the user was doing.
    virtual void activate(WindowID window) = 0;
    /// Asking twice does no harm.
    virtual void makeFullScreen(WindowID window) = 0;
    /// Gets the window out of the user's way, until they ask for it again.
    virtual void setAside(WindowID window) = 0;
    /// Goes to the neighbouring desktop, round the end of the row. False when there is no other.
    virtual bool switchDesktop(Direction direction) = 0;

    /// The user has turned the desktop's animations off.
    virtual bool prefersReducedMotion() = 0;

    /// Another desktop or another window came to the front.
    const Signal<>& changed() const { return changed_; }

protected:
    Signal<> changed_;
};

} // namespace lumivar::platform
