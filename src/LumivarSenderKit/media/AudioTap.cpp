#include "LumivarSenderKit/media/AudioTap.h"

#include "LumivarCore/services/Product.h"

#include <algorithm>
#include <cmath>

namespace lumivar::sender {

std::unique_ptr<AudioTap> AudioTap::make(platform::SoundTaps& taps, QueueRef queue, OnPacket onPacket,
                                         std::function<void()> onChange) {
    std::unique_ptr<AudioTap> tap(new AudioTap);
    const auto changed = tap->lifetime_.guard(std::move(onChange));
    tap->tap_ = taps.start(
        Product::name(),
        // The cycles come one at a time on the tap's thread, and after the first their samples need no allocation.
        [onPacket = std::move(onPacket),
         converted = std::vector<std::int16_t>()](int rate, int channels, std::span<const float> samples) mutable {
            if (!samples.empty()) onPacket(rate, channels, convert(samples, converted));
        },
        [queue = std::move(queue), changed] { queue->post(changed); });
    if (!tap->tap_) return nullptr;
    return tap;
}

AudioTap::~AudioTap() {
    stop();
}

void AudioTap::stop() {
    tap_.reset();
    lifetime_.renew();
}

std::int16_t AudioTap::sample(float value) {
    if (!(value >= -1.0F)) return -32767;
    // Rounded half away from zero, as `lround` does, but inline: in double the added half is exact for every float
    // that could round to 1 or more, and cutting towards zero then rounds.
    const double scaled = std::min(value, 1.0F) * 32767.0F;
    return static_cast<std::int16_t>(scaled + std::copysign(0.5, scaled));
}

std::vector<std::int16_t> AudioTap::convert(std::span<const float> samples) {
    std::vector<std::int16_t> converted;
    convert(samples, converted);
    return converted;
}

std::span<const std::int16_t> AudioTap::convert(std::span<const float> samples, std::vector<std::int16_t>& converted) {
    if (converted.size() < samples.size()) converted.resize(samples.size());
    std::transform(samples.begin(), samples.end(), converted.begin(), sample);
    return std::span(converted).first(samples.size());
}

} // namespace lumivar::sender
