/*
 * Checks the reading, setting and watching of the system's output level against a fake sound
 * server, so no real audio is needed. The fake holds devices by number, a current default and a
 * log of writes; tests alter it directly and then see what the code under test makes of it. The
 * watcher tests use a queue that runs only when drained, which lets them look at the state between
 * a notice and the check it leads to.
 */
#include "LumivarCore/services/audio/OutputWatcher.h"
#include "LumivarCore/services/audio/SystemOutput.h"

#include "Base/ManualQueue.h"
#include "support/FakeSoundOutputs.h"

#include <gmock/gmock.h>

namespace lumivar {
namespace {

using testing::ElementsAre;
using testing::Optional;

using test::FakeSoundOutputs;

// The fake is declared first because members are built in this order and the second one is given
// the first.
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

// A level is written in the order that keeps the output quiet: the volume goes down before
// unmuting, and muting comes before the volume changes. In between, the old volume is never heard
// with the new mute state.
TEST_F(SystemOutputTest, ClampsWhatItSetsAndNeverLetsABurstThrough) {
    struct Case {
        OutputLevel level;
        std::vector<std::string> writes;
    };
    // 1.7 is cut to 100 percent, and -0.2 to 0. A value that is not a number becomes 0, the quiet
    // end.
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

// The key joins the output's name with its port. Once the port changes from speaker to headphones,
// the old key finds nothing, although the card is still there.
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
    // An output that vanished is a device change, and is told even when levels are not followed.
    EXPECT_THAT(OutputWatcher::change(speakers, {}, false), Optional(true));
    EXPECT_THAT(OutputWatcher::change(speakers, louder, true), Optional(false));
    EXPECT_THAT(OutputWatcher::change(speakers, muted, true), Optional(false));
    // The last argument decides whether level changes count; with false the louder reading is no
    // news.
    EXPECT_EQ(OutputWatcher::change(speakers, louder, false), std::nullopt);
    EXPECT_EQ(OutputWatcher::change(speakers, speakers, true), std::nullopt);
}

// Two notices before a drain lead to a single check, and so to one reported change.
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
    // This notice is still waiting when the watcher stops, so the drain below must not report it.
    // Stopping twice is allowed.
    outputs.notify();
    watcher.stop();
    watcher.stop();
    queue->drain();
    EXPECT_THAT(changes, ElementsAre(false, true));
}

} // namespace
} // namespace lumivar
