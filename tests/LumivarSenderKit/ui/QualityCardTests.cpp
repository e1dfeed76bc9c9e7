/*
 * Checks the colour and the length of a bar that compares a measured frame rate with the wanted
 * one.
 */
#include "LumivarSenderKit/ui/QualityCard.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lumivar::sender::ui {
namespace {

TEST(StageInk, GreenOnceSmoothYellowFromHalfTheRate) {
    const double smooth = QualityTest::smoothFPS(60);
    // Both limits are inclusive: exactly the smooth rate is green, and exactly half of 60 is
    // yellow. NaN counts as red.
    const std::pair<double, Ink> cases[] = {
        {60, Ink::green}, {smooth, Ink::green}, {smooth - 0.1, Ink::yellow}, {30, Ink::yellow}, {29.9, Ink::red},
        {0, Ink::red},    {NAN, Ink::red},
    };
    for (const auto& [fps, ink] : cases)
        EXPECT_EQ(stageInk(fps, 60), ink) << fps;
}

TEST(BarFraction, IsTheShareOfTheRateAndNeverLeavesTheTrack) {
    // A measured rate that is not finite leaves the bar empty, while a wanted rate of 0 or NaN
    // fills it.
    const std::tuple<double, double, double> cases[] = {
        {30, 60, 0.5}, {90, 60, 1}, {-5, 60, 0}, {NAN, 60, 0}, {INFINITY, 60, 0}, {30, 0, 1}, {30, NAN, 1},
    };
    for (const auto& [fps, rate, fraction] : cases)
        EXPECT_EQ(barFraction(fps, rate), fraction) << fps << " of " << rate;
}

} // namespace
} // namespace lumivar::sender::ui
