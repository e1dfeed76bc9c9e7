#pragma once

#include "Base/Geometry.h"
#include "Platform/wayland/WaylandGlobals.h"

#include <functional>

struct wl_surface;
struct zwp_locked_pointer_v1;
struct zwp_relative_pointer_v1;

namespace lumivar::platform {

/// Asks the compositor to hold the pointer still over one surface, and hears the hand's motion meanwhile. The lock
/// comes and goes with the surface's focus, for as long as this lives. Main queue.
class WaylandPointerLock {
public:
    /// `moved` hears each motion in the surface's points, with the user's acceleration. Null when the compositor offers
    /// no lock or no relative motion.
    static std::unique_ptr<WaylandPointerLock> make(const WaylandGlobals& globals, wl_surface* surface,
                                                    std::function<void(PointF)> moved);
    WaylandPointerLock(const WaylandGlobals& globals, wl_surface* surface, std::function<void(PointF)> moved);
    ~WaylandPointerLock();
    WaylandPointerLock(const WaylandPointerLock&) = delete;
    WaylandPointerLock& operator=(const WaylandPointerLock&) = delete;

    /// Where the pointer appears when the lock ends, in the surface's points.
    void setReturn(PointF location);

    /// For the listener.
    void relativeMotion(PointF motion) { moved_(motion); }

private:
    const WaylandGlobals& globals_;
    wl_surface* surface_;
    std::function<void(PointF)> moved_;
    zwp_locked_pointer_v1* lock_ = nullptr;
    zwp_relative_pointer_v1* relative_ = nullptr;
};

} // namespace lumivar::platform
