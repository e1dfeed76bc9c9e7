#pragma once

#include "Base/Clock.h"
#include "LumivarCore/services/audio/AudioPlayer.h"
#include "Platform/posix/Process.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <span>
#include <thread>
#include <vector>

// Sound in the lab, where the sink "speakers" is each host's default output.

namespace lumivar::test {

constexpr int toneRate = 48'000;

inline std::int16_t toneSample(double hertz, double amplitude, std::int64_t frame) {
    return static_cast<std::int16_t>(amplitude *
                                     std::sin(2 * std::numbers::pi * hertz * static_cast<double>(frame) / toneRate));
}

/// What the speakers play for `length`, as mono samples.
inline std::vector<std::int16_t> recordSpeakers(Duration length) {
    const auto result = platform::runProcess({{"parec", "-d", "speakers.monitor", "--raw", "--format=s16le",
                                               "--rate=48000", "--channels=1", "--latency-msec=10"}},
                                             length);
    std::vector<std::int16_t> samples(result.output.size() / 2);
    std::memcpy(samples.data(), result.output.data(), samples.size() * 2);
    return samples;
}

/// The amplitude of one frequency in the first channel, by correlation with a sine and a cosine.
inline double toneIn(std::span<const std::int16_t> samples, double hertz, int channels = 1) {
    double sine = 0, cosine = 0;
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const double angle = 2 * std::numbers::pi * hertz * static_cast<double>(frame) / toneRate;
        sine += samples[frame * static_cast<std::size_t>(channels)] * std::sin(angle);
        cosine += samples[frame * static_cast<std::size_t>(channels)] * std::cos(angle);
    }
    return 2 * std::hypot(sine, cosine) / static_cast<double>(std::max<std::size_t>(1, frames));
}

/// Feeds a tone to a player in packets of 10 ms at the pace of real time, as the network would, until it is dropped.
class ToneFeeder {
public:
    ToneFeeder(AudioPlayer& player, double hertz, double amplitude, int channels)
        : thread_([this, &player, hertz, amplitude, channels] {
              std::int64_t frame = 0;
              for (Instant next = Clock::now(); !done_; next += 10ms) {
                  AudioWire::Packet packet{toneRate, channels, {}};
                  for (int index = 0; index < toneRate / 100; ++index, ++frame)
                      packet.samples.insert(packet.samples.end(), static_cast<std::size_t>(channels),
                                            toneSample(hertz, amplitude, frame));
                  player.play(packet);
                  std::this_thread::sleep_until(next);
              }
          }) {}
    ~ToneFeeder() {
        done_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> done_ = false;
    std::thread thread_;
};

} // namespace lumivar::test
