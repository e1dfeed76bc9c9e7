#pragma once

#include <cmath>

namespace lumivar {

/// The volume, 0...1, and mute state of a sound output.
struct OutputLevel {
    double volume = 0;
    bool muted = false;

    bool operator==(const OutputLevel&) const = default;

    /// Two readings of the same level: a device rounds the volume that it is given.
    bool matches(const OutputLevel& other) const {
        return std::abs(volume - other.volume) < 0.01 && muted == other.muted;
    }
};

} // namespace lumivar
