#pragma once

#include "Base/Clock.h"

#include <optional>

namespace lumivar::sender {

/// What the microphone bridge does about a device that stopped taking its sound. Starting its own player again cures a
/// player that the sound server dropped; when the next check finds the device still silent, the device itself has
/// stopped, for every program that uses it, and only restarting it for all of them brings it back. That restart is
/// heavy for the programs that record, so it comes at most once in `deviceRestartPause`, with player restarts between.
/// A value, on the bridge's queue.
struct PlaybackHealer {
    enum class Step { none, restartPlayer, restartDevice };

    /// The player was started again after the last stall.
    bool restarted = false;
    /// When the device was last restarted for every program; none when never.
    std::optional<Instant> lastDeviceRestart;

    /// At each check: `wanted` while the bridge plays the receiver's microphone, `stalled` when its player has not been
    /// taken from though packets arrive.
    Step check(bool wanted, bool stalled, Instant now);

    static constexpr Duration deviceRestartPause = 30s;
};

} // namespace lumivar::sender
