/*
 * Gathers a snapshot's link, stream and machine figures into one SenderStats value, leaving the
 * snapshot unchanged. The designated initializers must follow the order in which SenderStats
 * declares its fields, and a field that is not named here keeps its default.
 */
#include "LumivarSenderKit/session/SenderSnapshot.h"

namespace lumivar::sender {

SenderStats SenderSnapshot::wireStats() const {
    return {.interface = interface,
            .capacityGbps = capacityGbps,
            .throughputBitsPerSecond = throughputBitsPerSecond,
            .latencyMs = latencyMs,
            .jitterMs = jitterMs,
            .retransmitPercent = retransmitPercent,
            .cableScore = cableScore,
            .captureFPS = captureFPS,
            .sentFPS = sentFPS,
            .droppedPerMinute = droppedPerMinute,
            .dirtyPercent = dirtyPercent,
            .compressionRatio = compressionRatio,
            .encodeMs = encodeMs,
            .lossyTiles = lossyTiles,
            .cpuPercent = cpuPercent,
            .memoryBytes = memoryBytes,
            .gpuPercent = gpuPercent,
            .videoBitrate = videoBitrate};
}

} // namespace lumivar::sender
