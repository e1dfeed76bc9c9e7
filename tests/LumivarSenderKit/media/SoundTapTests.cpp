// Runs on a lab host, whose PipeWire has the sink "speakers" as its default output.
#include "LumivarSenderKit/media/AudioTap.h"

#include "Base/SerialQueue.h"
#include "LumivarCore/services/audio/AudioPlayer.h"
#include "Platform/audio/PipeWireAudioOutputs.h"
#include "Platform/audio/PipeWireSoundTaps.h"
#include "Platform/posix/Process.h"
#include "support/Eventually.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <fstream>
#include <numbers>
#include <thread>

namespace lumivar::sender {
namespace {

using test::eventually;

constexpr int rate = 48'000;

std::string run(std::vector<std::string> arguments) {
    const auto result = platform::runProcess({arguments}, 10s);
    EXPECT_TRUE(result.succeeded()) << result.errors;
    return result.output;
}

/// What the sink "speakers" plays, as mono samples.
std::vector<std::int16_t> record(Duration length) {
    const auto result = platform::runProcess({{"parec", "-d", "speakers.monitor", "--raw", "--format=s16le",
                                               "--rate=48000", "--channels=1", "--latency-msec=10"}},
                                             length);
    std::vector<std::int16_t> samples(result.output.size() / 2);
    std::memcpy(samples.data(), result.output.data(), samples.size() * 2);
    return samples;
}

/// The amplitude of one frequency in mono samples, by correlation with a sine and a cosine.
double tone(std::span<const std::int16_t> samples, double hertz, int channels = 1) {
    double sine = 0, cosine = 0;
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const double angle = 2 * std::numbers::pi * hertz * static_cast<double>(frame) / rate;
        sine += samples[frame * static_cast<std::size_t>(channels)] * std::sin(angle);
        cosine += samples[frame * static_cast<std::size_t>(channels)] * std::cos(angle);
    }
    return 2 * std::hypot(sine, cosine) / static_cast<double>(std::max<std::size_t>(1, frames));
}

/// Another program that plays a tone of 1 kHz for a few seconds.
class OtherProgram {
public:
    explicit OtherProgram(const std::filesystem::path& folder) {
        const std::filesystem::path file = folder / "tone.raw";
        std::ofstream out(file, std::ios::binary);
        for (int frame = 0; frame < rate * 8; ++frame) {
            const auto value = static_cast<std::int16_t>(8'000 * std::sin(2 * std::numbers::pi * 1'000 * frame / rate));
            out.write(reinterpret_cast<const char*>(&value), sizeof value);
        }
        out.close();
        thread_ = std::thread([file] {
            (void)platform::runProcess({{"pacat", "--raw", "--format=s16le", "--rate=48000", "--channels=1",
                                         "--latency-msec=20", file.string()}},
                                       12s);
        });
    }
    ~OtherProgram() { thread_.join(); }

private:
    std::thread thread_;
};

TEST(SoundTapTest, TakesOtherProgramsSoundAwayFromTheOutputAndGivesItBack) {
    const test::TemporaryFolder folder;
    platform::PipeWireSoundTaps taps;
    const auto queue = std::make_shared<SerialQueue>("lumivar.test");
    const OtherProgram other(folder.path());
    ASSERT_TRUE(eventually([] { return !run({"pactl", "list", "sink-inputs", "short"}).empty(); }));
    EXPECT_GT(tone(record(500ms), 1'000), 4'000);

    std::mutex mutex;
    std::vector<std::int16_t> tapped;
    int channels = 0;
    std::unique_ptr<AudioTap> tap;
    queue->sync([&] {
        tap = AudioTap::make(
            taps, queue,
            [&](int packetRate, int packetChannels, std::vector<std::int16_t> samples) {
                const std::lock_guard lock(mutex);
                EXPECT_EQ(packetRate, rate);
                channels = packetChannels;
                tapped.insert(tapped.end(), samples.begin(), samples.end());
            },
            [] {});
    });
    ASSERT_NE(tap, nullptr);
    EXPECT_EQ(run({"pactl", "get-default-sink"}), "speakers\n");

    // This process's own sound is not taken.
    platform::PipeWireAudioOutputs outputs;
    AudioPlayer own(outputs, std::nullopt);
    std::atomic<bool> playing = true;
    std::thread feeder([&] {
        std::int64_t frame = 0;
        for (Instant next = Clock::now(); playing; next += 10ms) {
            AudioWire::Packet packet{rate, 1, {}};
            for (int index = 0; index < rate / 100; ++index, ++frame)
                packet.samples.push_back(
                    static_cast<std::int16_t>(8'000 * std::sin(2 * std::numbers::pi * 600 * double(frame) / rate)));
            own.play(packet);
            std::this_thread::sleep_until(next);
        }
    });

    std::this_thread::sleep_for(300ms);
    const auto heard = record(1s);
    EXPECT_LT(tone(heard, 1'000), 400);
    EXPECT_GT(tone(std::span(heard).subspan(heard.size() / 2), 600), 4'000);
    {
        const std::lock_guard lock(mutex);
        ASSERT_EQ(channels, 2);
        ASSERT_GT(tapped.size(), std::size_t{rate});
        EXPECT_GT(tone(std::span(tapped).last(rate), 1'000, 2), 4'000);
        EXPECT_LT(tone(std::span(tapped).last(rate), 600, 2), 400);
    }
    playing = false;
    feeder.join();

    queue->sync([&] { tap.reset(); });
    std::this_thread::sleep_for(300ms);
    EXPECT_GT(tone(record(700ms), 1'000), 4'000);
}

TEST(SoundTapTest, GivesTheSoundBackWhenItsProcessDies) {
    const test::TemporaryFolder folder;
    const OtherProgram other(folder.path());
    ASSERT_TRUE(eventually([] { return !run({"pactl", "list", "sink-inputs", "short"}).empty(); }));
    const char* build = std::getenv("LUMIVAR_BUILD");
    ASSERT_NE(build, nullptr);
    const int holder = platform::startDetached({{std::string(build) + "/bin/sound_tap_holder"}});
    const auto heardTone = [] { return tone(record(300ms), 1'000) > 4'000; };
    EXPECT_TRUE(eventually([&] { return !heardTone(); }));
    ::kill(holder, SIGKILL);
    EXPECT_TRUE(eventually(heardTone));
    EXPECT_EQ(run({"pactl", "get-default-sink"}), "speakers\n");
}

} // namespace
} // namespace lumivar::sender
