/*
 * Checks how samples become chart points. The input holds the samples, the number of samples in
 * the window and a least value for the top of the scale.
 */
#include "LumivarSenderKit/ui/LinkChart.h"

#include <gmock/gmock.h>

#include <cmath>

namespace lumivar::sender::ui {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// With 60 samples across there are 59 gaps, so a width of 590 puts the points exactly 10 apart.
const QRectF box(0, 0, 590, 100);

TEST(SeriesPoints, DrawNothingWithoutTwoSamplesOrAnyHeight) {
    EXPECT_THAT(seriesPoints({{}, 60, 5}, box), IsEmpty());
    EXPECT_THAT(seriesPoints({{7}, 60, 5}, box), IsEmpty());
    EXPECT_THAT(seriesPoints({{0, 0}, 60, 0}, box), IsEmpty());
    EXPECT_THAT(seriesPoints({{NAN, -4}, 60, NAN}, box), IsEmpty());
}

TEST(SeriesPoints, GrowFromTheRightAndReachFourFifthsOfTheHeight) {
    // The peak, 8, is above the floor of 5 and sets the scale: it takes 80 of the 100 units and
    // lands at y = 20. The sample 1 gets an eighth of that, 10, so y = 90, and it lies four gaps
    // left of the edge, at x = 550.
    const auto points = seriesPoints({{1, 2, 3, 4, 8}, 60, 5}, box);
    ASSERT_EQ(points.size(), 5U);
    EXPECT_EQ(points.back(), QPointF(590, 20));
    EXPECT_EQ(points.front(), QPointF(550, 90)) << "points are a 59th of the width apart";

    // A history longer than the window shows its newest minute, right edge to left edge.
    std::vector<double> long_(120, 1);
    long_.back() = 2;
    const auto minute = seriesPoints({long_, 60, 0}, box);
    ASSERT_EQ(minute.size(), 60U);
    EXPECT_EQ(minute.front(), QPointF(0, 60));
    EXPECT_EQ(minute.back(), QPointF(590, 20));
}

TEST(SeriesPoints, AQuietLinkStaysLowAndABrokenSampleOnTheBottom) {
    // The floor of 10e6 exceeds both samples and sets the scale: 1e6 is a tenth of it, so 8 units
    // high at y = 92.
    EXPECT_THAT(seriesPoints({{1e6, 2e6}, 60, 10e6}, box), ElementsAre(QPointF(580, 92), QPointF(590, 84)));
    EXPECT_THAT(seriesPoints({{0, 0}, 60, 5}, box), ElementsAre(QPointF(580, 100), QPointF(590, 100)));
    // Infinity and the negative sample are drawn as 0, and infinity does not stretch the scale, so
    // 10 remains the peak.
    EXPECT_THAT(seriesPoints({{INFINITY, 10, -3}, 60, 0}, box),
                ElementsAre(QPointF(570, 100), QPointF(580, 20), QPointF(590, 100)));
}

} // namespace
} // namespace lumivar::sender::ui
