#pragma once

#include "Base/Clock.h"

namespace lumivar::receiver {

/// Sums the time of the drawing's stages over the frames of a stream, and logs their means once a second, for the
/// benchmark and for whoever tunes the pipeline. Under the renderer's drawing lock.
class StageLog {
public:
    void add(Duration debanding, Duration presenting, Instant now);

private:
    Duration debanding_{};
    Duration presenting_{};
    int frames_ = 0;
    /// None before the first frame, whose second logs nothing.
    Instant since_{};
};

} // namespace lumivar::receiver
