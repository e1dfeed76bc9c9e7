/*
 * Checks where windows go when an added display is removed: those mainly on it move to the main
 * display, those on a display that shifts move along with it, and others stay untouched.
 */
#include "Platform/x11/displays/WindowRescue.h"
#include "support/PrintGeometry.h"

#include <gtest/gtest.h>

namespace lumivar::platform {
namespace {

TEST(WindowRescue, AWindowKeepsItsPlaceOnItsDisplayOrGoesToTheMainOneWhole) {
    using Stay = WindowRescue::Stay;
    constexpr Rect added{1920, 0, 2560, 1440};
    // The main display with a panel along its top.
    const Stay main{.before = {0, 0, 1920, 1080}, .after = {0, 0, 1920, 1080}, .usable = {0, 30, 1920, 1050}};
    // To the right of the added one, it moves left once that goes.
    const Stay beyond{.before = {4480, 0, 800, 600}, .after = {1920, 0, 800, 600}, .usable = {1920, 0, 800, 600}};
    const struct {
        const char* what;
        Rect window;
        // Empty when the window is to be left alone. The far corner shows the clamping: x 4300 -
        // 1920 = 2380 is cut to 1920 - 400 = 1520, and y 1300 to 1080 - 300 = 780. A display that
        // moves carries its window by the same distance: 4500 - 2560 = 1940.
        std::optional<Rect> placed;
    } cases[] = {
        {"on the added display", {2020, 100, 400, 300}, Rect{100, 100, 400, 300}},
        {"under where the panel is", {1940, 10, 400, 300}, Rect{20, 30, 400, 300}},
        {"near its far corner", {4300, 1300, 400, 300}, Rect{1520, 780, 400, 300}},
        {"filling it", added, Rect{0, 30, 1920, 1050}},
        {"half on the main display", {1800, 100, 240, 100}, std::nullopt},
        {"mostly on the main display", {1700, 100, 240, 100}, std::nullopt},
        {"on a display that moves", {4500, 50, 300, 200}, Rect{1940, 50, 300, 200}},
        {"on no display", {6000, 0, 100, 100}, std::nullopt},
    };
    for (const auto& each : cases)
        EXPECT_EQ(WindowRescue::placeOf(each.window, added, {main, beyond}), each.placed) << each.what;
    // Without any display that stays, there is no place to give.
    EXPECT_EQ(WindowRescue::placeOf({2020, 100, 400, 300}, added, {}), std::nullopt) << "nowhere to go";
}

} // namespace
} // namespace lumivar::platform
