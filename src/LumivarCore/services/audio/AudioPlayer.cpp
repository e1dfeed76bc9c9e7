#include "LumivarCore/services/audio/AudioPlayer.h"

#include <algorithm>

namespace lumivar {
namespace {

/// The least that the output asks for at a time: three of these make the 30 ms that it holds besides the buffer.
constexpr Duration shortestPeriod = 10ms;
/// The most: PipeWire rounds a period down to a power of two frames, so at 48 kHz this is at most 512 (10.7 ms).
constexpr Duration longestPeriod = 15ms;

/// One packet's sound at a time, so that the output's thread wakes once a packet. Asked for 10 ms, PipeWire runs
/// 256 frames (5.3 ms) at 48 kHz: two cycles for each of the sender's 512-frame packets, and twice the chances for a
/// late cycle to be let go, each of which leaves the buffer fuller for good (it steers only a fill far from its
/// target), so that the sound is heard later.
Duration outputPeriod(const AudioWire::Packet& packet) {
    const auto frames = static_cast<std::int64_t>(packet.samples.size()) / std::max(1, packet.channels);
    const auto period = std::chrono::duration_cast<Duration>(
        std::chrono::duration<double>(static_cast<double>(frames) / std::max(1, packet.sampleRate)));
    return std::clamp<Duration>(period, shortestPeriod, longestPeriod);
}

/// A packet older than this means that the sender has stopped, not that the output has.
constexpr Duration recentPacket = 500ms;

} // namespace

AudioPlayer::AudioPlayer(platform::AudioOutputs& outputs, std::optional<std::string> deviceUID,
                         std::function<Instant()> now)
    : outputs_(outputs), deviceUID_(std::move(deviceUID)), now_(std::move(now)) {}

AudioPlayer::~AudioPlayer() {
    stop();
}

void AudioPlayer::play(const AudioWire::Packet& packet, std::optional<Duration> restartAfter) {
    const Format format{packet.sampleRate, packet.channels};
    std::unique_ptr<platform::AudioOutput> retired;
    std::optional<std::uint64_t> opening;
    {
        const std::lock_guard lock(mutex_);
        const Instant now = now_();
        // The output goes with the format below, after the lock.
        if (restartAfter && isStalled(now, *restartAfter)) {
            format_.reset();
            buffer_.reset();
            lastFill_.reset();
        }
        lastPush_ = now;
        if (format_ != format) {
            retired = std::move(output_);
            format_ = format;
            buffer_ = AudioJitterBuffer::forRate(format.rate, format.channels);
            opening = ++generation_;
        }
        if (buffer_) buffer_->push(packet.samples);
    }
    retired.reset();
    if (!opening) return;

    // Made without the lock: the output's thread may already be pulling, and would wait for it.
    auto output =
        outputs_.open(format, deviceUID_, outputPeriod(packet),
                      [this, generation = *opening](std::span<std::int16_t> samples) { render(generation, samples); });
    const std::lock_guard lock(mutex_);
    if (generation_ != *opening) {
        retired = std::move(output);
    } else if (output) {
        output_ = std::move(output);
        lastFill_ = now_();
    }
    // `retired` goes after the lock, being declared before it.
}

void AudioPlayer::stop() {
    std::unique_ptr<platform::AudioOutput> retired;
    {
        const std::lock_guard lock(mutex_);
        retired = std::move(output_);
        buffer_.reset();
        format_.reset();
        lastPush_.reset();
        lastFill_.reset();
        ++generation_;
    }
}

void AudioPlayer::render(std::uint64_t generation, std::span<std::int16_t> samples) {
    const std::lock_guard lock(mutex_);
    if (generation != generation_ || !buffer_) return std::fill(samples.begin(), samples.end(), std::int16_t{0});
    lastFill_ = now_();
    buffer_->pull(samples);
}

int AudioPlayer::underruns() const {
    const std::lock_guard lock(mutex_);
    return buffer_ ? static_cast<int>(buffer_->underruns) : 0;
}

std::optional<double> AudioPlayer::bufferedSeconds() const {
    const std::lock_guard lock(mutex_);
    if (!buffer_ || !format_) return std::nullopt;
    return static_cast<double>(buffer_->fill()) / format_->rate;
}

bool AudioPlayer::stalled(Duration after) const {
    const std::lock_guard lock(mutex_);
    return isStalled(now_(), after);
}

bool AudioPlayer::isStalled(Instant now, Duration after) const {
    if (!lastPush_ || !lastFill_) return false;
    return now - *lastPush_ < recentPacket && now - *lastFill_ > after;
}

} // namespace lumivar
