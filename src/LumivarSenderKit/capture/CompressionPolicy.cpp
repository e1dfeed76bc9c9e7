/*
 * Decides for each frame whether to compress it, from the link's capacity, recent congestion and
 * how well the last compressed data shrank. `next` chooses and `record` feeds the outcome back.
 */
#include "LumivarSenderKit/capture/CompressionPolicy.h"

#include <algorithm>

namespace lumivar::sender {

TilePacker::Compression CompressionPolicy::next(std::size_t rawBytes, bool queueWasFull) {
    using enum TilePacker::Compression;
    constexpr double headroom = 1.3;

    if (queueWasFull) congested_ = congestionFrames;
    const bool linkTooSlow = double(rawBytes) * 8 * fps_ * headroom > capacityBits_;
    if (!linkTooSlow && congested_ == 0) return none;

    congested_ = std::max(congested_ - 1, 0);
    if (compressible_) return all;
    untilProbe_ = std::max(untilProbe_ - 1, 0);
    // After a poor result, 29 frames that want compression go out raw and the 30th tests its first
    // chunk.
    return untilProbe_ == 0 ? firstChunk : none;
}

void CompressionPolicy::record(std::size_t rawBytes, std::size_t wireBytes) {
    if (rawBytes == 0) return;
    compressible_ = double(rawBytes) >= minRatio * double(std::max<std::size_t>(wireBytes, 1));
    if (!compressible_) untilProbe_ = probeInterval;
}

} // namespace lumivar::sender
