/*
 * Exercises the choice of format for each tile, the later settling of lossy tiles, and the
 * examination of a picture whose rows are still arriving. TileRow drives one encoder through a
 * made-up clock, so its timings are exact, while ArrivingFrame uses a real second thread and
 * compares the result with that of an encoder given the whole picture. The encoder remembers what
 * it sent, so the steps within a test build on each other.
 */
#include "LumivarSenderKit/capture/TileEncoder.h"

#include "Backends.h"
#include "support/Eventually.h"
#include "support/Pictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <semaphore>
#include <thread>

namespace lumivar::sender {
namespace {

using namespace test;
using Motion = TileEncoder::Motion;

/// A row of four tiles, driven and answered in letters: a picture is one shade a tile, and a frame is '7', '1' or 'v'
/// for each tile that it sends.
class TileRow : public testing::Test {
protected:
    std::string show(Duration at, std::string_view shades, FrameConditions conditions = {}) {
        conditions.now = start + at;
        return letters(encoder.encode(picture(shades), std::nullopt, conditions));
    }

    std::string refine(Duration at) { return letters(encoder.refine(start + at)); }

    static PixelBuffer picture(std::string_view shades) {
        // Doubling the letter's code gives each shade its own grey with equal channels: 'a' is 97
        // and becomes 194. Lower-case letters stay within a byte.
        return PixelBuffer::paint({256, 4}, [&](int x, int) { return shades[x / 64] * 0x020202; });
    }

    static std::string letters(const std::optional<EncodedFrame>& frame) {
        if (!frame) return "none";
        std::string tiles = "....";
        for (const TileRun& run : frame->runs)
            tiles.replace(run.first, run.count, run.count, "71v"[int(run.format)]);
        return tiles;
    }

