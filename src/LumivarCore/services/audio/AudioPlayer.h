#pragma once

#include "Base/Clock.h"
#include "LumivarCore/services/audio/AudioJitterBuffer.h"
#include "LumivarCore/wire/AudioWire.h"
#include "Platform/audio/AudioOutput.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

namespace lumivar {

/// Plays the 16-bit packets that arrive over the network on one output, through a jitter buffer. The first packet, and
/// each one in another format, opens the output afresh.
///
/// `play`, `stop` and the readings run on the caller's queue; the output pulls on its own thread. One lock guards
/// everything, the buffer included; an output is never made or dropped with it held, since the output's thread takes
/// it.
class AudioPlayer {
public:
    /// Without a device, the default output.
    AudioPlayer(platform::AudioOutputs& outputs, std::optional<std::string> deviceUID,
                std::function<Instant()> now = Clock::now);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    /// With `restartAfter`, a packet that finds the output stalled that long (see `stalled`) first drops it and the
    /// buffer, as `stop` would, and opens a new one: under the one lock that the packet takes anyway.
    void play(const AudioWire::Packet& packet, std::optional<Duration> restartAfter = std::nullopt);
    /// Drops the output and the buffer. Any number of times.
    void stop();

    /// Since the buffer was made.
    int underruns() const;
    std::optional<double> bufferedSeconds() const;
    /// Packets still arrive but the output has asked for nothing for `after`: its device went away or stopped. The
    /// caller answers with `stop`, so that the next packet opens a new one.
    bool stalled(Duration after) const;

private:
    using Format = platform::AudioOutput::Format;

    /// Locked.
    bool isStalled(Instant now, Duration after) const;
    /// On the output's thread.
    void render(std::uint64_t generation, std::span<std::int16_t> samples);

    platform::AudioOutputs& outputs_;
    const std::optional<std::string> deviceUID_;
    const std::function<Instant()> now_;

    mutable std::mutex mutex_;
    std::optional<AudioJitterBuffer> buffer_;
    std::unique_ptr<platform::AudioOutput> output_;
    std::optional<Format> format_;
    /// Tells the current output from one being retired, whose pulls get silence.
    std::uint64_t generation_ = 0;
    std::optional<Instant> lastPush_;
    /// When the current output started or last took sound from the buffer.
    std::optional<Instant> lastFill_;
};

} // namespace lumivar
