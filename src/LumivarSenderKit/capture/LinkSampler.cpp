/*
 * Gathers readings of one link over four looks, then hands out a sample and starts over. Frame
 * notes and link measurements are cleared separately, because either can go stale without the
 * other.
 */
#include "LumivarSenderKit/capture/LinkSampler.h"

#include <algorithm>

namespace lumivar::sender {

void LinkSampler::forgetFrames() {
    offeredFrames_ = 0;
    sentFullFrame_ = false;
}

void LinkSampler::forgetLink() {
    lastSent_.reset();
    leastBuffered_.reset();
    windowLimited_ = false;
}

std::optional<RateSample> LinkSampler::look(const platform::TCPInfo& info, std::size_t queuedBytes, Instant now) {
    constexpr std::int64_t smallWindow = 64 << 10;

    const Sent sent{info.sentBytes, now};
    if (!lastSent_) lastSent_ = sent;
    const std::int64_t buffered = info.sendBuffered + std::int64_t(queuedBytes);
    // The lowest backlog counts, so a burst that has drained by one of the looks is not taken for
    // a standing queue.
    leastBuffered_ = std::min(buffered, leastBuffered_.value_or(buffered));
    windowLimited_ |= info.peerWindow < smallWindow;
    if (++looks_ % (1s / interval) != 0) return std::nullopt;

    RateSample sample{.offered = offeredFrames_,
                      .rttMs = info.rttMs,
                      .buffered = *leastBuffered_,
                      .windowLimited = windowLimited_,
                      .fullFrame = sentFullFrame_};
    // Both times are equal when `forgetLink` came just before this look, and a smaller byte count
    // would wrap the unsigned subtraction.
    if (lastSent_->at < now && lastSent_->bytes <= sent.bytes)
        sample.sentBps = double(sent.bytes - lastSent_->bytes) * 8 / toSeconds(now - lastSent_->at);
    forgetFrames();
    forgetLink();
    lastSent_ = sent;
    return sample;
}

} // namespace lumivar::sender
