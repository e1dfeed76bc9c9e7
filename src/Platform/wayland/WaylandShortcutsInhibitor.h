#pragma once

#include "Platform/wayland/WaylandGlobals.h"

#include <memory>

struct wl_surface;
struct zwp_keyboard_shortcuts_inhibitor_v1;

namespace lumivar::platform {

/// Asks the compositor to pass its own shortcuts to one surface as plain keys while it has the keyboard, for as long as
/// this lives. The compositor may ask the user first, or refuse. Main queue.
class WaylandShortcutsInhibitor {
public:
    /// Null when the compositor has no such request.
    static std::unique_ptr<WaylandShortcutsInhibitor> make(const WaylandGlobals& globals, wl_surface* surface);
    WaylandShortcutsInhibitor(const WaylandGlobals& globals, wl_surface* surface);
    ~WaylandShortcutsInhibitor();
    WaylandShortcutsInhibitor(const WaylandShortcutsInhibitor&) = delete;
    WaylandShortcutsInhibitor& operator=(const WaylandShortcutsInhibitor&) = delete;

    /// The shortcuts come to the surface now.
    bool isActive() const { return active_; }
    /// For the listener.
    void activeChanged(bool active);

private:
    const WaylandGlobals& globals_;
    zwp_keyboard_shortcuts_inhibitor_v1* inhibitor_;
    bool active_ = false;
};

} // namespace lumivar::platform
