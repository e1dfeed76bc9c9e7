/*
 * Buffers are borrowed from a BufferPool, released by dropping the Bytes that hold them, and
 * followed by address to see whether they are reused or unmapped. A ManualQueue stands in for
 * time, so idle buffers age only when a test advances it. The last test instead puts the shared
 * pool under eight threads.
 */
#include "Base/ManualQueue.h"
#include "LumivarCore/wire/BufferPool.h"
#include "LumivarCore/wire/WireTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace lumivar {
namespace {

constexpr std::size_t mebibyte = 1 << 20;

// The pool is declared last and so destroyed first: unmapping its buffers still calls the
// observer, which appends to `unmapped`.
class BufferPoolTest : public testing::Test {
protected:
    BufferPoolTest() {
        pool->addUnmapObserver([this](const void* start) {
            // Faults if the memory has gone before the observer is told.
            static_cast<void>(*static_cast<const volatile char*>(start));
            unmapped.push_back(start);
        });
    }

    // Claims the whole buffer as filled without writing to it. If the result is not kept, the
    // buffer is free again at the end of the statement.
    Bytes take(std::size_t size) {
        return pool->data(size, [](auto buffer) { return buffer.size(); });
    }

    using Addresses = std::vector<const void*>;

    Addresses unmapped;
    std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
    std::optional<BufferPool> pool{std::in_place, 2, 2s, queue};
};

TEST_F(BufferPoolTest, MapsWholeMebibytesAndKnowsThemByTheirStart) {
    for (const auto& [asked, mapped] :
         {std::pair<std::size_t, std::size_t>{65'537, mebibyte}, {mebibyte, mebibyte}, {mebibyte + 1, 2 * mebibyte}}) {
        const Bytes bytes = take(asked);
        EXPECT_EQ(bytes.size(), asked);
        EXPECT_EQ(pool->capacity(bytes.data()), mapped);
        EXPECT_FALSE(pool->capacity(bytes.data() + 1));
    }
}

TEST_F(BufferPoolTest, ReusesTheBestFitOnceItsLastSliceIsGone) {
    Bytes big = take(2 * mebibyte);
    Bytes small = take(mebibyte);
    const void* bigStart = big.data();
    const void* smallStart = small.data();
    big = {};
    // Five bytes from the middle still hold the whole mebibyte, so the next request can find only
    // the big buffer free.
    small = small.slice(5, 5);
    EXPECT_EQ(take(500'000).data(), bigStart);
    small = {};
    EXPECT_EQ(take(500'000).data(), smallStart);
    // The smaller buffer is free too, but 1,500,000 bytes do not fit into one mebibyte.
    EXPECT_EQ(take(1'500'000).data(), bigStart);
}

TEST_F(BufferPoolTest, UnmapsTheSmallestOfTooManyFreeBuffers) {
    Bytes out[] = {take(2 * mebibyte), take(mebibyte), take(3 * mebibyte)};
    const void* smallest = out[1].data();
    // Two free buffers may stay. The third return makes one too many, and the smallest goes
    // although it was not the last to come back.
    for (Bytes& bytes : out)
        bytes = {};
    EXPECT_EQ(unmapped, Addresses{smallest});
    EXPECT_FALSE(pool->capacity(smallest));
}

TEST_F(BufferPoolTest, UnmapsWhatStaysIdleAndNothingThatIsOut) {
    const Bytes out = take(1);
    Bytes later = take(1);
    const void* second = later.data();
    // This third buffer is free from time 0, while `second` is returned at 1 s. At exactly 2 s
    // nothing goes yet; at 2.1 s `first` has been idle too long, and by 4.2 s `second` has too.
    // The one held by `out` stays throughout.
    const void* first = take(1).data();
    queue->advance(1s);
    later = {};
    queue->advance(1s);
    EXPECT_EQ(unmapped, Addresses{});
    queue->advance(100ms);
    EXPECT_EQ(unmapped, Addresses{first});
    queue->advance(2100ms);
    EXPECT_EQ(unmapped, (Addresses{first, second}));

    take(1);
    queue->advance(2100ms);
    EXPECT_EQ(unmapped.size(), 3) << "trimming starts again after a pause";
}

TEST_F(BufferPoolTest, LosesNoBufferToAFillThatFailsOrWritesNothing) {
    const void* start = take(1).data();
    EXPECT_THROW(pool->data(1, [](auto) -> std::size_t { throw std::runtime_error("no"); }), std::runtime_error);
    const Bytes nothing = pool->data(1, [](auto) { return 0; });
    EXPECT_TRUE(nothing.empty());
    // A request for no bytes never calls the fill, so a null one will do.
    EXPECT_TRUE(pool->data(0, nullptr).empty());
    EXPECT_EQ(take(1).data(), start);
}

TEST_F(BufferPoolTest, BytesOutliveThePool) {
    Bytes bytes = take(1);
    pool.reset();
    EXPECT_EQ(bytes[0], 0);
    // With the pool gone there is nowhere to return the buffer, so dropping the last Bytes unmaps
    // it.
    bytes = {};
    EXPECT_EQ(unmapped.size(), 1);
    // Work still waiting on the queue must cope with the pool being gone.
    queue->advance(10s);
}

TEST(BufferPool, NeverLendsOneBufferToTwoThreads) {
    std::vector<std::jthread> threads;
    for (std::uint8_t mark = 0; mark < 8; ++mark) {
        threads.emplace_back([mark] {
            for (int round = 0; round < 200; ++round) {
                const Bytes bytes = BufferPool::shared().data((round % 3 + 1) * mebibyte, [&](auto buffer) {
                    std::fill_n(buffer.begin(), 64, mark);
                    return 64;
                });
                // Gives other threads a chance to overwrite the buffer while it is held; a buffer
                // lent twice would show a foreign mark.
                std::this_thread::yield();
                ASSERT_EQ(bytes, test::filled(64, mark));
            }
        });
    }
}

} // namespace
} // namespace lumivar
