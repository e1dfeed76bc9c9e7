#pragma once

#include "LumivarCore/wire/Welcome.h"
#include "LumivarSenderKit/common/StreamResolution.h"
#include "LumivarSenderKit/session/stream/RefreshDecision.h"
#include "LumivarSenderKit/session/stream/StreamPlan.h"

#include <functional>
#include <optional>

namespace lumivar::sender {

class SessionContext;
class SessionLink;

/// Measures the link and the encoders, and plans the stream from that: its frame rate, its size and its path. It runs
/// once, and only for a receiver that has been admitted. Main queue.
class StreamSetup {
public:
    using OnPlanned = std::function<void(const StreamPlan&)>;

    StreamSetup(SessionContext& context, SessionLink& link, OnPlanned onPlanned);

    void start(const Welcome& admitted);
    /// Counts only as the answer to our own probe: everything that follows leads to the screen being sent.
    void probeResult(const Bytes& payload);

private:
    void decideRefresh(const RefreshDecision& decision, std::optional<double> encodeMs);
    void configure(int tries);
    void checkEncoder();
    void deliver();
    StreamResolution resolutionFor(const std::optional<MirrorSource>& source) const;
    std::optional<StreamConfig> choose(StreamResolution resolution, const std::optional<MirrorSource>& source) const;
    bool mirrorsMainDisplay() const;
    std::string receiverKey() const;

    SessionContext& context_;
    SessionLink& link_;
    const OnPlanned onPlanned_;
    bool probing_ = false;
    Welcome welcome_;
    double frameRate_ = HighRefresh::base;
    StreamResolution resolution_ = StreamResolution::panel;
    StreamPlan plan_;
};

} // namespace lumivar::sender
