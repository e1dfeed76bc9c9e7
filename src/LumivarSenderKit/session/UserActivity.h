#pragma once

#include "Base/Clock.h"

#include <optional>
#include <string>

namespace lumivar::platform {
class Power;
}

namespace lumivar::sender {

/// Tells the system that somebody is at the receiver, which wakes this computer's displays. A moving mouse would say so
/// hundreds of times a second, so unforced declarations are thinned out. Main queue.
class UserActivity {
public:
    void declare(platform::Power& power, Instant now, const std::string& reason, bool force);

private:
    std::optional<Instant> last_;
};

} // namespace lumivar::sender
