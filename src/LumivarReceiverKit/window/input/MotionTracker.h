#pragma once

#include "Base/Clock.h"
#include "Base/Geometry.h"

#include <optional>

namespace lumivar::receiver {

/// Turns the pointer's positions into the hand's motion, which works for any device and keeps the user's acceleration.
///
/// A held pointer is now and then put back in the middle. That warp takes effect some events later, and must not count
/// as motion; as it is long and a hand's step is short, the first position nearer to its target is the first after it.
class MotionTracker {
public:
    void warped(PointF target, Instant now);
    /// Positions are still those from before the warp. One that never arrives is given up.
    bool isWarping(Instant now) const;

    PointF motionTo(PointF location);

private:
    PointF last_;
    std::optional<PointF> target_;
    Instant warpedAt_;
};

} // namespace lumivar::receiver
