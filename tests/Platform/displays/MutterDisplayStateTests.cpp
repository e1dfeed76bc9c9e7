/*
 * Checks how a display state of Mutter's, written out by hand, becomes displays, modes and
 * placements. The state keeps monitors with their modes apart from logical monitors with their
 * places, and the connector's name joins the two. displays() and modes() read it, while withMode()
 * returns a complete new layout and leaves the state as it was, so each test starts from the same
 * function and alters its own copy.
 */
#include "Platform/displays/MutterDisplayState.h"
#include "support/PrintGeometry.h"

#include <gtest/gtest.h>

namespace lumivar::platform {
namespace {

using Mode = MutterDisplayState::Mode;

/// A laptop's panel at scale 2 and a monitor to its right, laid out in points as GNOME does by default.
MutterDisplayState laptopAndMonitor() {
    // The two flags that end a mode say whether it is the current one and whether it is the native
    // one, so HDMI-1 runs in its second mode, which is not native. Its logical monitor comes first
    // although the panel is primary; that way the order of displays() cannot simply be the order
    // given.
    return {
        .serial = 7,
        .monitors = {{.connector = "eDP-1",
                      .vendor = "BOE",
                      .product = "0x0a1c",
                      .modes = {{"2560x1600@60.000", {2560, 1600}, 60, 2, true, true},
                                {"1920x1200@60.000", {1920, 1200}, 60, 1, false, false}},
                      .displayName = "Built-in display",
                      .builtIn = true},
                     {.connector = "HDMI-1",
                      .vendor = "DEL",
                      .product = "DELL U2415",
                      .serial = "7MT01",
                      .modes = {{"1920x1200@59.950", {1920, 1200}, 59.95, 1, false, true},
                                {"1280x800@59.910", {1280, 800}, 59.91, 1, true, false}}}},
        .logicalMonitors = {{.origin = {1280, 0}, .scale = 1, .connectors = {"HDMI-1"}},
                            {.origin = {0, 0}, .scale = 2, .primary = true, .connectors = {"eDP-1"}}},
    };
}

TEST(MutterDisplayState, ListsTheMainMonitorFirstWithItsPlaceInPixels) {
    const auto displays = laptopAndMonitor().displays();
    ASSERT_EQ(displays.size(), 2u);

    const DisplayInfo& panel = displays[0];
    EXPECT_EQ(panel.id, MutterDisplayState::idOf("eDP-1"));
    EXPECT_TRUE(panel.main && panel.builtIn);
    EXPECT_EQ(panel.name, "Built-in display");
    // In pixels: the panel's 1280 by 800 points at scale 2.
    EXPECT_EQ(panel.frame, (Rect{0, 0, 2560, 1600}));
    EXPECT_EQ(panel.mode,
              (DisplayMode{.id = 1, .pixels = {2560, 1600}, .scale = 2, .refreshRate = 60, .native = true}));
    // EDID's packing of the letters B, O and E.
    EXPECT_EQ(panel.identity.vendor, 2u << 10 | 15u << 5 | 5u);

    const DisplayInfo& monitor = displays[1];
    EXPECT_FALSE(monitor.main || monitor.builtIn || monitor.mirrors);
    // This monitor has no displayName, so its connector stands in.
    EXPECT_EQ(monitor.name, "HDMI-1");
    // Its points are pixels at scale 1; the panel's 1280 points are its 2560 pixels.
    EXPECT_EQ(monitor.frame, (Rect{1280, 0, 1280, 800}));
    EXPECT_EQ(monitor.mode.id, 2u);
    EXPECT_FALSE(monitor.mode.native);
    // The state gives the serial as text, "7MT01", while the identity holds a number; zero would
    // look like a monitor without a serial.
    EXPECT_NE(monitor.identity.serial, 0u);
    // A state built anew gives equal displays, identifiers and serials included.
    EXPECT_EQ(laptopAndMonitor().displays(), displays);
}

TEST(MutterDisplayState, TellsMirrorsAndPhysicalLayouts) {
    MutterDisplayState state = laptopAndMonitor();
    state.physicalLayout = true;
    // Two connectors on one logical monitor mirror each other. The first named is the one shown,
    // and the other points to it, whatever the order in monitors.
    state.logicalMonitors = {{.origin = {0, 0}, .scale = 1, .primary = true, .connectors = {"HDMI-1", "eDP-1"}}};
    state.monitors[0].modes[0].current = false;
    state.monitors[0].modes[1].current = true;

    const auto displays = state.displays();
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_TRUE(displays[0].main);
    EXPECT_EQ(displays[0].id, MutterDisplayState::idOf("HDMI-1"));
    EXPECT_EQ(displays[1].mirrors, displays[0].id);
    EXPECT_FALSE(displays[1].main);
    // The mirror shares the place, but its size comes from its own current mode, not from the 1280
    // by 800 of HDMI-1.
    EXPECT_EQ(displays[1].frame, (Rect{0, 0, 1920, 1200}));
}

TEST(MutterDisplayState, ListsAMonitorsModesCountedFromOne) {
    const auto modes = laptopAndMonitor().modes(MutterDisplayState::idOf("HDMI-1"));
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0],
              (DisplayMode{.id = 1, .pixels = {1920, 1200}, .scale = 1, .refreshRate = 59.95, .native = true}));
    EXPECT_EQ(modes[1].id, 2u);
    // An unknown display gives an empty list and no error.
    EXPECT_TRUE(laptopAndMonitor().modes(MutterDisplayState::idOf("DP-9")).empty());
}

TEST(MutterDisplayState, ChangesOneMonitorsModeAndKeepsTheRestOfTheLayout) {
    const MutterDisplayState state = laptopAndMonitor();
    const auto placements = state.withMode(MutterDisplayState::idOf("HDMI-1"), 1);
    ASSERT_TRUE(placements);
    // The layout is given whole, in the order of logicalMonitors: the panel appears with its
    // current mode although nothing changes for it. The origins stay as they were, also for the
    // monitor whose mode changes.
    const std::vector<MutterDisplayState::Placement> expected{
        {{1280, 0}, 1, 0, false, {{"HDMI-1", "1920x1200@59.950"}}},
        {{0, 0}, 2, 0, true, {{"eDP-1", "2560x1600@60.000"}}},
    };
    EXPECT_EQ(*placements, expected);

    EXPECT_FALSE(state.withMode(MutterDisplayState::idOf("HDMI-1"), 0));
    // HDMI-1 has two modes, so 0 and 3 lie just outside on either side.
    EXPECT_FALSE(state.withMode(MutterDisplayState::idOf("HDMI-1"), 3));
    EXPECT_FALSE(state.withMode(MutterDisplayState::idOf("DP-9"), 1));
    // A monitor that shows nothing cannot be switched through the layout.
    MutterDisplayState off = state;
    // Takes away the panel's logical monitor, the last in the list, while the panel itself remains
    // among the monitors.
    off.logicalMonitors.pop_back();
    EXPECT_FALSE(off.withMode(MutterDisplayState::idOf("eDP-1"), 1));
}

} // namespace
} // namespace lumivar::platform
