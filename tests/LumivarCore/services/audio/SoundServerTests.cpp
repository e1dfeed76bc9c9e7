// Runs on a lab host, whose PipeWire has the sink "speakers" as its default output.
#include "LumivarCore/services/audio/AudioPlayer.h"
#include "LumivarCore/services/audio/OutputWatcher.h"
#include "LumivarCore/services/audio/SystemOutput.h"

#include "Base/SerialQueue.h"
#include "Platform/audio/PipeWireAudioOutputs.h"
#include "Platform/audio/PulseSoundOutputs.h"
#include "Platform/posix/Process.h"
#include "support/Eventually.h"
#include "support/Tones.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <thread>

namespace lumivar {
namespace {

using test::eventually;
using testing::HasSubstr;
using testing::Optional;

using test::recordSpeakers;
using test::ToneFeeder;

constexpr int rate = test::toneRate;
constexpr double toneHertz = 1'000;
// The tone checks ask for more than half of this, 4,000, while the silence checks ask for less
// than 50, so a partly lost tone still passes and a faint remainder does not.
constexpr double toneAmplitude = 8'000;

// Runs pactl with the arguments, for at most 10 seconds. A failed command marks the test as failed
// but does not end it, and the caller still gets whatever was printed.
std::string pactl(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "pactl");
    const auto result = platform::runProcess({arguments}, 10s);
    EXPECT_TRUE(result.succeeded()) << result.errors;
    return result.output;
}

// Measures the same frequency three times, before, during and after playback, so that a tone
// already on the output can't pass for the player's own.
TEST(SoundServerTest, PlaysATonePacketByPacketOnTheDefaultOutput) {
    platform::PipeWireAudioOutputs outputs;
    AudioPlayer player(outputs, std::nullopt);
    const auto before = recordSpeakers(700ms);
    // Hardly any samples would also measure as silence, so the length is asserted before the level
    // means anything.
    ASSERT_GT(before.size(), 12'000u);
    EXPECT_LT(test::toneIn(before, toneHertz), 50);
    {
        // The feeder belongs to this block, so it is destroyed before the player is stopped below.
        const ToneFeeder sender(player, toneHertz, toneAmplitude, 2);
        // Recording starts only once the player reports a buffer, so the wait for the stream to
        // open doesn't eat into the 1.5 seconds.
        ASSERT_TRUE(eventually([&] { return player.bufferedSeconds().has_value(); }));
        const auto heard = recordSpeakers(1500ms);
        ASSERT_GT(heard.size(), 24'000u);
        // The first part holds the start of the stream.
        EXPECT_GT(test::toneIn(std::span(heard).subspan(heard.size() / 2), toneHertz), toneAmplitude / 2);
        EXPECT_FALSE(player.stalled(1s));
        // The tone has been fed for at least 1.5 seconds by now, so a buffer that kept growing
        // would show here as delay.
        EXPECT_THAT(player.bufferedSeconds(), Optional(testing::Lt(0.2)));
    }
    player.stop();
    const auto after = recordSpeakers(700ms);
    ASSERT_GT(after.size(), 12'000u);
    EXPECT_LT(test::toneIn(after, toneHertz), 50);
}

TEST(SoundServerTest, PlaysOnANamedOutputAndRefusesOneThatIsMissing) {
    platform::PipeWireAudioOutputs outputs;
    const auto silent = [](std::span<std::int16_t> samples) { std::fill(samples.begin(), samples.end(), 0); };
    // A missing name gives no output at all, instead of falling back to the default one.
    EXPECT_EQ(outputs.open({rate, 2}, "no-such-output", 10ms, silent), nullptr);
    // Three channels are refused even on the default output, so here the format alone is the
    // reason.
    EXPECT_EQ(outputs.open({rate, 3}, std::nullopt, 10ms, silent), nullptr);

    AudioPlayer player(outputs, "speakers");
    const ToneFeeder sender(player, toneHertz, toneAmplitude, 2);
    const auto heard = recordSpeakers(1500ms);
    EXPECT_GT(test::toneIn(std::span(heard).subspan(heard.size() / 2), toneHertz), toneAmplitude / 2);
}

// Checks both directions against pactl: what is set here shows there as the same percentage, and
// what is set there reads back here as the same fraction.
TEST(SoundServerTest, SetsTheLevelOnTheScaleThatTheDesktopShows) {
    platform::PulseSoundOutputs outputs;
    const SystemOutput system(outputs);
    const auto speakers = system.device();
    ASSERT_TRUE(speakers);
    // This sink has no port, so the second half of its key stays empty.
    EXPECT_EQ(system.key(*speakers), (OutputKey{"speakers", std::nullopt}));
    EXPECT_FALSE(system.headphones());

    // The sound server answers a change before its node has taken it, so a reading just after may still be the old one.
    system.set({0.3, false}, *speakers);
    EXPECT_TRUE(eventually([] {
        // The spaces around the number matter: without them 130% would match as well.
        return pactl({"get-sink-volume", "speakers"}).find(" 30% ") != std::string::npos &&
               pactl({"get-sink-mute", "speakers"}).find("no") != std::string::npos;
    }));
    pactl({"set-sink-volume", "speakers", "45%"});
    pactl({"set-sink-mute", "speakers", "1"});
    // PulseAudio keeps a volume in whole steps of 1/65536, so 45% is stored as 29491 and reads
    // back as about 0.449997. Hence the tolerance instead of an exact comparison. No level at all
    // counts as not matching.
    const auto reads = [&](double volume, bool muted) {
        const auto level = system.level();
        return level && std::abs(level->volume - volume) < 0.001 && level->muted == muted;
    };
    EXPECT_TRUE(eventually([&] { return reads(0.45, true); }));
    // What this side writes reads back as its own, not as a hand's.
    system.set({0.62, true}, *speakers);
    EXPECT_TRUE(eventually([&] { return system.level() && system.level()->matches({0.62, true}); }));
    // The sink outlasts this test, so it is left at full volume and unmuted for those that follow.
    system.set({1, false}, *speakers);
}

// The callback's flag tells the two kinds of change apart: false for the level, true for the
// default output.
TEST(SoundServerTest, WatchesTheLevelAndTheDefaultOutput) {
    platform::PulseSoundOutputs outputs;
    const auto queue = std::make_shared<SerialQueue>("lumivar.test");
    // The watcher calls back on the queue while the test thread polls the list, so both take this
    // lock.
    std::mutex mutex;
    std::vector<bool> changes;
    const auto seen = [&](bool change) {
        const std::lock_guard lock(mutex);
        return std::find(changes.begin(), changes.end(), change) != changes.end();
    };
    std::unique_ptr<OutputWatcher> watcher;
    // The watcher is made on its queue and destroyed there at the end. The destruction has to come
    // before the test returns, because the callback refers to locals of this function.
    queue->sync([&] {
        watcher = std::make_unique<OutputWatcher>(outputs, true, queue, [&](bool device) {
            const std::lock_guard lock(mutex);
            changes.push_back(device);
        });
    });

    pactl({"set-sink-volume", "speakers", "70%"});
    EXPECT_TRUE(eventually([&] { return seen(false); }));
    // This must be asked before the default sink is touched below, since the list is never
    // cleared.
    EXPECT_FALSE(seen(true));

    // pactl prints the index of the new module and a line break. The index is what unloads it
    // later, without the line break.
    const std::string module = pactl({"load-module", "module-null-sink", "sink_name=other"});
    pactl({"set-default-sink", "other"});
    EXPECT_TRUE(eventually([&] { return seen(true); }));
    // The default goes back to the speakers while the other sink still exists, so the server never
    // has to choose a replacement itself.
    pactl({"set-default-sink", "speakers"});
    pactl({"unload-module", module.substr(0, module.find('\n'))});
    pactl({"set-sink-volume", "speakers", "100%"});
    queue->sync([&] { watcher.reset(); });
}

// The process ids are sorted, so that two lists can be compared whole whatever order the server
// reports them in.
std::vector<std::uint32_t> recorderPids(platform::SoundInputs& inputs, const std::string& input) {
    std::vector<std::uint32_t> pids;
    for (const auto& recorder : inputs.recorders(input))
        pids.push_back(recorder.pid);
    std::sort(pids.begin(), pids.end());
    return pids;
}

TEST(SoundServerTest, TellsTheRecordersOfAnInputWhicheverProtocolTheySpeak) {
    platform::PulseSoundOutputs inputs;
    ASSERT_TRUE(inputs.input("microphone"));
    // Nobody may be recording yet, or the exact comparison below could never hold.
    EXPECT_THAT(recorderPids(inputs, "microphone"), testing::IsEmpty());
    // One through the PulseAudio interface, and one of PipeWire's own, which tells its process on its client only.
    const int pulse = platform::startDetached({{"parec", "--device=microphone", "/dev/null"}});
    const int native = platform::startDetached({{"pw-record", "--target=microphone", "/dev/null"}});
    std::vector<std::uint32_t> both{static_cast<std::uint32_t>(pulse), static_cast<std::uint32_t>(native)};
    // Process ids can wrap around, so the recorder started first need not have the lower one.
    std::sort(both.begin(), both.end());
    // Equality of the whole lists also fails for a recorder that is listed twice.
    EXPECT_TRUE(eventually([&] { return recorderPids(inputs, "microphone") == both; }));
    ::kill(pulse, SIGTERM);
    ::kill(native, SIGTERM);
    EXPECT_TRUE(eventually([&] { return recorderPids(inputs, "microphone").empty(); }));
}

/// The lab's hosts share one process table, so the server of this host is the one that shares its mounts.
std::optional<int> thisHostsServer() {
    // pidof prints every match on one line, separated by spaces, and that can include the servers
    // of the other hosts.
    const auto found = platform::runProcess({{"pidof", "pipewire-pulse"}});
    std::istringstream pids(found.output);
    // The link's text names the mount namespace, so equal texts mean the same host. A link that
    // can't be read gives an empty path instead of an exception.
    const auto mounts = [](const std::string& process) {
        std::error_code error;
        return std::filesystem::read_symlink("/proc/" + process + "/ns/mnt", error);
    };
    for (std::string pid; pids >> pid;)
        if (mounts(pid) == mounts("self")) return std::stoi(pid);
    return std::nullopt;
}

TEST(SoundServerTest, FollowsTheLevelAgainOnceTheServerHasRestarted) {
    platform::PulseSoundOutputs outputs;
    const auto queue = std::make_shared<SerialQueue>("lumivar.test");
    // Counted on the queue and read on the test thread, hence atomic.
    std::atomic<int> levelChanges = 0;
    std::unique_ptr<OutputWatcher> watcher;
    queue->sync([&] {
        watcher = std::make_unique<OutputWatcher>(outputs, true, queue, [&](bool device) {
            if (!device) ++levelChanges;
        });
    });

    const auto server = thisHostsServer();
    ASSERT_TRUE(server);
    ASSERT_EQ(::kill(*server, SIGTERM), 0);
    // The old server must be gone before the new one is started, or the next check could be
    // answered by the one that is ending.
    ASSERT_TRUE(eventually([] { return !platform::runProcess({{"pactl", "info"}}).succeeded(); }));
    platform::startDetached({{"pipewire-pulse"}});
    ASSERT_TRUE(eventually([] { return platform::runProcess({{"pactl", "info"}}).succeeded(); }));
    // The lab's sink was a module of the server that ended; made again as the lab makes it.
    pactl({"load-module", "module-null-sink", "sink_name=speakers",
           "sink_properties=priority.session=1000 node.always-process=true"});
    pactl({"set-default-sink", "speakers"});

    // Wait until the watcher has connected again: a change before that would go unseen.
    int tries = 0;
    // Odd tries set 55% and even ones 65%, so each try really changes the level. Repeating one
    // value could leave nothing to notice once the watcher is back.
    ASSERT_TRUE(eventually([&] {
        pactl({"set-sink-volume", "speakers", ++tries % 2 ? "55%" : "65%"});
        std::this_thread::sleep_for(100ms);
        return levelChanges > 0;
    }));
    pactl({"set-sink-volume", "speakers", "100%"});
    queue->sync([&] { watcher.reset(); });
}

} // namespace
} // namespace lumivar
