/*
 * Takes a TileWave through opening, waiting, reviving and closing on a manual queue, counting the
 * redraws it asks for and reading the state it leaves in the renderer.
 */
#include "LumivarReceiverKit/render/TileWave.h"

#include "Base/ManualQueue.h"
#include "LumivarReceiverKit/render/StreamRenderer.h"
#include "support/ValidatedGPU.h"

namespace lumivar::receiver {
namespace {

struct TileWaveTest : testing::Test {
    TileWaveTest() {
        wave.requestRedraw = [this] { ++redraws; };
    }

    // Counts from zero, so a redraw asked for by an earlier call is left out.
    int redrawsWithin(Duration time) {
        redraws = 0;
        queue->advance(time);
        return redraws;
    }

    // Throws while the renderer holds no wave, so a test must start one first.
    WaveUniform uniform() const { return renderer->wave().value().uniform(queue->now()); }

    std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
    std::shared_ptr<StreamRenderer> renderer = StreamRenderer::make(test::validatedGPU(), queue);
    TileWave wave{renderer, queue};
    int redraws = 0;
};

TEST_F(TileWaveTest, TicksWhileItMovesAndOnceMoreAfterwards) {
    wave.open();
    EXPECT_EQ(redrawsWithin(925ms), 56);
    EXPECT_EQ(uniform(), WaveUniform{});
    // The ticker stops after one last redraw, without which the window could keep a frame from
    // before the end.
    EXPECT_EQ(redrawsWithin(1min), 1);

    wave.open();
    queue->advance(800ms);
    wave.wait(true);
    wave.wait(false);
    EXPECT_EQ(redrawsWithin(2s), 61) << "neither the end of the opening nor the second call may touch the ticker";
    wave.hide();
    EXPECT_EQ(redrawsWithin(1min), 0);
}

TEST_F(TileWaveTest, AWaitGreysThePictureUntilItIsRevivedOrClosed) {
    // Without a wait before it there is nothing to revive, and no wave is set.
    wave.revive(true);
    EXPECT_FALSE(renderer->wave());

    wave.wait(false);
    queue->advance(150ms);
    EXPECT_FLOAT_EQ(uniform().grey, 0.5);
    EXPECT_EQ(uniform().breathing, 0);
    wave.revive(true);
    EXPECT_FALSE(wave.isWaiting());
    EXPECT_EQ(uniform().reviving, 1);

    wave.wait(true);
    // Closing ends the wait, yet the grey goes on to its full value.
    wave.close(true);
    EXPECT_FALSE(wave.isWaiting());
    queue->advance(1min);
    EXPECT_EQ(uniform().grey, 1);
    EXPECT_EQ(uniform().openness(), 0) << "a closed picture stays closed";
}

} // namespace
} // namespace lumivar::receiver
