#include "LumivarReceiverKit/session/FrameIntake.h"

#include "LumivarCore/wire/FramingError.h"
#include "LumivarCore/wire/RawValue.h"
#include "LumivarCore/wire/TileFrame.h"
#include "LumivarCore/wire/VideoWire.h"

#include <fmt/core.h>

namespace lumivar::receiver {

namespace {

/// How long the drawing may wait for the end of a frame that it has begun, which also holds back the cursor's drawing:
/// about what expanding the frame takes, so that on a fast link the two overlap, and on a slow one the cursor moves on.
constexpr Duration mostDrawingWait = 1ms;
/// A whole frame up to this size, eight tiles of BC7 such as a typed character's, is decoded in about a tenth of a
/// millisecond: short enough for the session's other messages to wait for it, where waking the decode thread would
/// add half as much again.
constexpr std::size_t mostBytesDecodedHere = 32 << 10;
constexpr Duration failureMemory = 10s;
constexpr std::size_t fatalFailureCount = 3;
constexpr Duration keyRequestInterval = 500ms;

bool isHybrid(const std::optional<StreamConfig>& config) {
    return config && config->path == StreamPath::hybrid;
}

} // namespace

void FrameIntake::handleTileFrame(const IncomingMessage& message) {
    const auto config = session_.config();
    if (!config) return session_.link.refuse("tile frame before the stream config");
    const TileGeometry geometry{static_cast<int>(config->streamPixels.width),
                                static_cast<int>(config->streamPixels.height)};
    const bool mayDecodeHere = !message.arrival && message.payload.size() <= mostBytesDecodedHere;
    decode(message.permit, mayDecodeHere, [this, message, geometry] {
        if (message.arrived != Instant{}) session_.display.noteWaiting(Clock::now() - message.arrived);
        decodeTiles(message, geometry);
    });
}

void FrameIntake::decodeTiles(const IncomingMessage& message, TileGeometry geometry) {
    try {
        // Its blocks may still be arriving; the picture takes each as it comes.
        if (message.arrival) message.arrival->waitUntilDueWithin(mostDrawingWait);
        const TileFrame frame(message.payload, geometry, message.arrival);
        received_.tick(session_.queues.now());
        // Every frame's tiles are needed, but a picture that the next frame is about to replace is not worth drawing.
        const bool present = inFlight_ < 2;
        if (!session_.display.showTiles(frame, present, message.flags & TileFlags::refinement))
            refuseFromDecoder("tile data failed to decode");
    } catch (const FramingError& error) {
        refuseFromDecoder(fmt::format("bad tile frame: {}", error.what()));
    }
}

void FrameIntake::handleVideoParams(const Bytes& payload) {
    const auto config = session_.config();
    if (!isHybrid(config)) return session_.link.refuse("video without a hybrid stream");
    const bool tenBit = config->video && config->video->tenBit;
    try {
        session_.queues.postToDecoder([this, params = VideoWire::parseParams(payload), tenBit] {
            if (!session_.display.setVideoParams(params.codec, tenBit, params.sets))
                refuseFromDecoder(fmt::format("video decoder unavailable for {}", rawValue(params.codec)));
        });
    } catch (const FramingError&) {
        session_.link.refuse("bad video parameters");
    }
}

void FrameIntake::handleVideoFrame(const IncomingMessage& message) {
    constexpr auto unusable = "video frame without a hybrid stream";
    if (!isHybrid(session_.config())) return session_.link.refuse(unusable);
    try {
        decode(message.permit, false, [this, avcc = VideoWire::parseFrame(message.payload).avcc] {
            if (!session_.display.decodeVideo(avcc)) session_.queues.post([this] { noteDecodeFailure(); });
        });
    } catch (const FramingError&) {
        session_.link.refuse(unusable);
    }
}

void FrameIntake::decode(ReadPermit slot, bool mayRunHere, Task work) {
    ++inFlight_;
    Task counted = [this, slot = std::move(slot), work = std::move(work)] {
        work();
        --inFlight_;
    };
    if (mayRunHere) {
        session_.queues.runHereOrOnDecoder(std::move(counted));
    } else {
        session_.queues.postToDecoder(std::move(counted));
    }
}

void FrameIntake::refuseFromDecoder(std::string reason) {
    session_.queues.post([this, reason = std::move(reason)] { session_.link.refuse(reason); });
}

// A key frame heals a damaged video stream. A decoder that goes on failing after that will not get better.
void FrameIntake::noteDecodeFailure() {
    const Instant now = session_.queues.now();
    std::erase_if(recentFailures_, [now](Instant failure) { return now - failure >= failureMemory; });
    recentFailures_.push_back(now);
    if (recentFailures_.size() >= fatalFailureCount) return session_.link.refuse("video decoding keeps failing");
    if (lastKeyRequest_ && now - *lastKeyRequest_ <= keyRequestInterval) return;
    lastKeyRequest_ = now;
    session_.link.connection().send({.type = MessageType::keyRequest});
}

} // namespace lumivar::receiver
