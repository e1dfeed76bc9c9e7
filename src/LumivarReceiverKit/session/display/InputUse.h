#pragma once

#include "Platform/input/InputIdle.h"

namespace lumivar::receiver {

/// Whether somebody at this computer has pressed a key after `keysSince`, or used the pointer after `pointerSince`.
inline bool inputUsedSince(const platform::InputIdle& input, Instant keysSince, Instant pointerSince, Instant now) {
    const auto usedAfter = [now](std::optional<Duration> idle, Instant start) { return idle && *idle < now - start; };
    return usedAfter(input.sinceKey(), keysSince) || usedAfter(input.sincePointer(), pointerSince);
}

} // namespace lumivar::receiver
