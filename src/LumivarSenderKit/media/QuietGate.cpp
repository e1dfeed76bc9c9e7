#include "LumivarSenderKit/media/QuietGate.h"

#include <algorithm>

namespace lumivar::sender {

bool QuietGate::passes(int rate, int channels, std::span<const std::int16_t> samples) {
    if (std::any_of(samples.begin(), samples.end(), [](std::int16_t sample) { return sample != 0; })) {
        quietFrames_ = 0;
        return true;
    }
    const std::int64_t before = quietFrames_;
    quietFrames_ += static_cast<std::int64_t>(samples.size()) / std::max(channels, 1);
    return before < std::chrono::duration_cast<std::chrono::microseconds>(quietBeforeRest).count() * rate / 1'000'000;
}

} // namespace lumivar::sender
