#pragma once

#include "Base/Clock.h"

namespace lumivar::receiver {

/// Sums the time of the drawing's stages over the frames of a stream, and logs their means once a second, for the
/// benchmark and for whoever tunes the pipeline. Under the renderer's drawing lock.
class StageLog {
public:
    /// A frame that was read and waited this long for its decoding: the read gate, the session and the decode queue.
    void addWaiting(Duration waiting);
    void add(Duration debanding, Duration presenting, Instant now);

private:
    Duration waiting_{};
    int waited_ = 0;
    Duration debanding_{};
    Duration presenting_{};
    int frames_ = 0;
    /// None before the first frame, whose second logs nothing.
    Instant since_{};
};

} // namespace lumivar::receiver
