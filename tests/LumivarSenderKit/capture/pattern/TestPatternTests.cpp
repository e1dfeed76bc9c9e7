/*
 * Checks the drawn test pattern pixel by pixel: which parts change from one frame to the next,
 * that a frame can be drawn again exactly, and that drawing pauses while too many frames are in
 * use. The layout is checked apart from it, by its numbers at 1920 × 1080.
 */
#include "LumivarSenderKit/capture/pattern/DrawnTestPattern.h"
#include "LumivarSenderKit/capture/pattern/PatternLayout.h"
#include "support/Fonts.h"
#include "support/Pictures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace lumivar::sender {
namespace {

using namespace test;

constexpr Size size{682, 386};
const TestPattern::Stage full{"Thunderbolt · 1/5", 60, TestPattern::Motion::full};
const TestPattern::Stage typical{"Thunderbolt · 5/5", 60, TestPattern::Motion::typical};

class Pattern : public testing::Test {
protected:
    // The comma makes needFonts() run before the pattern is made.
    const std::unique_ptr<TestPattern> pattern = (needFonts(), makeTestPattern());
};

// Counts over a half-open area: the column at right() and the row at bottom() are left out.
int differingPixels(const PixelBuffer& a, const PixelBuffer& b, Rect area) {
    int count = 0;
    for (int y = area.y; y < area.bottom(); ++y)
        for (int x = area.x; x < area.right(); ++x)
            count += colorAt(a, x, y) != colorAt(b, x, y);
    return count;
}

TEST(PatternLayout, At1080p) {
    const PatternLayout layout({1920, 1080});
    EXPECT_EQ(layout.caption, (Point{54, 45}));
    // The margin is 54 on both sides and below: 54 + 1812 and 1042 + 824 both give 1866 = 1920 −
    // 54, and 562 + 464 gives 1026 = 1080 − 54.
    EXPECT_EQ(layout.ladder, (Rect{54, 102, 1812, 15}));
    EXPECT_EQ(layout.card, (Rect{54, 173, 799, 324}));
    EXPECT_EQ(layout.video, (Rect{1042, 562, 824, 464}));
    EXPECT_EQ(layout.doc, (Rect{54, 562, 864, 464}));
}

TEST_F(Pattern, TypicalUseChangesEachOfItsRectanglesAndNothingElse) {
    const PixelBuffer first = pattern->render(size, 99, typical).value();
    const PixelBuffer second = pattern->render(size, 100, typical).value();
    const std::vector<Rect> rects = pattern->changedRects(size, typical).value();
    ASSERT_EQ(rects.size(), 4u);
    int inside = 0;
    for (const Rect& rect : rects) {
        EXPECT_GT(differingPixels(first, second, rect), 0);
        inside += differingPixels(first, second, rect);
    }
    // A change outside the rectangles would raise only the left side, and two rectangles sharing a
    // changed pixel only the right.
    EXPECT_EQ(differingPixels(first, second, Rect::of(size)), inside);
}

TEST_F(Pattern, FullMotionChangesEverywhereAndRepeatsExactly) {
    const PixelBuffer first = pattern->render(size, 200, full).value();
    const PixelBuffer second = pattern->render(size, 201, full).value();
    EXPECT_EQ(pattern->changedRects(size, full), std::nullopt);
    for (int y = 0; y + 8 <= size.height; y += 8)
        for (int x = 0; x + 8 <= size.width; x += 8)
            ASSERT_GT(differingPixels(first, second, {x, y, 8, 8}), 0);

    // Another size, frame number and stage in between must leave no trace: a frame depends on its
    // arguments, not on what was drawn before.
    pattern->render({320, 480}, 1'000'000, typical).value();
    EXPECT_TRUE(pattern->render(size, 200, full).value().pixels == first.pixels);
}

TEST_F(Pattern, WaitsWhileTheStreamHoldsFourFrames) {
    std::vector<PixelBuffer> held;
    // The copies in held keep their frames in use. The bound of nine ends the loop, and fails the
    // count below, should render never refuse.
    while (const auto frame = held.size() < 9 ? pattern->render(size, 0, full) : std::nullopt)
        held.push_back(*frame);
    EXPECT_EQ(held.size(), 4u);
    held.pop_back();
    // One frame is free again, yet an empty size gives nothing, and it does not use up the free
    // one either.
    EXPECT_FALSE(pattern->render({0, 0}, 0, full));
    EXPECT_TRUE(pattern->render(size, 0, full));
}

} // namespace
} // namespace lumivar::sender
