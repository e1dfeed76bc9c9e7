#pragma once

#include "Base/Geometry.h"
#include "Base/Signal.h"
#include "Platform/window/NativeWindow.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace lumivar::platform {

/// What the toolkit calls a window's native identifier.
using WindowID = std::uint32_t;

/// What the toolkit does not tell or ask: the virtual desktops, and a window's place among them. A desktop without a
/// window manager has one of them. Main queue.
class WindowManager {
public:
    enum class Direction { left, right };

    /// The colours of the panel that holds the tray, each 0xRRGGBB, where the desktop tells them.
    struct PanelColours {
        /// The colour that the tray asks its icons to take.
        std::optional<std::uint32_t> ink;
        /// The panel's own.
        std::optional<std::uint32_t> background;
        friend bool operator==(const PanelColours&, const PanelColours&) = default;
    };

    /// What the desktop keeps for one window for as long as this lives.
    class Hold {
    public:
        virtual ~Hold() = default;
    };

    /// The pointer, held still over one window by the desktop itself, which tells only the hand's motion meanwhile.
    class PointerLock : public Hold {
    public:
        /// Where the pointer appears when the lock ends, in points from the window's top left corner.
        virtual void setReturn(PointF location) = 0;
    };

    virtual ~WindowManager() = default;

    /// What draws into the window past the toolkit. The window must be shown.
    virtual NativeWindow nativeWindow(WindowID window) = 0;

    /// Before a window is first shown whose contents the toolkit does not draw.
    virtual void prepare(WindowID window, bool onAllDesktops) = 0;

    /// Leaves a window out of the taskbar and the pager, which some desktops list every window in that does not ask to
    /// be left out, tool windows too. Before each time that it is shown.
    virtual void keepOffTaskbar(WindowID /*window*/) {}

    virtual PanelColours panelColours() { return {}; }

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

    /// Holds the pointer in the window, where the desktop has its own way to; `moved` hears each motion in points.
    /// Null where it has none, and a grab of the toolkit's serves.
    virtual std::unique_ptr<PointerLock> lockPointer(WindowID /*window*/, std::function<void(PointF)> /*moved*/) {
        return nullptr;
    }
    /// Has the desktop's own shortcuts come to the window as plain keys while it has the keyboard, where the desktop
    /// lets a window ask for that. Null where it does not, and a keyboard grab of the toolkit's serves.
    virtual std::unique_ptr<Hold> holdShortcuts(WindowID /*window*/) { return nullptr; }
    /// A trackpad's scrolling comes in pixels, and only a wheel's in notches.
    virtual bool scrollsInPixels() const { return false; }

    /// Another desktop or another window came to the front, or the desktop can now hold the pointer where it could
    /// not, or no longer can.
    const Signal<>& changed() const { return changed_; }

protected:
    Signal<> changed_;
};

} // namespace lumivar::platform
