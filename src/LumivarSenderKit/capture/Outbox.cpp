/*
 * Queues encoded frames and writes them strictly in order, so a frame that waits for its video
 * holds back those behind it. `deliverVideo` or `stopWaitingForVideo` lifts the wait, and `flush`
 * then writes from the front. A frame's video goes out ahead of its tiles, and the counters are
 * updated after both were sent.
 */
#include "LumivarSenderKit/capture/Outbox.h"

#include "LumivarCore/wire/VideoWire.h"

#include <algorithm>
#include <utility>

namespace lumivar::sender {
namespace {

/// Answers the size of the `videoFrame` payload.
std::size_t writeVideo(const VideoEncoder::Frame& video, Connection& connection) {
    if (video.keyframe)
        connection.send(
            {.type = MessageType::videoParams, .payload = VideoWire::params(video.codec, video.parameterSets)});

    std::vector<Bytes> parts = VideoWire::frame(video.keyframe, video.avcc);
    // Summed before the parts are moved into the connection.
    std::size_t bytes = 0;
    for (const Bytes& part : parts)
        bytes += part.size();
    connection.send(MessageType::videoFrame, 0, std::move(parts));
    return bytes;
}

} // namespace

void Outbox::deliverVideo(VideoEncoder::Output output) {
    // An output is matched to its frame by order alone, so outputs must come in the order in which
    // the frames were added.
    const auto waiting = std::ranges::find_if(frames_, &Outgoing::waitsForVideo);
    if (waiting == frames_.end()) return;
    waiting->waitsForVideo = false;
    // Any other output still ends the wait, and the frame goes out with its tiles alone.
    if (auto* const video = std::get_if<VideoEncoder::Frame>(&output)) waiting->video = std::move(*video);
}

void Outbox::stopWaitingForVideo() {
    for (Outgoing& frame : frames_)
        frame.waitsForVideo = false;
}

void Outbox::discardVideo() {
    for (Outgoing& frame : frames_)
        frame.video.reset();
}

void Outbox::flush(Connection& connection, int lossyTiles) {
    for (; !frames_.empty() && !frames_.front().waitsForVideo; frames_.pop_front()) {
        const Outgoing& frame = frames_.front();
        // A frame with neither video nor tiles leaves the queue unwritten and uncounted.
        if (frame.video || !frame.tiles.runs.empty()) write(frame, connection, lossyTiles);
    }
}

void Outbox::write(const Outgoing& frame, Connection& connection, int lossyTiles) {
    const std::size_t videoBytes = frame.video ? writeVideo(*frame.video, connection) : 0;

    // Video without tiles gets a tile frame too: that is what makes the receiver draw.
    const std::size_t rawBytes = frame.tiles.data.size();
    const Instant packing = Clock::now();
    // Reading the flag also clears it, so one backlog sways the compression of one frame.
    auto packed = packer_.pack(frame.tiles, geometry_, compression_.next(rawBytes, std::exchange(queueWasFull, false)));
    const Duration packTime = Clock::now() - packing;
    compression_.record(packed.lz4In, packed.lz4Out);
    connection.send(MessageType::tileFrame, frame.refinement ? TileFlags::refinement : 0, std::move(packed.parts));

    const Instant now = clock_.now();
    if (!frame.refinement) {
        sent_.tick(now);
        lastFrameBytes_ = videoBytes + packed.wireBytes;
    }
    counters_.with([&](FrameCounters& counters) {
        counters.bytes += std::int64_t(videoBytes + packed.wireBytes);
        counters.rawTileBytes += std::int64_t(rawBytes);
        // A frame without tile data still has wire bytes; counting them here would distort the
        // ratio to `rawTileBytes`.
        counters.tileWireBytes += rawBytes > 0 ? std::int64_t(packed.wireBytes) : 0;
        counters.lossyTiles = lossyTiles;
        if (frame.refinement) return;
        counters.dirtyTiles += frame.changedTiles;
        counters.totalTiles += geometry_.tileCount();
        // Runs from the start of encoding until after the send, so it includes the wait for video
        // and the packing.
        counters.encodeMs += toMilliseconds(now - frame.created);
        counters.captureMs += toMilliseconds(frame.reading);
        counters.waitMs += toMilliseconds(frame.waiting);
        counters.packMs += toMilliseconds(packTime);
        ++counters.encodedFrames;
    });
}

} // namespace lumivar::sender
