#include "LumivarCore/services/audio/OutputWatcher.h"
#include "LumivarCore/services/audio/SystemOutput.h"

#include "Base/ManualQueue.h"

#include <gmock/gmock.h>

#include <cmath>
#include <map>

namespace lumivar {
namespace {

using testing::ElementsAre;
using testing::Optional;

/// Outputs held in a map, which log what is written to them and notify when told.
class FakeSoundOutputs final : public platform::SoundOutputs {
public:
    std::optional<std::uint32_t> defaultOutput() override { return current; }
    std::optional<Output> output(std::uint32_t id) override {
        const auto found = outputs.find(id);
        return found == outputs.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<std::uint32_t> output(std::string_view uid) override {
        for (const auto& [id, output] : outputs)
            if (output.uid == uid) return id;
        return std::nullopt;
    }
    void setVolume(std::uint32_t id, double volume) override {
        writes.push_back("volume " + std::to_string(std::lround(volume * 100)));
        outputs.at(id).volume = volume;
    }
    void setMuted(std::uint32_t id, bool muted) override {
        writes.push_back(muted ? "mute" : "unmute");
        outputs.at(id).muted = muted;
    }
    std::unique_ptr<Watch> watch(std::function<void()> onChange) override {
        notify = std::move(onChange);
        return std::make_unique<Watch>();
    }

    std::map<std::uint32_t, Output> outputs = {
        {7, {.id = 7, .uid = "alsa_output.pci.analog", .source = "analog-output-speaker", .volume = 0.5}},
        {9, {.id = 9, .uid = "bluez_output.phones", .volume = 0.3, .bluetooth = true}},
    };
    std::optional<std::uint32_t> current = 7;
    std::vector<std::string> writes;
    std::function<void()> notify;
};

struct SystemOutputTest : testing::Test {
    FakeSoundOutputs outputs;
    SystemOutput system{outputs};
};

TEST_F(SystemOutputTest, ReadsTheDefaultOutputsLevelAndNoneWithoutAVolume) {
    EXPECT_THAT(system.device(), Optional(7u));
    EXPECT_EQ(system.level(), (OutputLevel{0.5, false}));
    outputs.outputs.at(7).volume.reset();
    EXPECT_EQ(system.level(7), std::nullopt);
    outputs.current.reset();
    EXPECT_EQ(system.level(), std::nullopt);
    EXPECT_FALSE(system.headphones());
}

TEST_F(SystemOutputTest, ClampsWhatItSetsAndNeverLetsABurstThrough) {
    struct Case {
        OutputLevel level;
        std::vector<std::string> writes;
    };
    const Case cases[] = {
        {{1.7, false}, {"volume 100", "unmute"}},
        {{-0.2, true}, {"mute", "volume 0"}},
        {{std::nan(""), false}, {"volume 0", "unmute"}},
    };
    for (const auto& [level, writes] : cases) {
        outputs.writes.clear();
        system.set(level, 7);
        EXPECT_EQ(outputs.writes, writes);
    }
}

TEST_F(SystemOutputTest, CountsBluetoothAndHeadphonePortsAsHeadphones) {
    EXPECT_FALSE(system.headphones(7));
    EXPECT_TRUE(system.headphones(9));
    outputs.outputs.at(7).headphonesPort = true;
    EXPECT_TRUE(system.headphones());
}

TEST_F(SystemOutputTest, FindsADeviceByItsKeyOnlyWhileItKeepsItsPort) {
    const auto key = system.key(7);
    ASSERT_EQ(key, (OutputKey{"alsa_output.pci.analog", "analog-output-speaker"}));
    EXPECT_THAT(system.device(*key), Optional(7u));
    outputs.outputs.at(7).source = "analog-output-headphones";
    EXPECT_EQ(system.device(*key), std::nullopt);
    EXPECT_THAT(system.device(*system.key(9)), Optional(9u));
    EXPECT_EQ(system.device(OutputKey{"gone"}), std::nullopt);
}

TEST(OutputWatcherTest, TellsADeviceChangeFromALevelChange) {
    const OutputWatcher::Reading speakers{OutputKey{"card", "speaker"}, OutputLevel{0.5, false}};
    auto headphones = speakers;
    headphones.device->source = "headphones";
    auto louder = speakers;
    louder.level->volume = 0.6;
    auto muted = speakers;
    muted.level->muted = true;

    EXPECT_THAT(OutputWatcher::change(speakers, headphones, true), Optional(true));
    EXPECT_THAT(OutputWatcher::change(speakers, {}, false), Optional(true));
    EXPECT_THAT(OutputWatcher::change(speakers, louder, true), Optional(false));
    EXPECT_THAT(OutputWatcher::change(speakers, muted, true), Optional(false));
    EXPECT_EQ(OutputWatcher::change(speakers, louder, false), std::nullopt);
    EXPECT_EQ(OutputWatcher::change(speakers, speakers, true), std::nullopt);
}

TEST(OutputWatcherTest, ChecksOnItsQueueOnceForABurstOfNoticesAndNotAfterItStops) {
    FakeSoundOutputs outputs;
    const auto queue = std::make_shared<ManualQueue>();
    std::vector<bool> changes;
    OutputWatcher watcher(outputs, true, queue, [&](bool device) { changes.push_back(device); });

    outputs.outputs.at(7).volume = 0.8;
    outputs.notify();
    outputs.notify();
    EXPECT_TRUE(changes.empty());
    queue->drain();
    outputs.current = 9;
    outputs.notify();
    queue->drain();
    EXPECT_THAT(changes, ElementsAre(false, true));

    outputs.current = 7;
    outputs.notify();
    watcher.stop();
    watcher.stop();
    queue->drain();
    EXPECT_THAT(changes, ElementsAre(false, true));
}

} // namespace
} // namespace lumivar