    static constexpr Instant start{1h};
    TileEncoder encoder{encodersWith(), {256, 4}, 1};
};

TEST_F(TileRow, ATileMovesWhenItChangesAgainSoon) {
    EXPECT_EQ(show(0ms, "aaaa"), "7777");
    // Tile 0 changes 40 ms after the last frame and goes out lossy; tile 1 has rested 60 ms by its
    // change and stays exact.
    EXPECT_EQ(show(40ms, "baaa"), "1...");
    EXPECT_EQ(show(60ms, "bbaa"), ".7..");
    // Once lossy it has to rest twice as long.
    EXPECT_EQ(show(130ms, "ccaa"), "17..");
    EXPECT_EQ(encoder.changedTiles(), 2);
    EXPECT_EQ(show(140ms, "ccaa", {.forceAll = true}), "7777");
    EXPECT_EQ(encoder.lossyTiles(), 0);
}

TEST_F(TileRow, AFewMovingTilesStayExact) {
    encoder.rules.bc7MotionLimit = 2;
    show(0ms, "aaaa");
    EXPECT_EQ(show(10ms, "bbaa"), "77..");
    // Two moving tiles fit the limit, but with three all of them turn lossy, not just the one in
    // excess.
    EXPECT_EQ(show(20ms, "ccca"), "111.");
}

TEST_F(TileRow, CongestionStretchesTheWindowForConsecutiveFrames) {
    show(0ms, "aaaa");
    EXPECT_EQ(show(600ms, "bbaa", {.congested = true}), "77..");
    // Tile 0 goes lossy after 2,000 ms, far beyond the ordinary window, while tile 2, unchanged
    // for 2,600 ms, stays exact. Without congestion a rest of 200 ms is enough again, as the next
    // frame shows.
    EXPECT_EQ(show(2600ms, "cbca", {.congested = true}), "1.7.");
    EXPECT_EQ(show(2800ms, "dcda"), "777.");
    EXPECT_EQ(show(3200ms, "ecda", {.congested = true}), "1...");
}

TEST_F(TileRow, LossyTilesSettleInOrderWithinTheLimit) {
    encoder.rules.settleLimit = 2;
    show(0ms, "aaaa");
    EXPECT_EQ(encoder.nextRefinement(start), std::nullopt);
    show(10ms, "bbbb");
    // The answer is a waiting time, not a moment: the tiles changed at 10 ms and settle 100 ms
    // later, so 70 ms remain at 40 ms.
    EXPECT_EQ(encoder.nextRefinement(start + 40ms), 70ms);
    EXPECT_EQ(refine(109ms), "none");
    EXPECT_EQ(refine(110ms), "77..");
    // An ordinary frame settles tiles as well, even with nothing changed, and goes on where refine
    // stopped.
    EXPECT_EQ(show(120ms, "bbbb"), "..77");
    EXPECT_EQ(refine(1s), "none");

    // All four tiles count as lossy again although the picture is the same, and the limit of two
    // applies to them too.
    encoder.resyncAll();
    EXPECT_EQ(encoder.lossyTiles(), 4);
    EXPECT_EQ(refine(1s), "77..");
}

TEST_F(TileRow, VideoIsAnnouncedOnceAndTakesWhatOverflows) {
    encoder.rules = {.motion = Motion::video, .settleLimit = 2};
    EXPECT_EQ(show(0ms, "aaaa", {.forceAll = true, .start = true}), "vvvv");
    EXPECT_EQ(show(10ms, "aaaa", {.forceAll = true}), "7777");
    EXPECT_EQ(show(20ms, "baaa"), "v...");
    // Tile 0 is already shown by the video, so its next change needs no tile at all.
    EXPECT_EQ(show(30ms, "caaa"), "none");
    EXPECT_EQ(show(100ms, "cbba"), ".77.");
    // Tile 0 has rested since 30 ms and settles. The two changes at 100 ms were sent exactly, but
    // the three here are too many and all go to the video.
    EXPECT_EQ(show(200ms, "cccc"), "7vvv");
}

TEST_F(TileRow, AFrameThatGetsNoBufferIsFoundChangedAgain) {
    // The encoder was made with a single buffer, and the frame held here keeps it in use.
    auto held = encoder.encode(picture("aaaa"), std::nullopt, {.now = start});
    EXPECT_THROW(show(1s, "abaa"), TileEncoderError);
    held.reset();
    // The failed frame must not have been remembered as sent, or the change in tile 1 would go
    // unnoticed.
    EXPECT_EQ(show(2s, "abaa"), ".7..");
}

/// A picture of three rows of tiles whose rows come in from another thread, each written only just before it is
/// announced; before that they hold another picture, which an examination that ran ahead of them would encode.
class ArrivingFrame : public testing::Test {
protected:
    static constexpr Size size{128, 192};
    // Steps of 48 rows do not line up with tiles of 64, so the first row of tiles is complete only
    // with the second announcement, at 96.
    static constexpr int step = 48;

    /// The rows above `written` hold the picture already.
    void arrive(int until, int written = 0) {
        for (int rows = 0; rows < until; rows += step) {
            // The pause gives an encoder that does not wait the time to run ahead and be caught.
            std::this_thread::sleep_for(2ms);
            const int from = std::max(rows, written);
            if (from < rows + step)
                std::memcpy(bytes.data() + from * whole.bytesPerRow, whole.row(from),
                            (rows + step - from) * whole.bytesPerRow);
            // Announced only after the copy, since the encoder may read the rows from then on.
            arrival.advance(rows + step);
        }
    }

    static std::vector<std::uint8_t> blocksOf(const std::optional<EncodedFrame>& frame) {
        return frame ? std::vector(frame->data.begin(), frame->data.end()) : std::vector<std::uint8_t>{};
    }

