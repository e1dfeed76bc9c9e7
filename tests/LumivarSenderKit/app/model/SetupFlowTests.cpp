/*
 * Checks when the setup popover opens and closes by itself. missingChanged() reports what is still
 * to be done: a first gap opens the popover, and an empty list closes it after a short delay on
 * the manual queue. The fixture stands in for the popover and counts both actions.
 */
#include "LumivarSenderKit/app/model/SetupFlow.h"

#include "Base/ManualQueue.h"

#include <gtest/gtest.h>

namespace lumivar::sender {
namespace {

/// A popover that opens and closes as the flow asks, or as the user does, on a clock that the test turns.
struct Flow : testing::Test {
    ManualQueue queue;
    bool shown = false;
    int opened = 0;
    int closed = 0;
    SetupFlow flow{queue,
                   {.isShown = [this] { return shown; },
                    .show =
                        [this] {
                            shown = true;
                            ++opened;
                        },
                    .close =
                        [this] {
                            shown = false;
                            ++closed;
                        }}};
    const std::vector<std::string> missing{"screenRecording"};
};

TEST_F(Flow, OpensOnceForWhatIsMissingAndClosesSoonAfterAllIsDone) {
    flow.missingChanged(missing);
    flow.missingChanged(missing);
    EXPECT_EQ(opened, 1);

    flow.missingChanged({});
    queue.advance(1400ms);
    EXPECT_EQ(closed, 0) << "the last tick is seen first";
    flow.missingChanged(missing);
    // The close planned for 1.5 s would have fallen within this second, at 2.4 s in all, so the
    // new gap must have cancelled it.
    queue.advance(1s);
    EXPECT_EQ(closed, 0) << "a row that is missing again keeps it open";
    flow.missingChanged({});
    // The delay is counted in full again from the latest moment when nothing was missing.
    queue.advance(1500ms);
    EXPECT_EQ(closed, 1);

    flow.missingChanged(missing);
    EXPECT_EQ(opened, 1) << "once a run";
}

TEST_F(Flow, OpensOnlyWithinTheFirstMinute) {
    // Time runs from the making of the flow, so a gap found after 61 s comes too late to open
    // anything.
    queue.advance(61s);
    flow.missingChanged(missing);
    EXPECT_EQ(opened, 0);
}

TEST_F(Flow, AClickLeavesThePopoverToTheUser) {
    flow.missingChanged(missing);
    flow.missingChanged({});
    // Stops the planned close and ends the flow for this run, so the later gap does not open the
    // popover a second time. The next line plays the click that closed it, which is why no close
    // by the flow is counted.
    flow.end();
    shown = false;
    queue.advance(5s);
    EXPECT_EQ(closed, 0) << "the click has closed it already";

    flow.missingChanged(missing);
    EXPECT_EQ(opened, 1);
}

} // namespace
} // namespace lumivar::sender
