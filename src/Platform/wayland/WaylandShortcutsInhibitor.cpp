/*
 * Asks the compositor to leave its shortcuts to one surface and tracks whether it does. `make`
 * checks that the request can be made, the constructor sends it, and the answer comes later as an
 * event that reaches `activeChanged` through the listener.
 */
#include "Platform/wayland/WaylandShortcutsInhibitor.h"

#include "keyboard-shortcuts-inhibit-unstable-v1-client.h"

#include "Base/Log.h"

#include <wayland-client.h>

namespace lumivar::platform {
namespace {

constexpr zwp_keyboard_shortcuts_inhibitor_v1_listener listener{
    .active =
        [](void* data, zwp_keyboard_shortcuts_inhibitor_v1*) {
            static_cast<WaylandShortcutsInhibitor*>(data)->activeChanged(true);
        },
    .inactive =
        [](void* data, zwp_keyboard_shortcuts_inhibitor_v1*) {
            static_cast<WaylandShortcutsInhibitor*>(data)->activeChanged(false);
        },
};

} // namespace

std::unique_ptr<WaylandShortcutsInhibitor> WaylandShortcutsInhibitor::make(const WaylandGlobals& globals,
                                                                           wl_surface* surface) {
    // The request names a seat, so without one there is nothing to ask for, even where the
    // protocol is offered.
    if (!globals.shortcutsInhibitors() || !globals.seat() || !surface) return nullptr;
    return std::make_unique<WaylandShortcutsInhibitor>(globals, surface);
}

WaylandShortcutsInhibitor::WaylandShortcutsInhibitor(const WaylandGlobals& globals, wl_surface* surface)
    : globals_(globals), inhibitor_(zwp_keyboard_shortcuts_inhibit_manager_v1_inhibit_shortcuts(
                             globals.shortcutsInhibitors(), surface, globals.seat())) {
    zwp_keyboard_shortcuts_inhibitor_v1_add_listener(inhibitor_, &listener, this);
    globals_.flush();
}

/// The user may have refused them, or taken them back with the compositor's own key.
void WaylandShortcutsInhibitor::activeChanged(bool active) {
    // Only these events change the flag, so it stays false from construction until the compositor
    // agrees, and for good if it refuses.
    active_ = active;
    logLine(active ? "windows: the desktop hands its shortcuts to the window"
                   : "windows: the desktop keeps its shortcuts from the window");
}

// Destroying the object gives the shortcuts back to the compositor. The globals must still be
// alive here, for the flush.
WaylandShortcutsInhibitor::~WaylandShortcutsInhibitor() {
    zwp_keyboard_shortcuts_inhibitor_v1_destroy(inhibitor_);
    globals_.flush();
}

} // namespace lumivar::platform