    const PixelBuffer whole = PixelBuffer::paint(size, [](int x, int y) { return std::uint32_t(x * 7 + y * y * 13); });
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(whole.pixels.size(), 0x55);
    // Borrows `bytes` without owning it, so that member has to be declared first.
    const PixelBuffer arriving{Bytes::borrow(bytes, [] {}), size, whole.bytesPerRow};
    PictureArrival arrival{size.height};
    TileEncoder encoder{encodersWith(), {size.width, size.height}, 1};
};

TEST_F(ArrivingFrame, IsExaminedAsItsRowsComeAndEncodesAsTheWholeDoes) {
    TileEncoder reference(encodersWith(), {size.width, size.height}, 1);
    const auto expected = reference.encode(whole, std::nullopt, {});

    std::jthread reader([&] { arrive(size.height); });
    const auto frame = encoder.encode(arriving, std::nullopt, {}, &arrival);
    ASSERT_TRUE(frame && expected);
    EXPECT_EQ(frame->runs, expected->runs);
    EXPECT_EQ(blocksOf(frame), blocksOf(expected));
}

TEST_F(ArrivingFrame, ThatIsNotReadWhollySendsNothingAndLosesNoTile) {
    std::jthread reader([&] {
        // 96 rows arrive, enough for the first row of tiles, yet the next frame must still send
        // all six tiles.
        arrive(size.height / 2);
        arrival.fail();
    });
    EXPECT_FALSE(encoder.encode(arriving, std::nullopt, {}, &arrival));
    reader.join();

    const auto again = encoder.encode(whole, std::nullopt, {});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->tileCount(), 6);
}

/// Tile kernels that note, at each examination, its tiles and how many rows were in. Any thread.
class WatchedKernels final : public TileKernels {
public:
    struct Examination {
        int rowsIn;
        std::vector<std::uint32_t> tiles;
    };

    WatchedKernels(std::unique_ptr<TileKernels> kernels, const PictureArrival& arrival, std::vector<Examination>& seen,
                   std::binary_semaphore& first)
        : kernels_(std::move(kernels)), arrival_(arrival), seen_(seen), first_(first) {}

    void examine(const PixelBuffer& frame, std::span<const std::uint32_t> candidates,
                 std::span<std::uint32_t> marks) override {
        std::unique_lock lock(mutex_);
        // Asking for zero rows has nothing to wait for and yields the number that is in; -1 stands
        // for no answer.
        seen_.push_back({arrival_.waitFor(0).value_or(-1), {candidates.begin(), candidates.end()}});
        // Decided under the lock so that exactly one examination is the first and the semaphore is
        // released once. The lock is dropped before the real work, so that examinations can still
        // overlap.
        const bool isFirst = seen_.size() == 1;
        lock.unlock();
        kernels_->examine(frame, candidates, marks);
        if (isFirst) first_.release();
    }
    bool examinesPiecewise() const override { return kernels_->examinesPiecewise(); }
    void gather(std::span<const TileEntry> entries, std::size_t upload) override { kernels_->gather(entries, upload); }
    Bytes upload(std::size_t index) const override { return kernels_->upload(index); }
    Bytes reference() override { return kernels_->reference(); }

private:
    std::unique_ptr<TileKernels> kernels_;
    const PictureArrival& arrival_;
    std::vector<Examination>& seen_;
    std::binary_semaphore& first_;
    /// Tiles are examined on several threads at once.
    std::mutex mutex_;
};

/// Only the last row of tiles changes. The refresh tile, outside it, is examined before any row is in, and the
/// changed ones only once theirs are; the rows come only after the first examination, so that an encoder that waits
/// for them first fails here.
TEST_F(ArrivingFrame, ExaminesWhatNoChangeTouchesAtOnceAndTheChangesAsTheyCome) {
    constexpr int changedFrom = 128;
    // The unchanged rows are in place from the start, as tile 0 is examined before any row is
    // announced.
    std::memcpy(bytes.data(), whole.row(0), changedFrom * whole.bytesPerRow);
    const std::vector<Rect> dirty{{0, changedFrom, size.width, size.height - changedFrom}};
    TileEncoder reference(encodersWith(), {size.width, size.height}, 1);
    const auto expected = reference.encode(whole, dirty, {});

    std::vector<WatchedKernels::Examination> seen;
    std::binary_semaphore first{0};
    Encoders watching = encodersWith();
    // The original factory is copied into the lambda before the assignment replaces it; reading it
    // from `watching` later would make the lambda call itself.
    watching.makeTileKernels = [&, make = watching.makeTileKernels](const TileGeometry& geometry, std::size_t uploads) {
        return std::make_unique<WatchedKernels>(make(geometry, uploads), arrival, seen, first);
    };
    TileEncoder watched(watching, {size.width, size.height}, 1);
    // If the encoder waits for the rows first, the wait for the semaphore runs out and the rows
    // are delivered anyway, so the test fails instead of hanging.
    std::jthread reader([&] {
        EXPECT_TRUE(first.try_acquire_for(test::patience)) << "nothing examined before the rows came";
        arrive(size.height, changedFrom);
    });
    const auto frame = watched.encode(arriving, dirty, {}, &arrival);
    ASSERT_TRUE(frame && expected);
    EXPECT_EQ(frame->runs, expected->runs);
    EXPECT_EQ(blocksOf(frame), blocksOf(expected));

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].rowsIn, 0);
    EXPECT_EQ(seen[0].tiles, std::vector<std::uint32_t>{0});
    EXPECT_EQ(seen[1].rowsIn, size.height);
    // The picture is two tiles wide, so its third row of tiles holds numbers 4 and 5.
    EXPECT_EQ(seen[1].tiles, (std::vector<std::uint32_t>{4, 5}));
}

