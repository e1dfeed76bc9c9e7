// The sound path's stages. The last one needs PipeWire and another program's sound, as on a lab host:
//   tests/lab/two-hosts on computer build/bin/media_bench
#include "LumivarCore/services/audio/AudioJitterBuffer.h"
#include "LumivarCore/services/audio/AudioPlayer.h"
#include "LumivarCore/wire/AudioWire.h"
#include "LumivarSenderKit/media/AudioTap.h"
#include "Platform/audio/PipeWireAudioOutputs.h"
#include "Platform/audio/PipeWireSoundTaps.h"
#include "Platform/posix/Process.h"
#include "support/Tones.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>

namespace lumivar {
namespace {

constexpr int rate = test::toneRate;

/// One output callback of 10 ms, stereo, while the buffer plays a little fast to come down to its target.
void jitterBufferPull(benchmark::State& state) {
    auto buffer = AudioJitterBuffer::forRate(rate, 2);
    const std::vector<std::int16_t> packet(static_cast<std::size_t>(rate / 100 * 2), 1'000);
    std::vector<std::int16_t> output(packet.size());
    for (int fill = 0; fill < 40; ++fill)
        buffer.push(packet);
    for (auto _ : state) {
        buffer.push(packet);
        buffer.pull(output);
        benchmark::DoNotOptimize(output.data());
    }
}
BENCHMARK(jitterBufferPull);

/// One cycle of the display's output, 256 stereo frames, at the even pace once a steer has left the phase between two
/// frames, as it stays at rest.
void jitterBufferPullBetweenFrames(benchmark::State& state) {
    auto buffer = AudioJitterBuffer::forRate(rate, 2);
    const std::vector<std::int16_t> packet(1'024, 1'000);
    std::vector<std::int16_t> output(512);
    buffer.primed = true;
    buffer.target = 1'024;
    buffer.push(packet);
    buffer.push(packet);
    buffer.phase = 0.96;
    for (auto _ : state) {
        if (buffer.fill() < 1'024) buffer.push(packet);
        buffer.pull(output);
        benchmark::DoNotOptimize(output.data());
    }
}
BENCHMARK(jitterBufferPullBetweenFrames);

/// One tap cycle: 512 stereo frames of floats into 16-bit samples.
void tapConversion(benchmark::State& state) {
    std::vector<float> samples(1'024);
    for (std::size_t index = 0; index < samples.size(); ++index)
        samples[index] = std::sin(0.01F * float(index));
    for (auto _ : state)
        benchmark::DoNotOptimize(sender::AudioTap::convert(samples));
}
BENCHMARK(tapConversion);

/// One tap cycle's packet on the wire: encoded by the computer, decoded by the display.
void audioPacket(benchmark::State& state) {
    const std::vector<std::int16_t> samples(1'024, 1'000);
    for (auto _ : state)
        benchmark::DoNotOptimize(AudioWire::decode(AudioWire::encode(rate, 2, samples)));
}
BENCHMARK(audioPacket);

/// Times of the clicks' onsets as one stage sees them.
class Onsets {
public:
    void look(std::span<const std::int16_t> samples, int channels) {
        for (std::size_t index = 0; index < samples.size(); index += static_cast<std::size_t>(channels)) {
            const bool loud = std::abs(samples[index]) > 4'000;
            if (loud && quietFrames_ > rate / 20) {
                const std::lock_guard lock(mutex_);
                times_.push_back(Clock::now());
                changed_.notify_all();
            }
            quietFrames_ = loud ? 0 : quietFrames_ + 1;
        }
    }

    std::optional<Instant> next(Duration patience) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, patience, [&] { return !times_.empty(); })) return std::nullopt;
        const Instant time = times_.front();
        times_.pop_front();
        return time;
    }

private:
    int quietFrames_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Instant> times_;
};

/// Outputs that watch what they play.
class WatchedOutputs final : public platform::AudioOutputs {
public:
    explicit WatchedOutputs(Onsets& onsets) : onsets_(onsets) {}

    std::unique_ptr<platform::AudioOutput> open(platform::AudioOutput::Format format,
                                                const std::optional<std::string>& device, Duration period,
                                                platform::AudioOutput::Render render) override {
        return outputs_.open(
            format, device, period,
            [this, render = std::move(render), channels = format.channels](std::span<std::int16_t> samples) {
                render(samples);
                onsets_.look(samples, channels);
            });
    }

private:
    Onsets& onsets_;
    platform::PipeWireAudioOutputs outputs_;
};

/// From the tap's cycle that holds a click to the player's pull that plays it, the wire left out: what the sender's
/// capture and the receiver's buffering add before the output's own latency.
void tapToOutput(benchmark::State& state) {
    char folder[] = "/tmp/lumivar-bench-XXXXXX";
    if (!mkdtemp(folder)) return state.SkipWithError("no temporary folder");
    const std::string file = std::string(folder) + "/clicks.raw";
    {
        std::ofstream out(file, std::ios::binary);
        // A click of 10 ms every quarter of a second, for a minute.
        for (std::int64_t frame = 0; frame < std::int64_t{rate} * 60; ++frame) {
            const std::int16_t value = frame % (rate / 4) < rate / 100 ? test::toneSample(1'000, 16'000, frame) : 0;
            out.write(reinterpret_cast<const char*>(&value), sizeof value);
        }
    }
    const int other = platform::startDetached(
        {{"pacat", "--raw", "--format=s16le", "--rate=48000", "--channels=1", "--latency-msec=20", file}});

    Onsets tapped, played;
    WatchedOutputs outputs(played);
    AudioPlayer player(outputs, std::nullopt);
    platform::PipeWireSoundTaps taps;
    const auto tap = taps.start(
        "Lumivar",
        [&](int tapRate, int channels, std::span<const float> samples) {
            const auto converted = sender::AudioTap::convert(samples);
            tapped.look(converted, channels);
            player.play({tapRate, channels, converted});
        },
        [] {});
    if (!tap) {
        ::kill(other, SIGKILL);
        return state.SkipWithError("no tap: this needs PipeWire");
    }
    for (auto _ : state) {
        const auto from = tapped.next(2s);
        const auto to = played.next(2s);
        if (!from || !to) {
            state.SkipWithError("the clicks did not come through");
            break;
        }
        state.SetIterationTime(toSeconds(*to - *from));
    }
    state.counters["underruns"] = player.underruns();
    ::kill(other, SIGKILL);
    std::filesystem::remove_all(folder);
}
BENCHMARK(tapToOutput)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace lumivar
