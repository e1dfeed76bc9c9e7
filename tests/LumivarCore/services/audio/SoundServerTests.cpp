// Runs on a lab host, whose PipeWire has the sink "speakers" as its default output.
#include "LumivarCore/services/audio/AudioPlayer.h"
#include "LumivarCore/services/audio/OutputWatcher.h"
#include "LumivarCore/services/audio/SystemOutput.h"

#include "Base/SerialQueue.h"
#include "Platform/audio/PipeWireAudioOutputs.h"
#include "Platform/audio/PulseSoundOutputs.h"
#include "Platform/posix/Process.h"
#include "support/Eventually.h"

#include <gmock/gmock.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>
#include <thread>

namespace lumivar {
namespace {

using test::eventually;
using testing::HasSubstr;
using testing::Optional;

constexpr int rate = 48'000;
constexpr double toneHertz = 1'000;
constexpr double toneAmplitude = 8'000;

std::string pactl(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "pactl");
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

/// The amplitude of the tone's frequency in the samples, by correlation with a sine and a cosine.
double toneIn(std::span<const std::int16_t> samples) {
    double sine = 0, cosine = 0;
    for (std::size_t index = 0; index < samples.size(); ++index) {
        const double angle = 2 * std::numbers::pi * toneHertz * static_cast<double>(index) / rate;
        sine += samples[index] * std::sin(angle);
        cosine += samples[index] * std::cos(angle);
    }
    return 2 * std::hypot(sine, cosine) / static_cast<double>(std::max<std::size_t>(1, samples.size()));
}

/// Feeds a stereo tone in packets of 10 ms at the pace of real time, as the network would, until it is dropped.
class ToneSender {
public:
    explicit ToneSender(AudioPlayer& player)
        : thread_([this, &player] {
              std::int64_t frame = 0;
              for (Instant next = Clock::now(); !done_; next += 10ms) {
                  AudioWire::Packet packet{rate, 2, {}};
                  for (int index = 0; index < rate / 100; ++index, ++frame) {
                      const auto value =
                          static_cast<std::int16_t>(toneAmplitude * std::sin(2 * std::numbers::pi * toneHertz *
                                                                             static_cast<double>(frame) / rate));
                      packet.samples.insert(packet.samples.end(), {value, value});
                  }
                  player.play(packet);
                  std::this_thread::sleep_until(next);
              }
          }) {}
    ~ToneSender() {
        done_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> done_ = false;
    std::thread thread_;
};

TEST(SoundServerTest, PlaysATonePacketByPacketOnTheDefaultOutput) {
    platform::PipeWireAudioOutputs outputs;
    AudioPlayer player(outputs, std::nullopt);
    const auto before = record(700ms);
    ASSERT_GT(before.size(), 12'000u);
    EXPECT_LT(toneIn(before), 50);
    {
        const ToneSender sender(player);
        ASSERT_TRUE(eventually([&] { return player.bufferedSeconds().has_value(); }));
        const auto heard = record(1500ms);
        ASSERT_GT(heard.size(), 24'000u);
        // The first part holds the start of the stream.
        EXPECT_GT(toneIn(std::span(heard).subspan(heard.size() / 2)), toneAmplitude / 2);
        EXPECT_FALSE(player.stalled(1s));
        EXPECT_THAT(player.bufferedSeconds(), Optional(testing::Lt(0.2)));
    }
    player.stop();
    const auto after = record(700ms);
    ASSERT_GT(after.size(), 12'000u);
    EXPECT_LT(toneIn(after), 50);
}

TEST(SoundServerTest, PlaysOnANamedOutputAndRefusesOneThatIsMissing) {
    platform::PipeWireAudioOutputs outputs;
    const auto silent = [](std::span<std::int16_t> samples) { std::fill(samples.begin(), samples.end(), 0); };
    EXPECT_EQ(outputs.open({rate, 2}, "no-such-output", 10ms, silent), nullptr);
    EXPECT_EQ(outputs.open({rate, 3}, std::nullopt, 10ms, silent), nullptr);

    AudioPlayer player(outputs, "speakers");
    const ToneSender sender(player);
    const auto heard = record(1500ms);
    EXPECT_GT(toneIn(std::span(heard).subspan(heard.size() / 2)), toneAmplitude / 2);
}

TEST(SoundServerTest, SetsTheLevelOnTheScaleThatTheDesktopShows) {
    platform::PulseSoundOutputs outputs;
    const SystemOutput system(outputs);
    const auto speakers = system.device();
    ASSERT_TRUE(speakers);
    EXPECT_EQ(system.key(*speakers), (OutputKey{"speakers", std::nullopt}));
    EXPECT_FALSE(system.headphones());

    system.set({0.3, false}, *speakers);
    EXPECT_THAT(pactl({"get-sink-volume", "speakers"}), HasSubstr(" 30% "));
    EXPECT_THAT(pactl({"get-sink-mute", "speakers"}), HasSubstr("no"));
    pactl({"set-sink-volume", "speakers", "45%"});
    pactl({"set-sink-mute", "speakers", "1"});
    const auto level = system.level();
    ASSERT_TRUE(level);
    EXPECT_NEAR(level->volume, 0.45, 0.001);
    EXPECT_TRUE(level->muted);
    // What this side writes reads back as its own, not as a hand's.
    system.set({0.62, true}, *speakers);
    EXPECT_TRUE(system.level()->matches({0.62, true}));
    system.set({1, false}, *speakers);
}

TEST(SoundServerTest, WatchesTheLevelAndTheDefaultOutput) {
    platform::PulseSoundOutputs outputs;
    const auto queue = std::make_shared<SerialQueue>("lumivar.test");
    std::mutex mutex;
    std::vector<bool> changes;
    const auto seen = [&](bool change) {
        const std::lock_guard lock(mutex);
        return std::find(changes.begin(), changes.end(), change) != changes.end();
    };
    std::unique_ptr<OutputWatcher> watcher;
    queue->sync([&] {
        watcher = std::make_unique<OutputWatcher>(outputs, true, queue, [&](bool device) {
            const std::lock_guard lock(mutex);
            changes.push_back(device);
        });
    });

    pactl({"set-sink-volume", "speakers", "70%"});
    EXPECT_TRUE(eventually([&] { return seen(false); }));
    EXPECT_FALSE(seen(true));

    const std::string module = pactl({"load-module", "module-null-sink", "sink_name=other"});
    pactl({"set-default-sink", "other"});
    EXPECT_TRUE(eventually([&] { return seen(true); }));
    pactl({"set-default-sink", "speakers"});
    pactl({"unload-module", module.substr(0, module.find('\n'))});
    pactl({"set-sink-volume", "speakers", "100%"});
    queue->sync([&] { watcher.reset(); });
}

} // namespace
} // namespace lumivar