TEST(CandidateTiles, AreThoseUnderTheRectanglesAndAllOthersInTheRollingRefresh) {
    // 30 columns by 17 rows make 510 tiles, the last row being cut off by the picture's edge.
    CandidateTiles candidates({1920, 1080});
    // The first rectangle is clipped to x 0 to 63 and y 1020 to 1079: column 0 in rows 15 and 16,
    // hence tiles 450 and 480. The second lies in column 29 of row 10, which is tile 329. The one
    // outside the picture and the empty one add nothing.
    const Rect dirty[] = {
        {-50, 1020, 114, 500}, {1919, 640, 1, 64}, {5000, 0, 9, 9}, {700, 700, 0, 0}, {200, 10, 5, 5}};
    const auto first = candidates.under(dirty);
    // Tile 3 is due for refresh as well, and counts once, as changed.
    EXPECT_EQ(std::vector(first.refresh().begin(), first.refresh().end()),
              (std::vector<std::uint32_t>{0, 1, 2, 4, 5, 6, 7}));
    EXPECT_EQ(std::vector(first.changed().begin(), first.changed().end()),
              (std::vector<std::uint32_t>{3, 329, 450, 480}));

    std::set<std::uint32_t> seen;
    // Eight tiles are refreshed a frame, so 64 frames cover 512 places, just enough for all 510.
    for (int frame = 0; frame < 64; ++frame)
        for (const std::uint32_t tile : candidates.under({}).all)
            seen.insert(tile);
    EXPECT_EQ(seen.size(), 510u);
}

TEST(TileTiming, IsMeasuredOnceForASizeUnlessItFails) {
    Encoders broken;
    broken.makeTileKernels = [](auto&&...) -> std::unique_ptr<TileKernels> { throw TileEncoderError("buffers"); };
    // Has to come first: once the size has been measured, the broken kernels are no longer asked.
    // The failure itself is not kept, so the next call measures.
    EXPECT_EQ(TileEncoder::timing(broken, {128, 64}, 4), std::nullopt);

    const auto ms = TileEncoder::timing(encodersWith(), {128, 64}, 4);
    // An empty optional compares as less than any number, so this also checks that there is a
    // result.
    EXPECT_GT(ms, 0.0);
    EXPECT_EQ(TileEncoder::timing(broken, {128, 64}, 0), ms);
    // Both sizes hold two tiles, but a measurement counts only for the exact width and height.
    EXPECT_EQ(TileEncoder::timing(broken, {64, 128}, 4), std::nullopt);
}

} // namespace
} // namespace lumivar::sender
