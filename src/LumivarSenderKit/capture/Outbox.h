#pragma once

#include "Base/Guarded.h"
#include "LumivarCore/transport/Connection.h"
#include "LumivarCore/transport/RateCounter.h"
#include "LumivarSenderKit/capture/CompressionPolicy.h"
#include "LumivarSenderKit/capture/FrameCounters.h"
#include "LumivarSenderKit/capture/TilePacker.h"
#include "LumivarSenderKit/capture/VideoEncoder.h"

#include <deque>
#include <optional>

namespace lumivar::sender {

/// An encoded frame that has not been written yet.
struct Outgoing {
    /// Empty for a frame that carries only video.
    EncodedFrame tiles;
    bool refinement = false;
    /// Its video is still being coded, and nothing may overtake it.
    bool waitsForVideo = false;
    std::optional<VideoEncoder::Frame> video;
    int changedTiles = 0;
    /// When its encoding began.
    Instant created;
    /// How long reading it from the screen took, and how long it then waited until its encoding began.
    Duration reading{};
    Duration waiting{};
};

/// Keeps encoded frames in order until their video is ready, then packs, writes and counts them. Runs on the
/// streamer's queue; the statistics may be read anywhere.
class Outbox {
public:
    Outbox(const Queue& clock, const TileGeometry& geometry) : clock_(clock), geometry_(geometry) {}

    void setCompression(const CompressionPolicy& policy) { compression_ = policy; }

    /// Whether the connection has been seen with a backlog since the last frame was written.
    bool queueWasFull = false;

    std::size_t size() const { return frames_.size(); }
    void add(Outgoing frame) { frames_.push_back(std::move(frame)); }
    void clear() { frames_.clear(); }

    /// Ends the wait of the first frame that waits, with the video if there is one.
    void deliverVideo(VideoEncoder::Output output);
    /// The video that frames wait for will not come.
    void stopWaitingForVideo();
    void discardVideo();

    /// Writes the frames that are ready.
    void flush(Connection& connection, int lossyTiles);

    RateCounter& sent() { return sent_; }
    /// The bytes of the last frame written, video included; refinements do not count.
    std::size_t lastFrameBytes() const { return lastFrameBytes_; }
    FrameCounters takeCounters() { return counters_.exchange({}); }

private:
    void write(const Outgoing& frame, Connection& connection, int lossyTiles);

    const Queue& clock_;
    TileGeometry geometry_;
    std::deque<Outgoing> frames_;
    TilePacker packer_;
    CompressionPolicy compression_{std::nullopt, 0};
    RateCounter sent_{1s};
    std::size_t lastFrameBytes_ = 0;
    Guarded<FrameCounters> counters_;
};

} // namespace lumivar::sender
