#include "Platform/gnome/MonitorsState.h"
#include "support/PrintGeometry.h"

#include <gmock/gmock.h>

namespace lumivar::platform {
namespace {

using Mode = MonitorsState::Mode;

MonitorsState::Monitor monitor(std::string connector, std::vector<Size> sizes) {
    MonitorsState::Monitor made{.connector = std::move(connector)};
    for (const Size size : sizes)
        made.modes.push_back({.id = std::to_string(size.width), .pixels = size, .refreshRate = 60});
    made.modes.front().current = true;
    return made;
}

/// Three monitors in a row: A, the main one, B and C.
MonitorsState desk() {
    return {.monitors = {monitor("A", {{1920, 1080}, {1280, 720}}), monitor("B", {{1600, 900}, {1920, 1080}}),
                         monitor("C", {{1024, 768}})},
            .logicalMonitors = {{.origin = {0, 0}, .primary = true, .connectors = {"A"}},
                                {.origin = {1920, 0}, .connectors = {"B"}},
                                {.origin = {3520, 0}, .connectors = {"C"}}}};
}

std::vector<Rect> frames(const MonitorsState& state) {
    return {*state.frameOf("A"), *state.frameOf("B"), *state.frameOf("C")};
}

TEST(MonitorsStateTest, FramesFollowTheLayoutModeScaleAndTurn) {
    MonitorsState state = desk();
    state.logicalMonitors[1].scale = 2;
    state.logicalMonitors[2].transform = 1;
    EXPECT_EQ(state.frameOf("B"), (Rect{1920, 0, 1600, 900}));
    EXPECT_EQ(state.frameOf("C"), (Rect{3520, 0, 768, 1024}));
    state.logicalLayout = true;
    EXPECT_EQ(state.frameOf("B"), (Rect{1920, 0, 800, 450}));
    EXPECT_FALSE(state.frameOf("D"));
}

TEST(MonitorsStateTest, AMirrorJoinsItsMasterInAModeOfTheSameSizeAndTheGapCloses) {
    MonitorsState state = desk();
    state.mirror("B", "A");
    EXPECT_EQ(state.logicalMonitorOf("B"), state.logicalMonitorOf("A"));
    EXPECT_EQ(state.logicalMonitors.size(), 2u);
    EXPECT_THAT(frames(state),
                testing::ElementsAre(Rect{0, 0, 1920, 1080}, Rect{0, 0, 1920, 1080}, Rect{1920, 0, 1024, 768}));

    state.placeAtRight("B");
    EXPECT_NE(state.logicalMonitorOf("B"), state.logicalMonitorOf("A"));
    EXPECT_TRUE(state.logicalMonitorOf("A")->primary);
    EXPECT_EQ(state.frameOf("B"), (Rect{2944, 0, 1920, 1080}));
}

TEST(MonitorsStateTest, AMonitorWithoutTheMastersSizeIsNotMirrored) {
    MonitorsState state = desk();
    EXPECT_THROW(state.mirror("C", "A"), DisplaySizeError);
    EXPECT_EQ(state, desk());
    EXPECT_THROW(state.mirror("A", "D"), DisplayError);
}

TEST(MonitorsStateTest, TheMainMonitorTakesItsPrimaryAlongWhenItMirrors) {
    MonitorsState state = desk();
    state.setMode("B", 1);
    state.mirror("A", "B");
    EXPECT_TRUE(state.logicalMonitorOf("B")->primary);
    EXPECT_EQ(std::ranges::count_if(state.logicalMonitors, &MonitorsState::LogicalMonitor::primary), 1);
    state.setPrimary("C");
    EXPECT_FALSE(state.logicalMonitorOf("B")->primary);
    EXPECT_TRUE(state.logicalMonitorOf("C")->primary);
}

TEST(MonitorsStateTest, ASmallerModeDrawsTheNeighboursIn) {
    MonitorsState state = desk();
    state.setMode("A", 1);
    EXPECT_THAT(frames(state),
                testing::ElementsAre(Rect{0, 0, 1280, 720}, Rect{1280, 0, 1600, 900}, Rect{2880, 0, 1024, 768}));
    EXPECT_THROW(state.setMode("A", 2), DisplayError);
}

} // namespace
} // namespace lumivar::platform
