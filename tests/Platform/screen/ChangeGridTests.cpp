/*
 * Checks how a grid of 64-pixel cells turns marked changes into a limited number of rectangles to
 * read. Fixed cases pin down which gaps are bridged first as the limit tightens, and random rounds
 * check the two rules that must hold for whatever is marked: no change is left out, and the limit
 * is kept.
 */
#include "Platform/screen/ChangeGrid.h"
#include "support/PrintGeometry.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <random>

namespace lumivar::platform {
namespace {

/// 20 by 12 cells, the last row 16 pixels high.
constexpr Size picture{1280, 720};
constexpr int cell = ChangeGrid::cellSize;

struct Cell {
    int column, row;
};

// One pixel at a cell's corner is enough to mark the whole cell. The marks belong to frame 1, the
// one that the cases read.
ChangeGrid changed(const std::vector<Cell>& cells) {
    ChangeGrid grid(picture);
    for (const auto [column, row] : cells)
        grid.mark({column * cell, row * cell, 1, 1}, 1);
    return grid;
}

struct ReadCase {
    const char* name;
    std::vector<Cell> cells;
    std::size_t most;
    std::vector<Rect> reads;
};

TEST(ChangeGridTest, ReadsFewChangesAsTheyAreAndManyInFewerLargerParts) {
    // In the last case four cells must fit in two reads. Uniting rows 0 to 2 gives 11 by 3 cells,
    // 704 by 192 pixels, and leaves the far cell in row 5 by itself.
    const ReadCase cases[] = {
        {"few", {{0, 0}, {10, 5}, {19, 11}}, 3, {{0, 0, 64, 64}, {640, 320, 64, 64}, {1216, 704, 64, 16}}},
        {"a small gap is bridged, a wide one is not",
         {{0, 3}, {2, 3}, {4, 3}, {15, 3}},
         2,
         {{0, 192, 320, 64}, {960, 192, 64, 64}}},
        {"wider gaps before whole rows",
         {{0, 1}, {12, 1}, {0, 4}, {19, 4}},
         3,
         {{0, 64, 832, 64}, {0, 256, 64, 64}, {1216, 256, 64, 64}}},
        {"each row from its first change to its last",
         {{0, 1}, {9, 1}, {18, 1}, {3, 2}, {12, 2}},
         2,
         {{0, 64, 1216, 64}, {192, 128, 640, 64}}},
        {"rows united where that adds least",
         {{0, 0}, {10, 1}, {0, 2}, {19, 5}},
         2,
         {{0, 0, 704, 192}, {1216, 320, 64, 64}}},
    };
    for (const ReadCase& test : cases)
        EXPECT_EQ(changed(test.cells).readsFor(1, test.most), test.reads) << test.name;
}

TEST(ChangeGridTest, ReadsHoldEveryChangeOfTheirFrameAndNoMoreThanAllowed) {
    // The fixed seed repeats the same rounds on each run, so the round named in a failure can be
    // found again.
    std::mt19937 random(11);
    for (int round = 0; round < 200; ++round) {
        ChangeGrid grid(picture);
        for (int count = 1 + static_cast<int>(random() % 120); count > 0; --count) {
            // An area may reach past the right or bottom edge of the picture.
            const Rect area{static_cast<int>(random() % 1280), static_cast<int>(random() % 720),
                            1 + static_cast<int>(random() % 100), 1 + static_cast<int>(random() % 100)};
            // Older changes are no part of the frame's reads.
            const ChangeGrid::Frame frame = random() % 4 == 0 ? 1 : 2;
            grid.mark(area, frame);
        }
        const std::size_t most = 1 + random() % 48;
        const auto reads = grid.readsFor(2, most);
        ASSERT_LE(reads.size(), most);
        // Stepping by cells tests one corner pixel per changed cell. A round without marks in
        // frame 2 has nothing to look for here.
        for (const Rect& cells : grid.changedIn(2, 2))
            for (int y = cells.y; y < cells.bottom(); y += cell)
                for (int x = cells.x; x < cells.right(); x += cell)
                    ASSERT_TRUE(std::ranges::any_of(reads,
                                                    [&](const Rect& read) {
                                                        return read.contains({x, y});
                                                    }))
                        << x << ',' << y << " in round " << round;
    }
}

} // namespace
} // namespace lumivar::platform
