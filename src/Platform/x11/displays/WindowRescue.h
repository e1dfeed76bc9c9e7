#pragma once

#include "Base/Geometry.h"
#include "Platform/x11/X11Connection.h"

#include <optional>
#include <vector>

namespace lumivar::platform {

/// Keeps the windows on the screens when a display goes, as macOS does by itself: X window managers leave the windows
/// of a display that goes where they were, all but a few pixels off the screen, and those of a display that moves
/// where it was. It speaks EWMH, so without a window manager the windows stay as they are. On its connection's queue.
class WindowRescue {
public:
    /// A display that stays, in pixels of the X screen before the change and after it.
    struct Stay {
        Rect before;
        Rect after;
        /// The part of `after` that the panels leave free.
        Rect usable;
    };

    /// Where the window whose frame is `frame` goes, or nothing when it stays as it is. A window belongs to the display
    /// that holds most of it. It keeps its place on that display and its size where that fits, wholly within the usable
    /// part; the first display that stays takes the windows of the one that goes.
    static std::optional<Rect> placeOf(Rect frame, Rect leaving, const std::vector<Stay>& staying);

    /// Reads the windows and the panels' room, before the change.
    explicit WindowRescue(X11Connection& connection);

    /// After the change: moves the windows, the display that takes those of `leaving` first among `staying`, whose
    /// `usable` areas it fills in. Errors pass unreported: a window may go meanwhile.
    void apply(Rect leaving, std::vector<Stay> staying);

private:
    struct Window {
        unsigned long id = 0;
        /// With the window manager's frame.
        Rect frame;
        /// Maximised and full-screen states, which would keep it where it is.
        std::vector<unsigned long> held;
    };

    struct Extents {
        int left = 0;
        int right = 0;
        int top = 0;
        int bottom = 0;
    };

    unsigned long atom(const char* name) const;
    /// The window manager's frame around the window as it is now.
    Extents extentsOf(unsigned long window) const;
    void ask(unsigned long window, const char* request, std::vector<long> arguments) const;
    /// Asks for the states to be taken away or given back, two in each message as EWMH allows.
    void changeStates(const Window& window, long action) const;
    /// Waits a moment for the window manager to have taken the held states away.
    void awaitReleased(const std::vector<const Window*>& windows) const;
    void move(const Window& window, Rect to) const;

    X11Connection& connection_;
    std::vector<Window> windows_;
    Rect workArea_;
};

} // namespace lumivar::platform
