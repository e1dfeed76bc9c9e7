/*
 * Tests how a capture starts, retries and stops, and how the cursor tracker paces its polls and
 * chooses what to report. Fakes stand in for the screen, displays and cursor, and a manual queue
 * stands in for time: advance() runs the work that falls due, so polls can be counted exactly.
 * Callbacks append to vectors, which the tests compare in order.
 */
#include "Base/ManualQueue.h"
#include "LumivarSenderKit/capture/display/Capture.h"
#include "LumivarSenderKit/capture/display/CursorTracker.h"
#include "support/FakeCursorSource.h"
#include "support/FakeDisplays.h"
#include "support/FakeScreenSource.h"

#include <gmock/gmock.h>

namespace lumivar::sender {
namespace {

using testing::ElementsAre;

struct CaptureTest : testing::Test {
    void start() {
        // Success is recorded as a word beside the errors, so one list shows the order of start,
        // frames and stop.
        capture->start([this](auto error) { outcomes.push_back(error.value_or("started")); });
    }

    const std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
    test::FakeScreenSource screen;
    // It is optional so that a test can destroy it early, and it comes after the screen and queue
    // that it is built on.
    std::optional<Capture> capture{std::in_place, CaptureTarget{.displayID = 1, .size = {8, 4}}, screen, queue};
    std::vector<std::string> outcomes;
};

TEST_F(CaptureTest, WaitsForALateDisplayAndThenHandsOnFramesAndTheStop) {
    capture->onFrame = [&](const CapturedFrame&) { outcomes.push_back("frame"); };
    capture->onStop = [&](const std::string& message) { outcomes.push_back(message); };
    screen.showsDisplays = false;
    start();
    queue->advance(500ms);
    screen.showsDisplays = true;
    queue->advance(100ms);

    screen.paint(0);
    screen.fail("gone");
    EXPECT_THAT(outcomes, ElementsAre("started", "frame", "gone"));
    EXPECT_GT(capture->captured.ratePerSecond(queue->now()), 0);
    capture->stop();
    EXPECT_FALSE(screen.running());
}

TEST_F(CaptureTest, GivesUpAfterTwentyLooksOrARefusal) {
    screen.showsDisplays = false;
    start();
    // A minute is far longer than twenty looks take, so the exact count shows that the looking has
    // ended.
    queue->advance(1min);
    EXPECT_EQ(screen.opens, 20);

    // A capture that gave up can be started again. A refusal is passed on in its own words.
    screen.refusal = "not allowed";
    start();
    queue->advance(1min);
    EXPECT_THAT(outcomes, ElementsAre(testing::StartsWith("Display not offered"), "not allowed"));
}

TEST_F(CaptureTest, IsSilentOnceDestroyed) {
    screen.showsDisplays = false;
    start();
    // A further look is still due at this point, and it must not call back into the test.
    capture.reset();
    queue->advance(1min);
    EXPECT_TRUE(outcomes.empty());
}

struct CursorTrackerTest : testing::Test {
    CursorTrackerTest() {
        tracker.onPosition = [this](CursorPosition position) { positions.push_back(position); };
        tracker.onImage = [this](const CursorImage& image) { images.push_back(image); };
        tracker.start();
    }

    // One interval at the moving pace gives one poll, provided that the tracker has not slowed
    // down.
    void pollAt(Point location) {
        cursor.at = location;
        queue->advance(CursorPollRate::moving);
    }

