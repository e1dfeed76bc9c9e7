#pragma once

#include "LumivarCore/wire/Record.h"

#include <cstdint>
#include <optional>
#include <string>

namespace lumivar {

/// The sender's half of the stream, reported once a second. The last three fields are requests to the receiver.
struct SenderStats {
    std::optional<std::string> interface {};
    /// What the link probe measured.
    std::optional<double> capacityGbps;
    double throughputBitsPerSecond = 0;
    /// The round trip.
    std::optional<double> latencyMs;
    double jitterMs = 0;
    double retransmitPercent = 0;
    /// 0...100.
    std::optional<std::int64_t> cableScore;
    double captureFPS = 0;
    double sentFPS = 0;
    std::int64_t droppedPerMinute = 0;
    /// Changed tiles among those examined.
    double dirtyPercent = 0;
    double compressionRatio = 0;
    double encodeMs = 0;
    std::int64_t lossyTiles = 0;
    double cpuPercent = 0;
    std::uint64_t memoryBytes = 0;
    double gpuPercent = 0;
    /// Bits a second; absent without a video layer.
    std::optional<std::int64_t> videoBitrate;
    /// True in the one sample that asks for the notice.
    std::optional<bool> congestionNotice;
    std::optional<bool> flashBlocks;
    /// "english" or "korean".
    std::optional<std::string> language;

    LUMIVAR_RECORD(SenderStats, interface, capacityGbps, throughputBitsPerSecond, latencyMs, jitterMs,
                   retransmitPercent, cableScore, captureFPS, sentFPS, droppedPerMinute, dirtyPercent, compressionRatio,
                   encodeMs, lossyTiles, cpuPercent, memoryBytes, gpuPercent, videoBitrate, congestionNotice,
                   flashBlocks, language);
};

} // namespace lumivar
