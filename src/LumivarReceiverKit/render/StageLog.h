#pragma once

#include "Base/Clock.h"

namespace lumivar::receiver {

/// Sums the time of the drawing's stages over the frames of a stream, and logs their means once a second, for the
/// benchmark and for whoever tunes the pipeline. A line holds the frames of one second, logged when the first frame
/// after it comes: a frame after a rest is not averaged with those drawn before it. Under the renderer's drawing lock.
class StageLog {
public:
    /// A frame that was read and waited this long for its decoding: the read gate, the session and the decode queue.
    void addWaiting(Duration waiting, Instant now);
    void add(Duration debanding, Duration presenting, Instant now);

private:
    /// Logs the second that began at `since_` once it is over, and begins the next one at `now`.
    void roll(Instant now);

    Duration waiting_{};
    int waited_ = 0;
    Duration debanding_{};
    Duration presenting_{};
    int frames_ = 0;
    /// None before the first frame.
    Instant since_{};
};

} // namespace lumivar::receiver