    const std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
    test::FakeDisplays displays;
    test::FakeCursorSource cursor;
    /// The streamed area is 200x100 at 2000,0.
    CursorTracker tracker{displays.plugIn("Far", {{.pixels = {400, 200}, .scale = 2}}).id, Rect{80, 0, 200, 100},
                          displays, cursor, queue};
    std::vector<CursorPosition> positions;
    std::vector<CursorImage> images;
};

// Positions are fractions of the streamed area: (2100 - 2000) / 200 = 0.5 and 25 / 100 = 0.25. The
// move from 1900 to 1800 stays outside and goes unreported, and so does the repeat at 2100. At
// 2200 the fraction is 1, which is already outside, so that step is reported once as hidden.
TEST_F(CursorTrackerTest, ReportsTheFirstPositionAndThenOnlyWhatTheReceiverCanSee) {
    for (const Point location : {Point{1900, 0}, {1800, 0}, {2100, 25}, {2100, 25}, {2200, 25}, {2300, 25}})
        pollAt(location);
    EXPECT_EQ(positions, (std::vector<CursorPosition>{{-0.5, 0, false}, {0.5, 0.25, true}, {1, 0.25, false}}));
}

TEST_F(CursorTrackerTest, SlowsDownAtRestAndSpeedsUpWithTheFirstMove) {
    const auto pollsIn = [&](Duration duration) {
        cursor.locationReads = 0;
        queue->advance(duration);
        return cursor.locationReads;
    };
    EXPECT_EQ(pollsIn(61 * CursorPollRate::moving), 61);
    EXPECT_EQ(pollsIn(10 * CursorPollRate::resting), 10);
    cursor.at = {2100, 25};
    // The move is found by a poll at the resting pace, and ten quicker ones follow: 1 + 10 = 11.
    EXPECT_EQ(pollsIn(CursorPollRate::resting + 10 * CursorPollRate::moving), 11);
    tracker.stop();
    EXPECT_EQ(pollsIn(1s), 0);
}

TEST_F(CursorTrackerTest, AtRestWaitsForWordOfAChangeAndLooksOnlyNowAndThen) {
    cursor.tellsChanges = true;
    const auto pollsIn = [&](Duration duration) {
        cursor.locationReads = 0;
        queue->advance(duration);
        return cursor.locationReads;
    };
    // Brings the tracker to the state in which it waits to be told. A failed ASSERT leaves only
    // this lambda, not the test.
    const auto rest = [&] {
        // Sixty still polls, then one more at the same pace for a move made before the desktop listened.
        queue->advance(62 * CursorPollRate::moving);
        ASSERT_TRUE(cursor.awaiting);
        ASSERT_EQ(pollsIn(3 * CursorPollRate::told), 3);
    };
    // Told of a move outside the streamed area, it polls at the resting pace until it has rested as long again.
    rest();
    cursor.at = {1800, 25};
    cursor.tellChange();
    EXPECT_EQ(pollsIn(58 * CursorPollRate::resting), 58);
    EXPECT_FALSE(cursor.awaiting);
    EXPECT_EQ(pollsIn(CursorPollRate::resting), 1);
    EXPECT_TRUE(cursor.awaiting);

    cursor.at = {2100, 25};
    cursor.tellChange();
    // The queue has not advanced since the move, so being told of a change makes the tracker look
    // at once.
    EXPECT_EQ(positions.back(), (CursorPosition{0.5, 0.25, true}));
    EXPECT_EQ(pollsIn(10 * CursorPollRate::moving), 10);

    // A warped pointer goes untold, and the next look finds it.
    rest();
    cursor.at = {2150, 25};
    queue->advance(CursorPollRate::told);
    EXPECT_EQ(positions.back(), (CursorPosition{0.75, 0.25, true}));
    EXPECT_FALSE(cursor.awaiting);
    EXPECT_EQ(pollsIn(10 * CursorPollRate::moving), 10);

    rest();
    // Stopping has to withdraw the request for word of a change as well as end the polls.
    tracker.stop();
    EXPECT_FALSE(cursor.awaiting);
}

TEST_F(CursorTrackerTest, SendsAnImageInPointsOnceUntilItChangesOrIsForgotten) {
    // The display's scale is 2, so the 48 by 47 pixels become 24 by 23.5 points and the hot spot
    // 4.5 by 2. Halves round up, which gives 24, 24, 5 and 2.
    const platform::CursorPicture arrow{{48, 47}, {9, 4}, {1, 2, 3}};
    cursor.show(arrow);
    pollAt({0, 0});
    // Outside the streamed area the picture is not even read.
    EXPECT_EQ(cursor.pictureReads, 0);
    pollAt({2100, 25});
    pollAt({2101, 25});
    EXPECT_EQ(cursor.pictureReads, 1);

    // Showing an equal picture again must not send it a second time.
    cursor.show(arrow);
    pollAt({2100, 25});
    EXPECT_THAT(images, ElementsAre(CursorImage{24, 24, 5, 2, arrow.png}));
    tracker.forgetImage();
    pollAt({2100, 25});
    EXPECT_EQ(images.size(), 2u);
}

} // namespace
} // namespace lumivar::sender
