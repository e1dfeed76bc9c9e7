#pragma once

#include "Base/Clock.h"
#include "LumivarSenderKit/capture/RateControl.h"
#include "Platform/network/TCPInfo.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace lumivar::sender {

/// Sums up four looks at a connection into one second's `RateSample`. A plain value.
class LinkSampler {
public:
    static constexpr Duration interval = 250ms;

    void noteFrameOffered() { ++offeredFrames_; }
    void noteFullFrame() { sentFullFrame_ = true; }
    /// What was offered so far belongs to another configuration.
    void forgetFrames();
    /// What was measured so far belongs to another connection.
    void forgetLink();

    /// To be called once an `interval`; every fourth call completes a sample.
    std::optional<RateSample> look(const platform::TCPInfo& info, std::size_t queuedBytes, Instant now);

private:
    struct Sent {
        std::uint64_t bytes = 0;
        Instant at;
    };

    std::int64_t looks_ = 0;
    std::int64_t offeredFrames_ = 0;
    bool sentFullFrame_ = false;
    std::optional<Sent> lastSent_;
    std::optional<std::int64_t> leastBuffered_;
    bool windowLimited_ = false;
};

} // namespace lumivar::sender
