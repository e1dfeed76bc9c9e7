#pragma once

#include "LumivarSenderKit/capture/TilePacker.h"

#include <cstddef>
#include <optional>

namespace lumivar::sender {

/// LZ4 costs time on both sides, so it is used only while the link needs it and the picture yields to it. A plain
/// value.
class CompressionPolicy {
public:
    /// Raw over compressed bytes from which compressing pays.
    static constexpr double minRatio = 1.25;
    /// Frames from one test of a picture that does not compress to the next.
    static constexpr int probeInterval = 30;
    /// Frames that are compressed, whatever their size, after the connection was found full.
    static constexpr int congestionFrames = 120;

    CompressionPolicy(std::optional<double> capacityGbps, double fps)
        : capacityBits_(capacityGbps.value_or(0) * 1e9), fps_(fps) {}

    /// The choice for a frame with this much block data.
    TilePacker::Compression next(std::size_t rawBytes, bool queueWasFull);
    /// The packer's `lz4In` and `lz4Out` for that frame.
    void record(std::size_t rawBytes, std::size_t wireBytes);

private:
    double capacityBits_;
    double fps_;
    int congested_ = 0;
    bool compressible_ = true;
    int untilProbe_ = 0;
};

} // namespace lumivar::sender
