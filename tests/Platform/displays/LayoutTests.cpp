/*
 * Checks the arithmetic on display rectangles, and the reading of an EDID block built by hand.
 * Each layout test makes a Layout from bare frames, changes it by resize or separate if need be,
 * and compares the frames that closeGaps leaves.
 */
#include "Platform/displays/Edid.h"
#include "Platform/displays/Layout.h"
#include "support/PrintGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace lumivar::platform {
namespace {

using Frames = std::vector<Rect>;

/// The displays get the identifiers 1, 2, 3.
Layout layoutOf(const Frames& frames) {
    Layout layout;
    for (const Rect& frame : frames)
        layout.displays.push_back(
            {.id = static_cast<DisplayID>(layout.displays.size() + 1), .frame = frame, .modeSize = frame.size()});
    return layout;
}

// Works on a copy, so the caller can go on changing a layout that has not been settled.
Frames settled(Layout layout) {
    layout.closeGaps();
    Frames frames;
    for (const auto& display : layout.displays)
        frames.push_back(display.frame);
    return frames;
}

TEST(Layout, ClosesGapsAndKeepsEverythingElse) {
    // The first pair has no gap, but its top left corner moves to 0,0: everything shifts by 80,5.
    // In the second, the gap of 200 goes and the display behind it follows, from 400 to 200. The
    // third closes 40 downwards and keeps x. The order of the list stays.
    const std::pair<Frames, Frames> cases[] = {
        {{{-80, -5, 80, 60}, {0, 0, 100, 50}}, {{0, 0, 80, 60}, {80, 5, 100, 50}}},
        {{{300, 0, 100, 50}, {0, 0, 100, 50}, {400, 0, 10, 10}},
         {{100, 0, 100, 50}, {0, 0, 100, 50}, {200, 0, 10, 10}}},
        {{{0, 0, 300, 50}, {0, 90, 10, 50}, {200, 90, 10, 50}}, {{0, 0, 300, 50}, {0, 50, 10, 50}, {200, 50, 10, 50}}},
    };
    for (const auto& [before, after] : cases)
        EXPECT_EQ(settled(layoutOf(before)), after);
}

TEST(Layout, NeighboursFollowADisplayThatGrowsAndShrinks) {
    const Frames frames = {{0, 0, 100, 50}, {100, 0, 80, 40}, {0, 50, 60, 30}};
    Layout layout = layoutOf(frames);
    layout.resize(1, {200, 100});
    // Display 1 grew by 100 and 50, so its right neighbour moves from x 100 to 200 and the lower
    // one from y 50 to 100.
    EXPECT_EQ(settled(layout), (Frames{{0, 0, 200, 100}, {200, 0, 80, 40}, {0, 100, 60, 30}}));
    layout.resize(1, {100, 50});
    EXPECT_EQ(settled(layout), frames);
}

TEST(Layout, ADisplayThatMirroredReturnsToItsPlaceUnlessThatIsTaken) {
    const Frames frames = {{0, 0, 100, 50}, {100, 0, 80, 40}, {180, 0, 200, 100}};
    const Layout before = layoutOf(frames);
    Layout mirrored = before;
    // Mirroring means sharing a frame. Display 1's place at the left is now empty, and closeGaps
    // moves the others 100 to the left.
    mirrored.find(1)->frame = mirrored.find(3)->frame;
    mirrored.closeGaps();

    Layout layout = mirrored;
    layout.separate(1, before);
    EXPECT_EQ(settled(layout), frames);

    mirrored.resize(2, {90, 40});
    mirrored.separate(1, before);
    // Display 2 has changed since, so display 1 goes to the right end instead: 90 + 200 = 290.
    EXPECT_EQ(settled(mirrored), (Frames{{290, 0, 100, 50}, {0, 0, 90, 40}, {90, 0, 200, 100}}));
}

TEST(Edid, ReadsIdentityAndNameFromAWholeBlockOnly) {
    // After the header of eight bytes come the vendor, high byte first, then the model and the
    // serial, low byte first: 0x78 0x56 is 0x5678.
    std::vector<std::uint8_t> block = {0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0, 0x12, 0x34, 0x78, 0x56, 4, 3, 2, 1};
    EXPECT_FALSE(Edid::parse(block));
    block.resize(128);
    // The descriptor at 72 is marked as the display's name; its text starts at byte 5 and ends at
    // the line feed, the spaces being padding.
    block[72 + 3] = 0xfc;
    std::ranges::copy(std::string_view("Wide 27\n     "), block.begin() + 72 + 5);

    const auto edid = Edid::parse(block);
    ASSERT_TRUE(edid);
    EXPECT_EQ(std::tuple(edid->vendor, edid->model, edid->serial, edid->name),
              std::tuple(0x1234u, 0x5678u, 0x01020304u, "Wide 27"));
}

} // namespace
} // namespace lumivar::platform
