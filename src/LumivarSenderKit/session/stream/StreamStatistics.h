#pragma once

#include "Base/Bytes.h"
#include "Base/Clock.h"
#include "LumivarCore/transport/History.h"
#include "LumivarCore/transport/LatencyStats.h"
#include "LumivarCore/transport/ProcessMetrics.h"
#include "LumivarSenderKit/capture/FrameCounters.h"
#include "LumivarSenderKit/session/stream/QualityNotice.h"
#include "Platform/network/TCPInfo.h"

#include <optional>

namespace lumivar::sender {

class FrameStreamer;
class RunningStream;
class SessionContext;
class SessionLink;

/// Once a second, gathers how the stream is doing for the snapshot, the receiver and the log. Main queue.
class StreamStatistics {
public:
    StreamStatistics(SessionContext& context, SessionLink& link, RunningStream& stream)
        : context_(context), link_(link), stream_(stream) {}

    void start();
    /// Also what keeps the receiver's watchdog quiet while there is nothing else to send.
    void ping();
    void pong(const Bytes& payload);
    /// What was learnt about the old link says nothing about the new one.
    void linkChanged();

private:
    static constexpr std::size_t historyLength = 120;
    static constexpr std::size_t pingWindow = 40;

    void tick();
    /// Answers the counters that it took.
    FrameCounters sampleFrames(FrameStreamer& streamer);
    void sampleLink();
    /// Answers whether the receiver is to show its notice of congestion.
    bool sampleVideo(const FrameStreamer& streamer);

    SessionContext& context_;
    SessionLink& link_;
    RunningStream& stream_;
    ProcessMetrics metrics_;
    LatencyStats pings_{pingWindow};
    History throughput_{historyLength};
    History latency_{historyLength};
    std::optional<platform::TCPInfo> lastTCP_;
    QualityNotice qualityNotice_;
    Instant lastSample_;
};

} // namespace lumivar::sender
