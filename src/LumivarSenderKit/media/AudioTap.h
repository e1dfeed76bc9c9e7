#pragma once

#include "Base/Lifetime.h"
#include "Base/Queue.h"
#include "Platform/audio/SoundTap.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace lumivar::sender {

/// Captures everything that this computer plays, except this app's own sound, as 16-bit packets for the receiver.
/// Meanwhile none of it is heard here. Made, stopped and told of changes on the owner's queue; the packets come on the
/// tap's own thread, once a cycle.
class AudioTap {
public:
    /// The samples are the tap's own, and used again for the next cycle once the call returns.
    using OnPacket = std::function<void(int rate, int channels, std::span<const std::int16_t> samples)>;

    /// Null when the tap cannot be made; nothing is then left behind. `onChange` runs on `queue` when the default
    /// output or the tap's format changes; the owner answers by stopping this tap and making another.
    static std::unique_ptr<AudioTap> make(platform::SoundTaps& taps, QueueRef queue, OnPacket onPacket,
                                          std::function<void()> onChange);

    ~AudioTap();
    AudioTap(const AudioTap&) = delete;
    AudioTap& operator=(const AudioTap&) = delete;

    /// Gives the sound back to the outputs. Any number of times.
    void stop();

    /// −1 and below become −32767, so that the result is symmetric; what is not a number too.
    static std::int16_t sample(float value);
    static std::vector<std::int16_t> convert(std::span<const float> samples);
    /// Into `converted`, which grows to the samples' length and is used as it is when it is long enough already.
    static std::span<const std::int16_t> convert(std::span<const float> samples, std::vector<std::int16_t>& converted);

private:
    AudioTap() = default;

    std::unique_ptr<platform::SoundTap> tap_;
    Lifetime lifetime_;
};

} // namespace lumivar::sender
