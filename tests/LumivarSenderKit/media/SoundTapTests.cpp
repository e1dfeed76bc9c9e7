// Runs on a lab host, whose PipeWire has the sink "speakers" as its default output.
#include "LumivarSenderKit/media/AudioTap.h"
#include "LumivarSenderKit/media/SessionAudio.h"

#include "Base/SerialQueue.h"
#include "LumivarCore/services/audio/AudioPlayer.h"
#include "LumivarCore/wire/SmallPayloads.h"
#include "Platform/audio/PipeWireAudioOutputs.h"
#include "Platform/audio/PipeWireSoundTaps.h"
#include "Platform/audio/PulseSoundOutputs.h"
#include "Platform/posix/Process.h"
#include "support/Eventually.h"
#include "support/MemoryConnection.h"
#include "support/TemporaryFolder.h"
#include "support/Tones.h"

#include <gmock/gmock.h>

#include <csignal>
#include <fstream>
#include <thread>

namespace lumivar::sender {
namespace {

using test::eventually;

using test::recordSpeakers;
using test::toneIn;

// Has to equal the --rate that pacat is given below, or the tone would be played at another pitch.
constexpr int rate = test::toneRate;

// A failed command marks the test as failed but does not end it. The output keeps its trailing
// newline, hence the "speakers\n" in the comparisons.
std::string run(std::vector<std::string> arguments) {
    const auto result = platform::runProcess({arguments}, 10s);
    EXPECT_TRUE(result.succeeded()) << result.errors;
    return result.output;
}

/// Another program that plays a tone of 1 kHz for a few seconds.
class OtherProgram {
public:
    // Writes eight seconds of mono samples, 48000 * 8 = 384000, and plays them on a thread of its
    // own, because runProcess waits for the program to end. The file must outlast the playback, so
    // the tests declare the temporary folder before this object.
    explicit OtherProgram(const std::filesystem::path& folder) {
        const std::filesystem::path file = folder / "tone.raw";
        std::ofstream out(file, std::ios::binary);
        for (int frame = 0; frame < rate * 8; ++frame) {
            const std::int16_t value = test::toneSample(1'000, 8'000, frame);
            out.write(reinterpret_cast<const char*>(&value), sizeof value);
        }
        // Flushes the file before pacat opens it; otherwise the end of the tone could still sit in
        // the buffer.
        out.close();
        thread_ = std::thread([file] {
            (void)platform::runProcess({{"pacat", "--raw", "--format=s16le", "--rate=48000", "--channels=1",
                                         "--latency-msec=100", file.string()}},
                                       12s);
        });
    }
    // Waits until pacat has ended, so leaving a test early still takes as long as the tone.
    // Destroying the thread unjoined would end the whole test process.
    ~OtherProgram() { thread_.join(); }

private:
    std::thread thread_;
};

TEST(SoundTapTest, TakesOtherProgramsSoundAwayFromTheOutputAndGivesItBack) {
    const test::TemporaryFolder folder;
    platform::PipeWireSoundTaps taps;
    const auto queue = std::make_shared<SerialQueue>("lumivar.test");
    const OtherProgram other(folder.path());
    // pacat needs a moment to connect; a recording made before its stream is listed could hold
    // silence.
    ASSERT_TRUE(eventually([] { return !run({"pactl", "list", "sink-inputs", "short"}).empty(); }));
    EXPECT_GT(toneIn(recordSpeakers(500ms), 1'000), 4'000);

    std::mutex mutex;
    std::vector<std::int16_t> tapped;
    int channels = 0;
    std::unique_ptr<AudioTap> tap;
    // The tap is made and later destroyed on the queue it is given. sync also makes sure that
    // `tap` is set before the test checks it.
    queue->sync([&] {
        tap = AudioTap::make(
            taps, queue,
            [&](int packetRate, int packetChannels, std::span<const std::int16_t> samples) {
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
    std::optional<test::ToneFeeder> feeder;
    feeder.emplace(own, 600, 8'000, 1);

    std::this_thread::sleep_for(300ms);
    const auto heard = recordSpeakers(1s);
    EXPECT_LT(toneIn(heard, 1'000), 400);
    // Measures the second half of the recording, which leaves the player's own tone time to set
    // in.
    EXPECT_GT(toneIn(std::span(heard).subspan(heard.size() / 2), 600), 4'000);
    {
        const std::lock_guard lock(mutex);
        ASSERT_EQ(channels, 2);
        // The samples are interleaved, so `rate` of them are half a second of stereo: 48000 / 2 =
        // 24000 frames. last(rate) is undefined on a shorter span, so this check has to come
        // first.
        ASSERT_GT(tapped.size(), std::size_t{rate});
        EXPECT_GT(toneIn(std::span(tapped).last(rate), 1'000, 2), 4'000);
        EXPECT_LT(toneIn(std::span(tapped).last(rate), 600, 2), 400);
    }
    feeder.reset();

    queue->sync([&] { tap.reset(); });
    std::this_thread::sleep_for(300ms);
    EXPECT_GT(toneIn(recordSpeakers(700ms), 1'000), 4'000);
}

TEST(SoundTapTest, GivesTheSoundBackWhenItsProcessDies) {
    const test::TemporaryFolder folder;
    const OtherProgram other(folder.path());
    ASSERT_TRUE(eventually([] { return !run({"pactl", "list", "sink-inputs", "short"}).empty(); }));
    const char* build = std::getenv("LUMIVAR_BUILD");
    ASSERT_NE(build, nullptr);
    // A process of its own can be killed without its destructors running, so the sound has to come
    // back without any cleanup by the holder.
    const int holder = platform::startDetached({{std::string(build) + "/bin/sound_tap_holder"}});
    const auto heardTone = [] { return toneIn(recordSpeakers(300ms), 1'000) > 4'000; };
    // Waits for the tap to take hold before the kill; without this, the tone heard afterwards
    // would prove nothing.
    EXPECT_TRUE(eventually([&] { return !heardTone(); }));
    ::kill(holder, SIGKILL);
    EXPECT_TRUE(eventually(heardTone));
    EXPECT_EQ(run({"pactl", "get-default-sink"}), "speakers\n");
}

TEST(SoundTapTest, SessionAudioCarriesTheSoundAndItsLevelToThePeer) {
    const test::TemporaryFolder folder;
    // pactl prints the index of the new module, by which the end of the test unloads it. With a
    // sink apart from the speakers, a tone on "display" must have come through the peer.
    const std::string module = run({"pactl", "load-module", "module-null-sink", "sink_name=display"});
    run({"pactl", "set-sink-volume", "speakers", "40%"});
    const OtherProgram other(folder.path());
    ASSERT_TRUE(eventually([] { return !run({"pactl", "list", "sink-inputs", "short"}).empty(); }));

    // The peer plays what arrives on the sink "display", and keeps the levels that it is told.
    platform::PipeWireAudioOutputs speakers;
    AudioPlayer display(speakers, "display");
    std::mutex mutex;
    std::vector<std::optional<OutputLevel>> levels;
    const auto [computer, peer] = test::MemoryConnection::pair();
    // Set before either end starts, so that no early message is missed. The lock is for `levels`,
    // which the test thread reads in levelSeen; play() runs outside it.
    peer->onMessage = [&](const IncomingMessage& message) {
        if (message.type == MessageType::audio) display.play(AudioWire::decode(message.payload));
        const std::lock_guard lock(mutex);
        if (message.type == MessageType::volume) levels.push_back(OutputLevelWire::decode(message.payload));
    };
    const auto delivery = std::make_shared<SerialQueue>("lumivar.test.peer");
    peer->start(delivery);
    computer->start(delivery);

    platform::PulseSoundOutputs outputs;
    platform::PipeWireSoundTaps taps;
    const auto queue = std::make_shared<SerialQueue>("lumivar.test.audio");
    const auto route = std::make_shared<SoundRoute>(computer);
    const auto audio = SessionAudio::make({outputs, taps, nullptr, queue}, true, route, route, nullptr);
    audio->start(true, false);

    EXPECT_TRUE(eventually([] { return toneIn(test::recordSink("display", 500ms), 1'000) > 2'000; }));
    EXPECT_LT(toneIn(recordSpeakers(500ms), 1'000), 400);
    const auto levelSeen = [&](double volume) {
        const std::lock_guard lock(mutex);
        // An empty list or a cleared level has no volume to read, so both are ruled out first. The
        // tolerance allows for rounding on the way.
        return !levels.empty() && levels.back() && std::abs(levels.back()->volume - volume) < 0.01;
    };
    EXPECT_TRUE(eventually([&] { return levelSeen(0.4); }));
    run({"pactl", "set-sink-volume", "speakers", "70%"});
    EXPECT_TRUE(eventually([&] { return levelSeen(0.7); }));

    run({"pactl", "set-sink-volume", "speakers", "100%"});
    audio->stop();
    EXPECT_TRUE(eventually([] { return toneIn(recordSpeakers(300ms), 1'000) > 4'000; }));
    // An empty job on a serial queue runs after those already queued, so whatever stop() left
    // there is done before the player and the connections close.
    queue->sync([] {});
    display.stop();
    computer->close("done");
    peer->close("done");
    run({"pactl", "unload-module", module.substr(0, module.find('\n'))});
}

} // namespace
} // namespace lumivar::sender
