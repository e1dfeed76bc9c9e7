/*
 * Checks the timing rules of a stream window against fakes, with time moved by hand. A test sets
 * the fake surface or power, hands them to a keeper and advances the queue, which runs the timers
 * that fall due. Results are read from counters on the fakes or from the fixture's callback count.
 * The surface's fields are plain values, so a test that changes one mid-way calls the keeper or
 * lets time pass before it looks.
 */
#include "Base/ManualQueue.h"
#include "LumivarReceiverKit/window/FakeSurface.h"
#include "LumivarReceiverKit/window/FrontKeeper.h"
#include "LumivarReceiverKit/window/FullScreenKeeper.h"
#include "LumivarReceiverKit/window/PanelMode.h"
#include "LumivarReceiverKit/window/PowerSequence.h"
#include "support/FakeDisplays.h"
#include "support/FakePower.h"

#include <gtest/gtest.h>

namespace lumivar::receiver {
namespace {

struct WindowRules : testing::Test {
    ManualQueue queue;
    test::FakePower power;
    test::FakeSurface surface;
    int calls = 0;
    std::function<void()> count = [this] { ++calls; };
};

// Fifteen seconds bring ten requests and the next ten only two, so the pace slows to about one in
// five seconds. An unlock brings one more within half a second. The callback stays silent until
// full screen comes, then runs once, and the requests end.
TEST_F(WindowRules, FullScreenIsAskedForUntilItComesAndSoonerAfterAnUnlock) {
    surface.fullScreen = surface.visible = false;
    FullScreenKeeper keeper(queue, surface, power, count);
    queue.advance(15s);
    EXPECT_EQ(surface.fullScreenRequests, 10);
    queue.advance(10s);
    EXPECT_EQ(surface.fullScreenRequests, 12);
    power.setScreenLocked(false);
    queue.advance(500ms);
    EXPECT_EQ(surface.fullScreenRequests, 13);
    EXPECT_EQ(calls, 0);

    surface.fullScreen = true;
    keeper.surfaceChanged();
    queue.advance(1min);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(surface.fullScreenRequests, 13);
}

TEST_F(WindowRules, AWindowThatIsDeniedFullScreenStillGetsItsPictureAndNeverPullsTheUserBack) {
    surface.fullScreen = false;
    FullScreenKeeper keeper(queue, surface, power, count);
    queue.advance(1500ms);
    EXPECT_EQ(calls, 1);

    surface.onActiveSpace = surface.visible = false;
    surface.activations = 0;
    queue.advance(1min);
    EXPECT_EQ(surface.activations, 0);
}

TEST_F(WindowRules, ThePictureWaitsForThePanelAndTheFirstFrameButOnlySoLong) {
    struct Case {
        bool asleep;
        std::optional<Duration> wake;
        std::optional<Duration> picture;
        Duration poweredOn;
    };
    // An awake panel leaves the picture 3 s. A sleeping one gets 6 s to wake and the picture's 3 s
    // follow, hence 9 s when neither happens. A wake at 2 s with the picture already there gives 2
    // s + 400 ms = 2400 ms.
    for (const Case& each : {Case{false, {}, 1s, 1s}, Case{false, {}, {}, 3s}, Case{true, 2s, 1s, 2400ms},
                             Case{true, {}, 1s, 6s}, Case{true, 2s, 4s, 4s}, Case{true, {}, {}, 9s}}) {
        std::vector<Duration> times;
        power.setDisplaysAsleep(each.asleep);
        PowerSequence sequence(queue, power, [&, start = queue.now()] { times.push_back(queue.now() - start); });
        if (each.wake) queue.postAfter(*each.wake, [&] { power.setDisplaysAsleep(false); });
        if (each.picture) queue.postAfter(*each.picture, [&] { sequence.pictureArrived(); });
        sequence.checkPanelPower();
        queue.advance(1min);
        // The comparison below expects exactly one entry, so a second picture must not run the
        // callback again.
        sequence.pictureArrived();
        EXPECT_EQ(times, std::vector{each.poweredOn});
    }
}

TEST_F(WindowRules, AfterTheSendersSleepOnlyAStreamThatWasInFrontComesBack) {
    const StreamWindowCallbacks callbacks;
    InputCapture capture(
        queue, surface, callbacks, [] { return InputCapture::Scene{}; }, 400ms);
    for (const bool wasInFront : {true, false}) {
        FrontKeeper keeper(queue, surface, capture, power);
        // Whether the stream was in front is judged when the sender falls asleep, so this has to
        // be set before that call. What the surface says afterwards must not change the answer.
        surface.onActiveSpace = wasInFront;
        keeper.senderAsleep(true);
        surface.onActiveSpace = surface.key = false;
        surface.activations = 0;
        keeper.senderAsleep(false);
        power.setDisplaysAsleep(false);
        queue.advance(2s);
        EXPECT_EQ(surface.activations, wasInFront ? 3 : 0);
    }
}

TEST(PanelMode, SwitchesOneDisplayAtATimeAndPutsItBack) {
    test::FakeDisplays displays;
    const std::vector<platform::DisplayMode> modes{
        {.id = 1, .pixels = {1920, 1080}, .refreshRate = 60},
        {.id = 2, .pixels = {2560, 1440}, .refreshRate = 60, .native = true}};
    const auto first = displays.plugIn("First", modes).id;
    const auto second = displays.plugIn("Second", modes).id;
    PanelMode panel(displays);

    EXPECT_EQ(panel.match(test::FakeDisplays::panel), std::nullopt);
    EXPECT_EQ(panel.match(first), Size(2560, 1440));
    EXPECT_EQ(panel.match(first), std::nullopt);
    // Matching another display first puts the earlier one back, so at most one display is away
    // from its own mode. A second match of the same display gives nullopt because nothing is left
    // to switch.
    EXPECT_EQ(panel.match(second), Size(2560, 1440));
    EXPECT_EQ(displays.find(first)->mode, modes[0]);
    panel.restore();
    EXPECT_EQ(displays.find(second)->mode, modes[0]);

    displays.refusal = "no";
    EXPECT_EQ(panel.match(first), std::nullopt);
}

} // namespace
} // namespace lumivar::receiver
