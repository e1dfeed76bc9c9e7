/*
 * Steers a video bit rate by how well the link drains, one sample at a time. A buffer that is too
 * full and not emptying, or a round trip that is high in two samples running, cuts the rate; a run
 * of calm samples raises it again in smaller steps, between a floor and the starting rate. The
 * flags and counts kept between calls make the difference between a brief spike and a lasting
 * queue.
 */
#include "LumivarSenderKit/capture/RateControl.h"

#include "Base/Saturate.h"

#include <algorithm>
#include <utility>

namespace lumivar::sender {
namespace {

constexpr std::int64_t lowestFloor = 5'000'000;
constexpr double decrease = 0.7;
constexpr double increase = 1.1;
constexpr int calmSecondsBeforeIncrease = 3;
/// Below this share of its frame rate or bit rate, a stream tells nothing about the link.
constexpr double busyShare = 0.25;
constexpr std::size_t rttHistory = 30;
constexpr double rttToleranceMs = 30;
constexpr double mostBufferedSeconds = 0.15;
/// A buffer below this share of its previous size is emptying by itself.
constexpr double shrinking = 0.97;

bool bufferTooFull(const RateSample& sample) {
    if (sample.windowLimited || sample.fullFrame || sample.sentBps <= 0) return false;
    // The buffer is measured in seconds of sending: at 40 Mbit/s, 750,000 bytes take 0.15 s, and
    // one byte more is too full.
    return 8 * double(sample.buffered) / sample.sentBps > mostBufferedSeconds;
}

std::int64_t scaled(std::int64_t bitrate, double factor) {
    return saturate<std::int64_t>(double(bitrate) * factor);
}

} // namespace

RateControl::RateControl(std::int64_t start, double fps)
    : start_(start), floor_(std::max(start / 8, lowestFloor)), bitrate_(start), fps_(fps) {}

std::optional<std::int64_t> RateControl::update(const RateSample& sample) {
    if (double(sample.offered) < fps_ * busyShare) {
        rttWasHigh_ = false;
        draining_.reset();
        return std::nullopt;
    }

    // One high second is tolerated.
    const bool rttHigh = recordRoundTrip(sample);
    const bool rttStaysHigh = std::exchange(rttWasHigh_, rttHigh) && rttHigh;

    const bool tooFull = bufferTooFull(sample);
    // With no earlier full second the comparison is with 0, so the first one already counts. After
    // 1,000,000 bytes, 980,000 still pile up, while 900,000 are left to drain without another cut.
    const bool pilingUp = tooFull && double(sample.buffered) >= double(draining_.value_or(0)) * shrinking;
    draining_ = tooFull ? std::optional(sample.buffered) : std::nullopt;

    if (pilingUp || rttStaysHigh) {
        clear_ = 0;
        return moveTo(std::max(scaled(bitrate_, decrease), floor_));
    }
    if (tooFull) clear_ = 0;
    // A rise does not reset the count, so from the third calm second on each further one raises
    // the rate again.
    if (tooFull || rttHigh || ++clear_ < calmSecondsBeforeIncrease) return std::nullopt;
    return moveTo(std::min(scaled(bitrate_, increase), start_));
}

void RateControl::forgetLink() {
    rtts_.clear();
    rttWasHigh_ = false;
    draining_.reset();
    clear_ = 0;
}

bool RateControl::recordRoundTrip(const RateSample& sample) {
    if (!(sample.rttMs > 0.0) || sample.sentBps < double(bitrate_) * busyShare) return false;
    if (rtts_.size() == rttHistory) rtts_.pop_front();
    rtts_.push_back(*sample.rttMs);
    // The baseline is the lowest of the recent round trips, this one included, so the list is
    // never empty here.
    return *sample.rttMs - std::ranges::min(rtts_) > rttToleranceMs;
}

std::optional<std::int64_t> RateControl::moveTo(std::int64_t bitrate) {
    if (std::exchange(bitrate_, bitrate) == bitrate) return std::nullopt;
    return bitrate;
}

} // namespace lumivar::sender
