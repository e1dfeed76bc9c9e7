#include "LumivarSenderKit/capture/TileEncoder.h"

#include "Base/WorkerPool.h"
#include "LumivarSenderKit/capture/ExaminationQueue.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <random>

namespace lumivar::sender {
namespace {

constexpr Duration uploadTimeout = 1s;
constexpr std::uint32_t outputUnitBytes = 8;
/// Tiles that one thread examines at a time while a frame's rows come in: as many as one of the kernels' own tasks, so
/// that a piece runs where it is taken, and few enough that the changed tiles soon find a thread free.
constexpr std::size_t tilesPerPiece = 3;

template <class Work>
Duration timed(Work work) {
    const Instant start = Clock::now();
    work();
    return Clock::now() - start;
}

const TileGeometry& checked(const TileGeometry& geometry) {
    if (geometry.width <= 0 || geometry.height <= 0 || geometry.tileBlocks != TileGeometry::streamTileBlocks)
        throw TileEncoderError("geometry");
    return geometry;
}

struct TileTable {
    std::vector<TileEntry> entries;
    std::size_t bytes = 0;
};

TileTable tileTable(const TilePlan& plan, std::span<const TileRun> runs, const TileGeometry& geometry) {
    TileTable table;
    for (const TileRun& run : runs) {
        for (int k = 0; k < run.count; ++k) {
            const auto tile = std::uint32_t(run.row * geometry.tilesX() + run.first + k);
            const std::size_t offset = table.bytes + k * geometry.tileBlocks * blockBytes(run.format);
            table.entries.push_back({.tile = tile,
                                     .outBase = std::uint32_t(offset / outputUnitBytes),
                                     .runWidth = std::uint32_t(run.blocks(geometry).width),
                                     .mode = plan.modes[tile]});
        }
        table.bytes += run.bytes(geometry);
    }
    for (const std::uint32_t tile : plan.referenceOnly)
        table.entries.push_back({.tile = tile, .mode = GatherMode::referenceOnly});
    return table;
}

PixelBuffer noise(Size size, unsigned seed) {
    std::minstd_rand random(seed);
    return PixelBuffer::paint(size, [&](int, int) { return std::uint32_t(random()); });
}

/// The median time of a frame of fresh noise that goes out as BC7 whole.
double measureWorstFrame(const Encoders& encoders, Size size) {
    constexpr int leastWarmUps = 2, mostWarmUps = 30, samples = 12;
    constexpr Duration warmUpTime = 50ms;

    TileEncoder encoder(encoders, {size.width, size.height}, 1);
    encoder.rules.bc7MotionLimit = encoder.geometry().tileCount();
    const PixelBuffer frames[] = {noise(size, 1), noise(size, 2)};
    int number = 0;
    const auto encodeNext = [&] {
        encoder.encode(frames[number % 2], std::nullopt, {.now = Instant(fromSeconds(number / 120.0))});
        ++number;
    };

    const Instant start = Clock::now();
    while (number < leastWarmUps || (number < mostWarmUps && Clock::now() - start < warmUpTime))
        encodeNext();

    Duration times[samples];
    for (Duration& time : times)
        time = timed(encodeNext);
    std::ranges::sort(times);
    return toMilliseconds(times[samples / 2]);
}

} // namespace

TileEncoder::TileEncoder(const Encoders& encoders, const TileGeometry& geometry, std::size_t uploadBuffers)
    : geometry_(checked(geometry)),
      kernels_(encoders.makeTileKernels(geometry, std::max<std::size_t>(uploadBuffers, 1))),
      slots_(std::max<std::size_t>(uploadBuffers, 1)), candidates_(geometry), ledger_(geometry.tileCount()) {}

std::optional<double> TileEncoder::timing(const Encoders& encoders, Size size, double budgetMs) {
    struct Measured {
        double ms;
        Instant at;
    };
    // Held through a measurement, because two at once would slow each other down.
    static std::mutex mutex;
    static std::map<std::pair<int, int>, Measured> cache;

    const Instant now = Clock::now();
    const std::pair key(size.width, size.height);
    const std::lock_guard lock(mutex);
    const auto known = cache.find(key);
    if (known != cache.end() && (known->second.ms <= budgetMs || now - known->second.at < 60s)) return known->second.ms;
    try {
        const double ms = measureWorstFrame(encoders, size);
        cache[key] = {ms, now};
        return ms;
    } catch (const TileEncoderError&) {
        return std::nullopt;
    }
}

std::optional<EncodedFrame> TileEncoder::encode(const PixelBuffer& frame, const std::optional<std::vector<Rect>>& dirty,
                                                const FrameConditions& conditions, const PictureArrival* arrival) {
    if (frame.size != Size{geometry_.width, geometry_.height}) throw TileEncoderError("frame size");

    changedTiles_ = 0;
    changed_.assign(geometry_.tileCount(), 0);
    const auto candidates = dirty && !conditions.forceAll ? candidates_.under(*dirty) : candidates_.all();
    // What was examined of a frame that could not be read stays unsent, and the capture reads it all again.
    if (!examine(frame, candidates, arrival)) return std::nullopt;

    const TilePlan plan = ledger_.planFrame(changed_, conditions, rules);
    changedTiles_ = plan.changed;
    return gather(plan);
}

/// The pixels that no reported change touches are there from the start, so the refresh tiles are examined while the
/// server is still copying the rest: for a typed letter they are most of the work. The changed ones come in the order
/// of the picture's rows; each turn takes all whose rows are in, across the cores, and only this thread waits for them.
///
/// At 5K the 57 refresh tiles take more than one round of the cores and outlast the copy of a letter, which waited
/// behind all of them; there the changed tiles go first once their rows are in, in the same loop, to whichever thread
/// is free. Within one round nothing waits behind a second, and a worker that took them would only make this thread
/// wait to be woken for it, so they are examined after the loop; and so they are when they are many, as in motion,
/// where they fill rounds of the cores themselves and have nothing to jump.
bool TileEncoder::examine(const PixelBuffer& frame, const Candidates& chosen, const PictureArrival* arrival) {
    lastKernelTime_ = {};
    if (!arrival || !kernels_->examinesPiecewise()) {
        if (arrival && !arrival->waitForAll()) return false;
        lastKernelTime_ = timed([&] { kernels_->examine(frame, chosen.all, changed_); });
        return true;
    }
    auto candidates = chosen.changed();
    if (ExaminationQueue::pays(chosen, tilesPerPiece, WorkerPool::shared().concurrency())) {
        ExaminationQueue queue(chosen, geometry_, tilesPerPiece);
        lastKernelTime_ = timed([&] {
            WorkerPool::shared().forEach(queue.pieces(), [&](std::size_t) {
                // Waiting for no rows tells how many are in; a reading that failed has none.
                const auto piece = queue.take(arrival->waitFor(0).value_or(0));
                if (!piece.empty()) kernels_->examine(frame, piece, changed_);
            });
        });
        candidates = queue.untakenChanged();
    } else if (!chosen.refresh().empty()) {
        lastKernelTime_ = timed([&] { kernels_->examine(frame, chosen.refresh(), changed_); });
    }

    for (std::size_t done = 0; done < candidates.size();) {
        const auto rows = arrival->waitFor(geometry_.bottomOf(int(candidates[done])));
        if (!rows) return false;
        std::size_t end = done + 1;
        while (end < candidates.size() && geometry_.bottomOf(int(candidates[end])) <= *rows)
            ++end;
        lastKernelTime_ += timed([&] { kernels_->examine(frame, candidates.subspan(done, end - done), changed_); });
        done = end;
    }
    return arrival->waitForAll();
}

std::optional<EncodedFrame> TileEncoder::refine(Instant now) {
    lastKernelTime_ = {};
    return gather(ledger_.planRefinement(now, rules));
}

std::optional<EncodedFrame> TileEncoder::gather(const TilePlan& plan) {
    EncodedFrame frame{.runs = TileRun::runs(plan.marks, geometry_)};
    const TileTable table = tileTable(plan, frame.runs, geometry_);
    if (table.entries.empty()) return std::nullopt;

    const BufferSlots::Slot slot = table.bytes > 0 ? slots_.take(uploadTimeout) : nullptr;
    if (table.bytes > 0 && !slot) throw TileEncoderError("upload buffer");
    lastKernelTime_ += timed([&] { kernels_->gather(table.entries, slot ? *slot : 0); });
    if (frame.runs.empty()) return std::nullopt;

    if (slot) frame.data = BufferSlots::holding(slot, kernels_->upload(*slot).slice(0, table.bytes));
    ledger_.commit(plan);
    return frame;
}

std::size_t TileEncoder::blockOffset(int blockX, int blockY, const TileGeometry& geometry) {
    const int side = geometry.tileBlocks;
    const std::size_t tile = blockY / side * geometry.tilesX() + blockX / side;
    return tile * geometry.tileBytes() + (blockY % side * side + blockX % side) * BC7::blockBytes;
}

} // namespace lumivar::sender
