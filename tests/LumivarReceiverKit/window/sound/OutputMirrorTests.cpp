/*
 * Checks how an OutputMirror imposes a followed level on the default sound output and later gives
 * each output its own level back. The tests drive three things: follow() and restore() on the
 * mirror, changes made by hand on the fake outputs, and notices of a new default output. Time
 * passes only when the manual queue is drained or advanced. Output 7 starts as the default at 0.5
 * and output 9 waits at 0.3.
 */
#include "LumivarReceiverKit/window/OutputMirror.h"

#include "Base/ManualQueue.h"
#include "support/FakeSoundOutputs.h"

#include <gmock/gmock.h>

namespace lumivar::receiver {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

struct OutputMirrorTest : testing::Test {
    OutputMirrorTest() {
        mirror.onLocalChange = [this](OutputLevel level) { adopted.push_back(level); };
    }

    // at() throws for an id that is not there, so a mistyped id fails the test instead of adding
    // an output.
    double volume(std::uint32_t id) const { return *outputs.outputs.at(id).volume; }
    /// A change of the default output, as the server tells it.
    void switchTo(std::optional<std::uint32_t> id) {
        outputs.current = id;
        outputs.notify();
        queue->drain();
    }

    test::FakeSoundOutputs outputs;
    const std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
    // Takes the outputs and the queue, so it is declared after both.
    OutputMirror mirror{outputs, true, queue};
    std::vector<OutputLevel> adopted;
};

TEST_F(OutputMirrorTest, GivesEachOutputTheLevelThatItHadBeforeItWasFirstChanged) {
    mirror.follow({0.8, false});
    EXPECT_DOUBLE_EQ(volume(7), 0.8);
    // The second follow finds output 7 at 0.8, a level that the mirror itself wrote. The level
    // kept for it must stay 0.5, as the restore below checks.
    mirror.follow({0.6, false});
    switchTo(9);
    EXPECT_DOUBLE_EQ(volume(9), 0.6);

    mirror.restore();
    EXPECT_DOUBLE_EQ(volume(7), 0.5);
    EXPECT_DOUBLE_EQ(volume(9), 0.3);
    outputs.writes.clear();
    mirror.restore();
    EXPECT_THAT(outputs.writes, IsEmpty());
}

TEST_F(OutputMirrorTest, AdoptsAHandMadeChangeOnceTheLevelRests) {
    mirror.follow({0.8, false});
    // 0.005 away from the followed 0.8 is too little to count as a change by hand.
    outputs.turn(0.805);
    queue->advance(OutputMirror::settleDelay);
    EXPECT_THAT(adopted, IsEmpty());

    outputs.turn(0.7);
    queue->advance(OutputMirror::settleDelay / 2);
    outputs.turn(0.6);
    // A full delay has now passed since 0.7 but only half of one since 0.6, so the wait must have
    // started again with the second turn.
    queue->advance(OutputMirror::settleDelay / 2);
    EXPECT_THAT(adopted, IsEmpty());
    queue->advance(OutputMirror::settleDelay);
    EXPECT_THAT(adopted, ElementsAre(OutputLevel{0.6, false}));

    outputs.outputs.at(7).muted = true;
    outputs.notify();
    queue->advance(OutputMirror::settleDelay);
    EXPECT_THAT(adopted, ElementsAre(OutputLevel{0.6, false}, OutputLevel{0.6, true}));
    EXPECT_EQ(mirror.level(), (OutputLevel{0.6, true}));
    // The adopted level is the one put back on no output: the output's own from before stays kept.
    mirror.restore();
    EXPECT_DOUBLE_EQ(volume(7), 0.5);
}

TEST_F(OutputMirrorTest, PutsALevelBackWhenItsOutputReturns) {
    mirror.follow({0.8, false});
    // This copy already carries the followed 0.8, so 0.5 on output 11 below can only come from the
    // level that the mirror kept. As the id differs too, that level cannot be looked up by id
    // alone.
    platform::SoundOutputs::Output speakers = outputs.outputs.at(7);
    outputs.outputs.erase(7);
    switchTo(9);
    mirror.restore();
    EXPECT_DOUBLE_EQ(volume(9), 0.3);

    // Plugged in again, under another number.
    speakers.id = 11;
    outputs.outputs.emplace(11, speakers);
    switchTo(11);
    EXPECT_DOUBLE_EQ(volume(11), 0.5);

    // Nothing is left to put back, so the server's notices go unheard.
    outputs.turn(0.9);
    queue->advance(OutputMirror::settleDelay);
    outputs.writes.clear();
    switchTo(9);
    EXPECT_THAT(outputs.writes, IsEmpty());
}

TEST_F(OutputMirrorTest, FollowingAgainTakesBackTheLevelStillToBePutBack) {
    mirror.follow({0.8, false});
    switchTo(std::nullopt);
    mirror.restore();
    switchTo(7);
    EXPECT_DOUBLE_EQ(volume(7), 0.5);

    mirror.follow({0.8, false});
    switchTo(std::nullopt);
    mirror.restore();
    // The pending 0.5 must become the kept level again. If it were dropped, the last restore would
    // put back something other than the user's own level.
    mirror.follow({0.2, false});
    switchTo(7);
    EXPECT_DOUBLE_EQ(volume(7), 0.2);
    mirror.restore();
    EXPECT_DOUBLE_EQ(volume(7), 0.5);
}

} // namespace
} // namespace lumivar::receiver
