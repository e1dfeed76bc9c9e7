#pragma once

#include "Base/Clock.h"
#include "LumivarCore/services/audio/AudioPlayer.h"
#include "Platform/posix/Process.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <span>
#include <string>
#include <thread>
#include <vector>

// Sound in the lab, where the sink "speakers" is each host's default output.

namespace lumivar::test {

constexpr int toneRate = 48'000;

inline std::int16_t toneSample(double hertz, double amplitude, std::int64_t frame) {
    return static_cast<std::int16_t>(amplitude *
                                     std::sin(2 * std::numbers::pi * hertz * static_cast<double>(frame) / toneRate));
}

/// What a sink plays for `length`, as mono samples.
inline std::vector<std::int16_t> recordSink(const std::string& sink, Duration length) {
    const auto result = platform::runProcess({{"parec", "-d", sink + ".monitor", "--raw", "--format=s16le",
                                               "--rate=48000", "--channels=1", "--latency-msec=10"}},
                                             length);
    std::vector<std::int16_t> samples(result.output.size() / 2);
    std::memcpy(samples.data(), result.output.data(), samples.size() * 2);
    return samples;
}

inline std::vector<std::int16_t> recordSpeakers(Duration length) {
    return recordSink("speakers", length);
}

/// The amplitude of one frequency in the first channel, by correlation with a sine and a cosine over windows of 20 ms.
/// The median of the windows counts, so that a gap or a jump in phase, which a loaded machine brings, does not.
inline double toneIn(std::span<const std::int16_t> samples, double hertz, int channels = 1) {
    constexpr std::size_t window = toneRate / 50;
    const auto stride = static_cast<std::size_t>(channels);
    std::vector<double> amplitudes;
    for (std::size_t start = 0; (start + window) * stride <= samples.size(); start += window) {
        double sine = 0, cosine = 0;
        for (std::size_t frame = start; frame < start + window; ++frame) {
            const double angle = 2 * std::numbers::pi * hertz * static_cast<double>(frame) / toneRate;
            sine += samples[frame * stride] * std::sin(angle);
            cosine += samples[frame * stride] * std::cos(angle);
        }
        amplitudes.push_back(2 * std::hypot(sine, cosine) / window);
    }
    if (amplitudes.empty()) return 0;
    std::nth_element(amplitudes.begin(), amplitudes.begin() + std::ssize(amplitudes) / 2, amplitudes.end());
    return amplitudes[amplitudes.size() / 2];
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
