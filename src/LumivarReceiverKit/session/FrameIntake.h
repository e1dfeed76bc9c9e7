#pragma once

#include "LumivarCore/transport/RateCounter.h"
#include "LumivarCore/wire/TileGeometry.h"
#include "LumivarReceiverKit/session/SessionContext.h"

#include <atomic>
#include <vector>

namespace lumivar::receiver {

/// The road of the picture: checks tile frames and the video layer against the configuration and hands them to the
/// display's decode queue. Session queue, which counts, checks and posts, and decodes a small frame itself while the
/// decode queue has nothing to do.
class FrameIntake {
public:
    explicit FrameIntake(SessionContext session) : session_(session) {}

    void handleTileFrame(const IncomingMessage& message);
    void handleVideoParams(const Bytes& payload);
    void handleVideoFrame(const IncomingMessage& message);

    double receivedFPS() { return received_.ratePerSecond(session_.queues.now()); }

private:
    /// Runs the work on the decode queue, or with `mayRunHere` in its stead while it is idle, here; the frame keeps its
    /// slot, and counts as in flight, until that is done.
    void decode(ReadPermit slot, bool mayRunHere, Task work);
    void decodeTiles(const IncomingMessage& message, TileGeometry geometry);
    void refuseFromDecoder(std::string reason);
    void noteDecodeFailure();

    const SessionContext session_;
    std::atomic<int> inFlight_ = 0;
    RateCounter received_{1s};
    std::vector<Instant> recentFailures_;
    std::optional<Instant> lastKeyRequest_;
};

} // namespace lumivar::receiver
