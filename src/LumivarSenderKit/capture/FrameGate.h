#pragma once

#include "Base/Clock.h"
#include "LumivarSenderKit/capture/display/CapturedFrame.h"

#include <optional>

namespace lumivar::sender {

/// Holds the newest frame until the frame interval has passed. A plain value.
class FrameGate {
public:
    explicit FrameGate(double frameRate) : interval_(intervalAt(frameRate)) {}

    /// Another rate empties the gate.
    void setFrameRate(double frameRate);

    /// The frame replaces the waiting one and inherits its changes. True if that one was lost to a slow link, not to
    /// the frame interval.
    bool offer(CapturedFrame frame, Instant now);

    bool holdsFrame() const { return pending_.has_value(); }
    /// Zero when a frame is due.
    Duration wait(Instant now) const;
    /// Only while it holds a frame.
    CapturedFrame take(Instant now);
    void clear();

private:
    static Duration intervalAt(double frameRate);

    Duration interval_;
    std::optional<CapturedFrame> pending_;
    std::optional<Instant> lastEmit_;
};

} // namespace lumivar::sender
