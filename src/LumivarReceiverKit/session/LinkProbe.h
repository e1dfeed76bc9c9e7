#pragma once

#include "Base/Clock.h"
#include "LumivarCore/transport/Connection.h"

#include <cstdint>
#include <optional>

namespace lumivar::receiver {

/// The receiving end of the sender's measurement of one link: counts `probe` messages, and answers the last one with
/// how much arrived in what time. Session queue.
class LinkProbe {
public:
    LinkProbe() = default;
    /// For a probe that is known to begin now.
    explicit LinkProbe(Instant start) : start_(start) {}

    void handleProbe(const Message& message, Connection& replyOn, Instant now);

private:
    std::optional<Instant> start_;
    std::int64_t bytes_ = 0;
};

} // namespace lumivar::receiver
