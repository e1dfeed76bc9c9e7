#pragma once

#include "Base/PictureArrival.h"
#include "LumivarSenderKit/capture/BufferSlots.h"
#include "LumivarSenderKit/capture/CandidateTiles.h"
#include "LumivarSenderKit/capture/EncodedFrame.h"
#include "LumivarSenderKit/capture/Encoders.h"
#include "LumivarSenderKit/capture/TileLedger.h"

#include <memory>
#include <optional>
#include <vector>

namespace lumivar::sender {

/// Turns frames of one size into the tiles that the receiver lacks. Runs on its owner's queue.
class TileEncoder {
public:
    using Motion = MotionRules::Motion;

    /// At most `uploadBuffers` frames can hold their data at once. Throws `TileEncoderError`.
    TileEncoder(const Encoders& encoders, const TileGeometry& geometry, std::size_t uploadBuffers);

    /// The milliseconds that the worst frame of this size takes; none when they cannot be measured. A result within
    /// `budgetMs` is kept for good, a slower one for a minute. Any thread; blocks while it measures.
    static std::optional<double> timing(const Encoders& encoders, Size size, double budgetMs);

    MotionRules rules;

    /// `frame` has the geometry's size; without `dirty` any part of it may have changed. With an `arrival`, the rows
    /// under `dirty` are examined as they come in, the rest at once, and it is whole when this returns. None when there
    /// is nothing to send, or its reading failed. Throws `TileEncoderError`, after which the same call finds the same
    /// changes again.
    std::optional<EncodedFrame> encode(const PixelBuffer& frame, const std::optional<std::vector<Rect>>& dirty,
                                       const FrameConditions& conditions, const PictureArrival* arrival = nullptr);

    /// Exact copies of lossy tiles that have come to rest. Throws `TileEncoderError`; they then stay lossy.
    std::optional<EncodedFrame> refine(Instant now);

    std::optional<Duration> nextRefinement(Instant now) const { return ledger_.nextRefinement(now); }
    void resyncAll() { ledger_.resyncAll(); }

    const TileGeometry& geometry() const { return geometry_; }
    /// Tiles that the receiver shows as BC1 or video.
    int lossyTiles() const { return ledger_.lossyTiles(); }
    /// Tiles that the last `encode` found changed.
    int changedTiles() const { return changedTiles_; }
    /// How long the last `encode` or `refine` kept the kernels busy, on the GPU or on the cores that stand in for it.
    Duration lastKernelTime() const { return lastKernelTime_; }

    /// The BC7 blocks of the picture as it was last taken in.
    Bytes reference() { return kernels_->reference(); }
    /// Where a block lies in `reference`.
    static std::size_t blockOffset(int blockX, int blockY, const TileGeometry& geometry);

private:
    bool examine(const PixelBuffer& frame, const Candidates& chosen, const PictureArrival* arrival);
    std::optional<EncodedFrame> gather(const TilePlan& plan);

    TileGeometry geometry_;
    std::unique_ptr<TileKernels> kernels_;
    BufferSlots slots_;
    CandidateTiles candidates_;
    TileLedger ledger_;
    std::vector<std::uint32_t> changed_;
    int changedTiles_ = 0;
    Duration lastKernelTime_{};
};

} // namespace lumivar::sender
