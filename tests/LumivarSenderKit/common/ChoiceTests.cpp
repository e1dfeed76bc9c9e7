/*
 * Checks the two choices a user makes about the picture, its size in points and its brightness
 * offset, as plain functions tried on tables of cases.
 */
#include "LumivarSenderKit/common/BrightnessOffset.h"
#include "LumivarSenderKit/common/DisplaySize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lumivar::sender {
namespace {

TEST(DisplaySize, KeepsThePanelsShapeInWholeStepsAndIsFoundAgain) {
    const PixelSize panel{2240, 1260};
    // The larger things appear, the fewer points there are. Heights come out even: 1680 × 9/16 =
    // 945 becomes 946, and 2800 × 9/16 = 1575 becomes 1576.
    const std::pair<DisplaySize, PixelSize> cases[] = {{DisplaySize::largest, {1680, 946}},
                                                       {DisplaySize::larger, {1792, 1008}},
                                                       {DisplaySize::standard, panel},
                                                       {DisplaySize::more, {2528, 1422}},
                                                       {DisplaySize::most, {2800, 1576}}};
    for (const auto& [size, desktop] : cases) {
        EXPECT_EQ(points(size, panel), desktop) << rawValue(size);
        EXPECT_EQ(matchingDisplaySize(desktop, panel), size);
    }
    // This has the panel's shape but is none of the five sizes.
    EXPECT_FALSE(matchingDisplaySize({2000, 1125}, panel));
}

TEST(DisplaySize, LeavesAPanelThatCannotBeRealAlone) {
    // Scaling this up would overflow, so the panel has to come back as it is.
    constexpr auto huge = std::numeric_limits<std::int64_t>::max();
    for (const PixelSize panel : {PixelSize{0, 900}, PixelSize{huge, huge}})
        EXPECT_EQ(points(DisplaySize::most, panel), panel);
}

TEST(BrightnessOffset, SnapsToZeroAndToItsRange) {
    // Magnitudes below 0.05 become zero, while 0.05 itself stays.
    for (const auto& [given, snapped] : {std::pair{0.049, 0.0}, {-0.05, -0.05}, {1.7, 1.0}, {NAN, 0.0}})
        EXPECT_EQ(BrightnessOffset::snapped(given), snapped);
}

TEST(BrightnessOffset, IsLabelledAsAChangeOfLight) {
    // A stop doubles the light: 2^−0.05 is about 0.966, hence −3%, and 2^0.004 rounds to no
    // change, which takes no sign. The minus is the typographic one, not a hyphen.
    for (const auto& [stops, label] : {std::pair{1.0, "+100%"}, {-1, "−50%"}, {0.004, "0%"}, {-0.05, "−3%"}})
        EXPECT_EQ(BrightnessOffset::label(stops), label);
}

} // namespace
} // namespace lumivar::sender
