#pragma once

#include "Base/Clock.h"

#include <vector>

namespace lumivar::platform {

/// The processes of this user that run one app.
class RunningCopies {
public:
    struct Copy {
        int pid = 0;
        bool finishedLaunching = false;
    };

    virtual ~RunningCopies() = default;

    /// All but this process, by ascending process id.
    virtual std::vector<Copy> others() const = 0;
    /// Makes this process known to the others for as long as it runs.
    virtual void announce(bool finishedLaunching) = 0;
    /// Asks the copies to quit, waits for them, and kills those that still run after the grace.
    virtual void terminate(const std::vector<Copy>& copies, Duration grace) = 0;
};

} // namespace lumivar::platform
