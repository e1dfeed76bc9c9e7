#pragma once

#include <cstdint>
#include <deque>
#include <optional>

namespace lumivar::sender {

/// One second in the life of a link.
struct RateSample {
    /// Frames submitted to the streamer.
    std::int64_t offered = 0;
    double sentBps = 0;
    std::optional<double> rttMs;
    /// The fewest bytes seen waiting to be sent: what never drained.
    std::int64_t buffered = 0;
    /// The receiver, not the link, held data back.
    bool windowLimited = false;
    /// A whole frame was forced, which is expected to queue.
    bool fullFrame = false;
};

/// A link that carries less than the video's bit rate loses nothing: TCP queues the rest, and the picture falls ever
/// further behind. This watches for that queue, in our own buffer or as a rising round trip, backs off quickly and
/// climbs back slowly. A plain value.
class RateControl {
public:
    /// `start` is also the ceiling.
    RateControl(std::int64_t start, double fps);

    std::int64_t start() const { return start_; }
    std::int64_t floor() const { return floor_; }
    std::int64_t bitrate() const { return bitrate_; }

    /// The new bit rate, if this second changes it.
    std::optional<std::int64_t> update(const RateSample& sample);

    /// Keeps the bit rate and forgets what was learned about the link.
    void forgetLink();

private:
    bool recordRoundTrip(const RateSample& sample);
    std::optional<std::int64_t> moveTo(std::int64_t bitrate);

    std::int64_t start_;
    std::int64_t floor_;
    std::int64_t bitrate_;
    double fps_;
    std::deque<double> rtts_;
    bool rttWasHigh_ = false;
    /// The buffered bytes of the previous second, if they were too many.
    std::optional<std::int64_t> draining_;
    /// Calm seconds in a row.
    std::int64_t clear_ = 0;
};

} // namespace lumivar::sender
