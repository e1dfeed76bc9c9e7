/*
 * Locks the pointer over a surface with one protocol object and hears its motion through another,
 * since a locked pointer sends no ordinary motion events. `make` checks that everything needed is
 * there, and the constructor relies on that. The constructor, `setReturn` and the destructor each
 * flush, so that their requests leave at once.
 */
#include "Platform/wayland/WaylandPointerLock.h"

#include "pointer-constraints-unstable-v1-client.h"
#include "relative-pointer-unstable-v1-client.h"

#include "Base/Log.h"

#include <wayland-client.h>

namespace lumivar::platform {
namespace {

WaylandPointerLock& ownerOf(void* data) {
    return *static_cast<WaylandPointerLock*>(data);
}

constexpr zwp_relative_pointer_v1_listener motionListener{
    .relative_motion =
        [](void* data, zwp_relative_pointer_v1*, std::uint32_t, std::uint32_t, wl_fixed_t dx, wl_fixed_t dy, wl_fixed_t,
           wl_fixed_t) {
            // The protocol counts in steps of 1/256: a `dx` of 384 becomes 1.5. The last two
            // arguments, the motion without acceleration, are left out.
            ownerOf(data).relativeMotion({wl_fixed_to_double(dx), wl_fixed_to_double(dy)});
        },
};

/// The lock holds only while the surface has the keyboard and the pointer is over it, which the compositor decides.
constexpr zwp_locked_pointer_v1_listener lockListener{
    .locked = [](void*, zwp_locked_pointer_v1*) { logLine("windows: the desktop holds the pointer in the window"); },
    .unlocked = [](void*, zwp_locked_pointer_v1*) { logLine("windows: the desktop lets the pointer go"); },
};

} // namespace

std::unique_ptr<WaylandPointerLock> WaylandPointerLock::make(const WaylandGlobals& globals, wl_surface* surface,
                                                             std::function<void(PointF)> moved) {
    // The seat's pointer comes and goes with the mouse, so null may be a passing answer and a
    // later call may succeed.
    if (!globals.constraints() || !globals.relativePointers() || !globals.pointer() || !surface) return nullptr;
    return std::make_unique<WaylandPointerLock>(globals, surface, std::move(moved));
}

WaylandPointerLock::WaylandPointerLock(const WaylandGlobals& globals, wl_surface* surface,
                                       std::function<void(PointF)> moved)
    : globals_(globals), surface_(surface), moved_(std::move(moved)) {
    relative_ = zwp_relative_pointer_manager_v1_get_relative_pointer(globals.relativePointers(), globals.pointer());
    zwp_relative_pointer_v1_add_listener(relative_, &motionListener, this);
    // A persistent lock comes back by itself after the user has been elsewhere, as a held pointer should.
    lock_ = zwp_pointer_constraints_v1_lock_pointer(globals.constraints(), surface, globals.pointer(), nullptr,
                                                    ZWP_POINTER_CONSTRAINTS_V1_LIFETIME_PERSISTENT);
    zwp_locked_pointer_v1_add_listener(lock_, &lockListener, this);
    globals_.flush();
}

// Destroying the lock object is what frees the pointer. The globals are held by reference and used
// here, so they must outlive this.
WaylandPointerLock::~WaylandPointerLock() {
    zwp_locked_pointer_v1_destroy(lock_);
    zwp_relative_pointer_v1_destroy(relative_);
    globals_.flush();
}

// Only a hint, which the compositor may ignore. The commit also applies whatever else is pending
// on the surface at that moment.
void WaylandPointerLock::setReturn(PointF location) {
    zwp_locked_pointer_v1_set_cursor_position_hint(lock_, wl_fixed_from_double(location.x),
                                                   wl_fixed_from_double(location.y));
    // The hint belongs to the surface's next state.
    wl_surface_commit(surface_);
    globals_.flush();
}

} // namespace lumivar::platform
