/*
 * Checks where the popover opens when its icon's place is unknown, by working out the panel's side
 * from the screen and the area left free.
 */
#include "LumivarSenderKit/app/PopoverPlace.h"
#include "support/PrintGeometry.h"

#include <gtest/gtest.h>

namespace lumivar::sender {
namespace {

constexpr Rect screen{0, 0, 1920, 1080};
constexpr Size popover{380, 500};

/// Where the popover opens, on that screen, for a tray that gives no position.
Rect openedBeside(Rect area) {
    const Point origin = PopoverPlace::origin(popover, PopoverPlace::trayAnchor(screen, area), area);
    return {origin.x, origin.y, popover.width, popover.height};
}

TEST(PopoverPlace, WithoutTheIconsPlaceItOpensAtTheEndOfThePanelWhereTraysSit) {
    using PopoverPlace::gap;
    // With 24 points taken at the top and 1080 - (24 + 1016) = 40 at the bottom, the bottom counts
    // as the panel. Where the area is the whole screen, the popover opens as if under a panel one
    // point high at the top.
    const struct {
        const char* panel;
        Rect area;
        Rect opened;
    } cases[] = {
        {"along the top", {0, 28, 1920, 1052}, {1920 - gap - 380, 28 + gap, 380, 500}},
        {"along the bottom", {0, 0, 1920, 1040}, {1920 - gap - 380, 1040 - gap - 500, 380, 500}},
        {"at the left", {48, 0, 1872, 1080}, {48 + gap, 1080 - gap - 500, 380, 500}},
        {"at the right", {0, 0, 1872, 1080}, {1872 - gap - 380, 1080 - gap - 500, 380, 500}},
        {"the wider of two", {0, 24, 1920, 1016}, {1920 - gap - 380, 1040 - gap - 500, 380, 500}},
        {"none that reserves room", screen, {1920 - gap - 380, 1 + gap, 380, 500}},
    };
    for (const auto& each : cases)
        EXPECT_EQ(openedBeside(each.area), each.opened) << each.panel;
}

} // namespace
} // namespace lumivar::sender
