#pragma once

#include "Base/Clock.h"

#include <cstdint>
#include <span>

namespace lumivar::sender {

/// Holds back digital silence once it has lasted `quietBeforeRest`, until sound comes again. A silent stream would
/// otherwise cost both computers a packet every cycle; the receiver plays the silence that came and then rests (see
/// AudioJitterBuffer), so it hears the same. One cycle's samples at a time, on one thread.
class QuietGate {
public:
    /// Well beyond the receiver's own bound, so that it has played that much silence by the time it runs dry.
    static constexpr Duration quietBeforeRest = 200ms;

    /// Whether these samples are to be sent.
    bool passes(int rate, int channels, std::span<const std::int16_t> samples);

private:
    std::int64_t quietFrames_ = 0;
};

} // namespace lumivar::sender
