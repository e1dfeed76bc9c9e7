#include "LumivarSenderKit/capture/ExaminationQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <numeric>
#include <thread>

namespace lumivar::sender {
namespace {

std::vector<std::uint32_t> tiles(std::span<const std::uint32_t> span) {
    return {span.begin(), span.end()};
}

/// On 15 threads in pieces of three: 57 refresh tiles (19 pieces, 5K's) need a second round, 15 (1440p's) do not; a
/// letter's few changed tiles may jump them, motion's many may not.
TEST(ExaminationQueue, PaysOnlyForFewChangedTilesBehindMoreThanOneRoundOfRefreshTiles) {
    const struct {
        std::size_t refresh, changed;
        bool pays;
    } cases[] = {
        {57, 3, true},  {57, 45, true}, {57, 46, false}, {57, 3'000, false},
        {45, 3, false}, {15, 3, false}, {0, 3, false},
    };
    for (const auto& [refresh, changed, pays] : cases) {
        const std::vector<std::uint32_t> list(refresh + changed);
        EXPECT_EQ(ExaminationQueue::pays({list, refresh}, 3, 15), pays)
            << refresh << " refresh, " << changed << " changed";
    }
}

/// Three rows of four tiles; in pieces of two, the refresh tiles are {0, 1}, {2, 3}, {5}, and the changed ones {4, 6},
/// whose rows are in at 128, and {8, 9}, at 192.
TEST(ExaminationQueue, HandsOutTheChangedTilesFirstOnceTheirRowsAreIn) {
    const std::vector<std::uint32_t> list{0, 1, 2, 3, 5, 4, 6, 8, 9};
    ExaminationQueue queue({list, 5}, {256, 192}, 2);
    EXPECT_EQ(queue.pieces(), 5u);

    const struct {
        int rowsIn;
        std::vector<std::uint32_t> piece;
    } takes[] = {
        {0, {0, 1}},
        {127, {2, 3}},
        {128, {4, 6}},
        {128, {5}},
        // No refresh tile is left, and the last changed rows are to come.
        {128, {}},
    };
    for (const auto& [rowsIn, piece] : takes)
        EXPECT_EQ(tiles(queue.take(rowsIn)), piece) << "with " << rowsIn << " rows in";
    EXPECT_EQ(tiles(queue.untakenChanged()), (std::vector<std::uint32_t>{8, 9}));

    EXPECT_EQ(tiles(queue.take(192)), (std::vector<std::uint32_t>{8, 9}));
    EXPECT_TRUE(queue.take(192).empty());
    EXPECT_TRUE(queue.untakenChanged().empty());
}

TEST(ExaminationQueue, GivesEachTileToOneThreadOnly) {
    std::vector<std::uint32_t> list(400);
    std::iota(list.begin(), list.end(), 0);
    ExaminationQueue queue({list, 150}, {64 * 20, 64 * 20}, 3);

    std::mutex mutex;
    std::vector<std::uint32_t> taken;
    {
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < 8; ++thread)
            threads.emplace_back([&] {
                for (auto piece = queue.take(64 * 20); !piece.empty(); piece = queue.take(64 * 20)) {
                    const std::lock_guard lock(mutex);
                    taken.insert(taken.end(), piece.begin(), piece.end());
                }
            });
    }
    std::ranges::sort(taken);
    EXPECT_EQ(taken, list);
    EXPECT_TRUE(queue.untakenChanged().empty());
}

} // namespace
} // namespace lumivar::sender
