/*
 * Exercises the layout model on plain values, with no bus or compositor: monitors own their modes,
 * logical monitors place connectors on the desktop, and a connector's name joins the two. One half
 * edits a row of three monitors and checks that regions stay packed and one of them stays primary.
 * The other half turns a laptop's layout into the list of displays and modes that the rest of the
 * program sees. Each test builds a fresh state, so edits do not leak between them.
 */
#include "Platform/gnome/MonitorsState.h"
#include "support/PrintGeometry.h"

#include <gmock/gmock.h>

namespace lumivar::platform {
namespace {

using Mode = MonitorsState::Mode;

// The mode's id is just its width, and the first size becomes the current mode, so `sizes` must
// not be empty: `front()` needs an element.
MonitorsState::Monitor monitor(std::string connector, std::vector<Size> sizes) {
    MonitorsState::Monitor made{.connector = std::move(connector)};
    for (const Size size : sizes)
        made.modes.push_back({.id = std::to_string(size.width), .pixels = size, .refreshRate = 60});
    made.modes.front().current = true;
    return made;
}

/// Three monitors in a row: A, the main one, B and C.
MonitorsState desk() {
    // The origins add up the current widths, 0 + 1920 = 1920 and 1920 + 1600 = 3520, so the row
    // starts without gaps. B's second mode matches A's first, which the mirroring tests rely on; C
    // shares no size with A.
    return {.monitors = {monitor("A", {{1920, 1080}, {1280, 720}}), monitor("B", {{1600, 900}, {1920, 1080}}),
                         monitor("C", {{1024, 768}})},
            .logicalMonitors = {{.origin = {0, 0}, .primary = true, .connectors = {"A"}},
                                {.origin = {1920, 0}, .connectors = {"B"}},
                                {.origin = {3520, 0}, .connectors = {"C"}}}};
}

// Dereferences each answer unchecked, so A, B and C must all still belong to a logical monitor.
std::vector<Rect> frames(const MonitorsState& state) {
    return {*state.frameOf("A"), *state.frameOf("B"), *state.frameOf("C")};
}

TEST(MonitorsStateTest, FramesFollowTheLayoutModeScaleAndTurn) {
    MonitorsState state = desk();
    state.logicalMonitors[1].scale = 2;
    state.logicalMonitors[2].transform = 1;
    // Outside a logical layout the scale of 2 leaves B at its full 1600x900 pixels; the quarter
    // turn swaps C's 1024x768.
    EXPECT_EQ(state.frameOf("B"), (Rect{1920, 0, 1600, 900}));
    EXPECT_EQ(state.frameOf("C"), (Rect{3520, 0, 768, 1024}));
    state.logicalLayout = true;
    // In a logical layout the same scale divides the size: 1600 / 2 = 800 and 900 / 2 = 450.
    EXPECT_EQ(state.frameOf("B"), (Rect{1920, 0, 800, 450}));
    EXPECT_FALSE(state.frameOf("D"));
}

TEST(MonitorsStateTest, AMirrorJoinsItsMasterInAModeOfTheSameSizeAndTheGapCloses) {
    MonitorsState state = desk();
    // B leaves its 1600x900 for its own 1920x1080 mode, and its emptied region disappears. C then
    // slides from 3520 to 1920, the right edge of A.
    state.mirror("B", "A");
    EXPECT_EQ(state.logicalMonitorOf("B"), state.logicalMonitorOf("A"));
    EXPECT_EQ(state.logicalMonitors.size(), 2u);
    EXPECT_THAT(frames(state),
                testing::ElementsAre(Rect{0, 0, 1920, 1080}, Rect{0, 0, 1920, 1080}, Rect{1920, 0, 1024, 768}));

    state.placeAtRight("B");
    EXPECT_NE(state.logicalMonitorOf("B"), state.logicalMonitorOf("A"));
    EXPECT_TRUE(state.logicalMonitorOf("A")->primary);
    // B gets a region of its own again at the row's right end, 1920 + 1024 = 2944, and keeps the
    // mode it took for mirroring.
    EXPECT_EQ(state.frameOf("B"), (Rect{2944, 0, 1920, 1080}));
}

TEST(MonitorsStateTest, AMonitorWithoutTheMastersSizeIsNotMirrored) {
    MonitorsState state = desk();
    EXPECT_THROW(state.mirror("C", "A"), DisplaySizeError);
    // A refused mirror must leave the state untouched, with no mode or region half changed.
    EXPECT_EQ(state, desk());
    EXPECT_THROW(state.mirror("A", "D"), DisplayError);
}

TEST(MonitorsStateTest, TheMainMonitorTakesItsPrimaryAlongWhenItMirrors) {
    MonitorsState state = desk();
    // Mode indices count from 0 here, so this gives B 1920x1080. Left at 1600x900, B would show a
    // size that A does not have, and A could not mirror it.
    state.setMode("B", 1);
    state.mirror("A", "B");
    EXPECT_TRUE(state.logicalMonitorOf("B")->primary);
    // The primary mark moves with A into B's region; exactly one region may carry it.
    EXPECT_EQ(std::ranges::count_if(state.logicalMonitors, &MonitorsState::LogicalMonitor::primary), 1);
    state.setPrimary("C");
    EXPECT_FALSE(state.logicalMonitorOf("B")->primary);
    EXPECT_TRUE(state.logicalMonitorOf("C")->primary);
}

TEST(MonitorsStateTest, ASmallerModeDrawsTheNeighboursIn) {
    MonitorsState state = desk();
    state.setMode("A", 1);
    // A shrinks by 640, so B moves from 1920 to 1280 and C from 3520 to 1280 + 1600 = 2880.
    EXPECT_THAT(frames(state),
                testing::ElementsAre(Rect{0, 0, 1280, 720}, Rect{1280, 0, 1600, 900}, Rect{2880, 0, 1024, 768}));
    // A has two modes, so index 2 is the first one out of range.
    EXPECT_THROW(state.setMode("A", 2), DisplayError);
}

/// A laptop's panel at scale 2 and a monitor to its right, laid out in logical pixels.
MonitorsState laptopAndMonitor() {
    // The main panel's region stands second on purpose, so that listing it first takes more than
    // keeping the order. In each mode the last two flags mark the current and the native one;
    // HDMI-1 has them on different modes.
    return {
        .serial = 7,
        .monitors = {{.connector = "eDP-1",
                      .vendor = "BOE",
                      .product = "0x0a1c",
                      .displayName = "Built-in display",
                      .builtIn = true,
                      .millimeters = {302, 189},
                      .modes = {{"2560x1600@60.000", {2560, 1600}, 60, 2, true, true},
                                {"1920x1200@60.000", {1920, 1200}, 60, 1, false, false}}},
                     {.connector = "HDMI-1",
                      .vendor = "DEL",
                      .product = "DELL U2415",
                      .serial = "7MT01",
                      .modes = {{"1920x1200@59.950", {1920, 1200}, 59.95, 1, false, true},
                                {"1280x800@59.910", {1280, 800}, 59.91, 1, true, false}}}},
        .logicalMonitors = {{.origin = {1280, 0}, .scale = 1, .connectors = {"HDMI-1"}},
                            {.origin = {0, 0}, .scale = 2, .primary = true, .connectors = {"eDP-1"}}},
        .logicalLayout = true,
    };
}

TEST(MonitorsStateTest, ListsTheMainMonitorFirstWhereTheDesktopPlacesIt) {
    const auto displays = laptopAndMonitor().displays();
    ASSERT_EQ(displays.size(), 2u);

    const DisplayInfo& panel = displays[0];
    EXPECT_EQ(panel.id, MonitorsState::idOf("eDP-1"));
    EXPECT_TRUE(panel.main && panel.builtIn);
    EXPECT_EQ(panel.name, "Built-in display");
    // Its 2560 pixels are 1280 of the desktop's at scale 2, and the monitor beside it begins there.
    EXPECT_EQ(panel.frame, (Rect{0, 0, 1280, 800}));
    EXPECT_EQ(panel.mode,
              (DisplayMode{.id = 1, .pixels = {2560, 1600}, .scale = 2, .refreshRate = 60, .native = true}));
    EXPECT_EQ(panel.millimeters, (Size{302, 189}));
    // EDID's packing of the letters B, O and E.
    EXPECT_EQ(panel.identity.vendor, 2u << 10 | 15u << 5 | 5u);

    const DisplayInfo& monitor = displays[1];
    EXPECT_FALSE(monitor.main || monitor.builtIn || monitor.mirrors);
    // HDMI-1 was given no display name, so its connector serves as the name.
    EXPECT_EQ(monitor.name, "HDMI-1");
    EXPECT_EQ(monitor.frame, (Rect{1280, 0, 1280, 800}));
    EXPECT_EQ(monitor.mode.id, 2u);
    EXPECT_FALSE(monitor.mode.native);
    // The serial is the text "7MT01", not a number, and must still yield a value other than zero.
    EXPECT_NE(monitor.identity.serial, 0u);
    EXPECT_EQ(monitor.identity.unit, 1u);
    // A state built anew gives equal displays, so ids and identities depend on the content alone.
    EXPECT_EQ(laptopAndMonitor().displays(), displays);
}

TEST(MonitorsStateTest, ListsTheLaterMonitorsOfARegionAsMirrors) {
    MonitorsState state = laptopAndMonitor();
    state.logicalLayout = false;
    // Both monitors share one region, and the order of its connectors decides: HDMI-1 leads
    // although eDP-1 comes first in `monitors`.
    state.logicalMonitors = {{.origin = {0, 0}, .scale = 1, .primary = true, .connectors = {"HDMI-1", "eDP-1"}}};
    state.monitors[0].modes[0].current = false;
    state.monitors[0].modes[1].current = true;

    const auto displays = state.displays();
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_TRUE(displays[0].main);
    EXPECT_EQ(displays[0].id, MonitorsState::idOf("HDMI-1"));
    EXPECT_EQ(displays[1].mirrors, displays[0].id);
    EXPECT_FALSE(displays[1].main);
    // The mirror's frame has the size of its own current mode, 1920x1200, while HDMI-1 still shows
    // 1280x800.
    EXPECT_EQ(displays[1].frame, (Rect{0, 0, 1920, 1200}));
}

TEST(MonitorsStateTest, ListsTheModesOfAMonitorThatShowsSomethingCountedFromOne) {
    const MonitorsState state = laptopAndMonitor();
    const auto modes = state.modes("HDMI-1");
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0],
              (DisplayMode{.id = 1, .pixels = {1920, 1200}, .scale = 1, .refreshRate = 59.95, .native = true}));
    EXPECT_EQ(modes[1].id, 2u);
    // An unknown connector gives an empty list instead of an exception.
    EXPECT_TRUE(state.modes("DP-9").empty());

    EXPECT_EQ(state.connectorOf(MonitorsState::idOf("HDMI-1")), "HDMI-1");
    EXPECT_FALSE(state.connectorOf(MonitorsState::idOf("DP-9")));
    MonitorsState off = state;
    // Drops the last region, which is eDP-1's. The monitor stays in `monitors`, but without a
    // place on the desktop it is neither found by its id nor listed.
    off.logicalMonitors.pop_back();
    EXPECT_FALSE(off.connectorOf(MonitorsState::idOf("eDP-1")));
    EXPECT_EQ(off.displays().size(), 1u);
}

} // namespace
} // namespace lumivar::platform
