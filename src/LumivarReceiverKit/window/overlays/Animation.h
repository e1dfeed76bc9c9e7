#pragma once

#include "Base/Clock.h"

#include <vector>

namespace lumivar::receiver {

/// A number that moves with time, in straight lines from one key frame to the next. Each order replaces the last.
class Animation {
public:
    /// Up from 0 to 1 and down again. The two moments are fractions of the duration.
    struct Pulse {
        Duration duration;
        double risen;
        double falling;
    };

    explicit Animation(double value = 0) { set(value); }

    void set(double value) { frames_ = {{Instant(), value}}; }
    /// Starts from wherever it is now.
    void moveTo(double value, Duration duration, Instant now);
    void pulse(const Pulse& pulse, Instant now);

    double at(Instant now) const;
    bool isRunning(Instant now) const { return now < frames_.back().time; }

private:
    struct KeyFrame {
        Instant time;
        double value;
    };

    std::vector<KeyFrame> frames_;
};

} // namespace lumivar::receiver
