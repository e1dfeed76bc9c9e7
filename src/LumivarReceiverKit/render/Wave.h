#pragma once

#include "Base/Clock.h"

namespace lumivar::receiver {

/// What the stream shaders know of the effects, byte for byte. As constructed it shows a still picture.
struct WaveUniform {
    float progress = 0;
    float active = 0;
    float closing = 0;
    float tilePixels = 64;
    float width = 1;
    float height = 1;
    float grey = 0;
    float breathing = 0;
    /// In seconds, like `flashNow`.
    float time = 0;
    float reviving = 0;
    float motion = 1;
    float flash = 0;
    float flashNow = 0;
    /// Closed tiles show the desktop rather than black.
    float reveal = 0;

    bool operator==(const WaveUniform&) const = default;

    /// Of an active wave: from 0, with every tile closed, to 1.
    float openness() const { return closing > 0 ? 1 - progress : progress; }
    /// Whether the picture comes out just as it is.
    bool isStill() const { return active == 0 && grey == 0 && reviving == 0 && flash == 0; }
};
static_assert(sizeof(WaveUniform) == 56);

/// A state of the tile wave, the effect by which the picture comes and goes.
struct Wave {
    enum class Kind {
        /// The tiles open from the centre outwards.
        opening,
        /// They close from the corners inwards, and stay closed.
        closing,
        /// The picture turns grey; with motion its tiles breathe.
        waiting,
        /// Colour returns tile by tile; with motion each dips and springs back.
        reviving,
        /// Every tile is closed.
        hidden,
    };

    Kind kind = Kind::hidden;
    Instant start{};
    Duration duration{};
    /// A closing wave keeps the tint of the wait that it ends.
    bool grey = false;
    bool motion = true;

    bool operator==(const Wave&) const = default;

    static Wave opening(Instant start, Duration duration) { return {Kind::opening, start, duration}; }
    static Wave closing(Instant start, Duration duration, bool grey) { return {Kind::closing, start, duration, grey}; }
    static Wave waiting(Instant since, bool motion) {
        return {.kind = Kind::waiting, .start = since, .motion = motion};
    }
    static Wave reviving(Instant start, Duration duration, bool motion) {
        return {.kind = Kind::reviving, .start = start, .duration = duration, .motion = motion};
    }
    static Wave hidden() { return {}; }

    /// From 0 to 1.
    double progress(Instant now) const;
    /// Only an opening or a reviving wave ever is.
    bool isFinished(Instant now) const;
    /// Leaves the picture's size, the flash and `reveal` to the frame.
    WaveUniform uniform(Instant now) const;
};

} // namespace lumivar::receiver
