#include "LumivarReceiverKit/render/tiles/PixelTexture.h"

#include "LumivarReceiverKit/render/tiles/BlockExpansion.h"
#include "LumivarReceiverKit/render/tiles/DebandFilter.h"

#include <algorithm>

namespace lumivar::receiver {
namespace {

/// What is debanded at once after a draw, such as a typed word, and what in one step afterwards. Neither delays a
/// frame: debanding even one tile before the draw cost a typed character a fifth of a millisecond.
constexpr std::size_t promptTiles = 8;
constexpr std::size_t debandStepTiles = 32;
constexpr Duration restPause = 100ms;
/// Lets a frame in between two steps.
constexpr Duration stepPause = 1ms;

std::unique_ptr<std::uint32_t[]> allocate(const TileGeometry& geometry, const gpu::Device& device) {
    if (std::cmp_greater(std::max(geometry.width, geometry.height), device.limits().maxImageDimension2D))
        throw gpu::Error("the picture is too large");
    return std::make_unique_for_overwrite<std::uint32_t[]>(pixelCount(sizeOf(geometry)));
}

} // namespace

PixelTexture::PixelTexture(const TileGeometry& geometry, const gpu::Device& device)
    : TileTexture(geometry), expanded_(allocate(geometry, device)), debanded_(allocate(geometry, device)),
      showsDebanded_(geometry), fresh_(geometry), pending_(geometry), prompt_(geometry), moving_(geometry),
      stale_(geometry), mirrored_(geometry) {
    view(expanded_).fill(Rect::of(sizeOf(geometry)), opaqueBlack);
}

Duration PixelTexture::upload(const TileFrame& frame, gpu::CommandQueue&) {
    const PixelView mirror = std::exchange(mirror_, {});
    Duration unpacking{};
    if (isStored(frame)) {
        expand(frame, frame.payload().data() + frame.dataOffset(), mirror);
    } else {
        if (unpacked_.size() < frame.rawBytes()) unpacked_.resize(frame.rawBytes());
        // So that no core waits in the middle of a chunk.
        frame.awaitAll();
        unpacking = unpack(frame, unpacked_);
        expand(frame, unpacked_.data(), mirror);
    }
    for (const TileRun& run : frame.runs()) {
        // Where the window did not get the new pixels, it has to be painted as before.
        mirrored_.set(run, mirror.pixels && run.format != TileFormat::video);
        if (run.format == TileFormat::video) continue;
        showsDebanded_.set(run, false);
        fresh_.set(run, true);
        stale_.set(run, true);
    }
    return unpacking;
}

/// Band by band: the runs whose blocks have come are expanded on all cores while those behind them are still on their
/// way. Only this thread waits for them, so the cores are never held. A stream that ends before them leaves the picture
/// in part renewed, which matters no more, since the session ends with it.
void PixelTexture::expand(const TileFrame& frame, const std::uint8_t* stream, PixelView mirror) {
    const std::vector<TileRun>& runs = frame.runs();
    std::vector<std::size_t> ends;
    for (const TileRun& run : runs)
        ends.push_back((ends.empty() ? 0 : ends.back()) + run.bytes(geometry()));

    for (std::size_t done = 0; done < runs.size();) {
        frame.awaitRaw(ends[done]);
        const std::size_t first = done;
        done = std::ranges::upper_bound(ends, frame.rawArrived()) - ends.begin();
        std::size_t pixels = 0;
        for (std::size_t index = first; index < done; ++index)
            if (runs[index].format != TileFormat::video) pixels += pixelCount(rectOf(runs[index], geometry()).size());
        forEachPiece(done - first, pixels, [&](std::size_t piece) {
            const std::size_t index = first + piece;
            const TileRun& run = runs[index];
            const Point origin = rectOf(run, geometry()).origin();
            expandBlocks(run.format, stream + ends[index] - run.bytes(geometry()), run.blocks(geometry()),
                         view(expanded_).from(origin), mirror.pixels ? mirror.from(origin) : mirror);
        });
    }
}

void PixelTexture::deband(Debanding debanding, gpu::CommandQueue&, TileSet& changed) {
    const float range = debanding.range;
    if (std::exchange(range_, range) != range) fresh_ = TileSet::all(geometry());
    if (range <= 0) {
        changed.insert(showsDebanded_);
        stale_.insert(showsDebanded_);
        showsDebanded_.clear();
        pending_.clear();
        prompt_.clear();
        return;
    }

    const TileSet reached = fresh_.widened(debandRings * range);
    pending_.insert(reached);
    moving_.insert(reached);
    if (fresh_.indices().size() <= promptTiles) prompt_.insert(fresh_);
    fresh_.clear();
}

std::optional<Duration> PixelTexture::settleDelay() const {
    if (!prompt_.empty()) return Duration::zero();
    if (pending_.empty()) return std::nullopt;
    return settling_ ? stepPause : restPause;
}

void PixelTexture::settle(TileSet& changed) {
    if (!prompt_.empty()) {
        debandTiles(std::exchange(prompt_, TileSet(geometry())).indices(), changed);
        return;
    }
    TileSet resting = pending_;
    resting.erase(moving_);
    std::vector<std::uint32_t> tiles = resting.indices();
    settling_ = tiles.size() > debandStepTiles;
    if (settling_) {
        tiles.resize(debandStepTiles);
    } else {
        moving_.clear();
    }
    debandTiles(tiles, changed);
}

void PixelTexture::debandTiles(std::span<const std::uint32_t> tiles, TileSet& changed) {
    std::vector<std::uint8_t> altered(tiles.size());
    WorkerPool::shared().forEach(tiles.size(), [&](std::size_t index) {
        altered[index] =
            debandArea(view(expanded_), sizeOf(geometry()), rectOf(tiles[index], geometry()), range_, view(debanded_));
    });
    for (std::size_t index = 0; index < tiles.size(); ++index) {
        const std::uint32_t tile = tiles[index];
        pending_.set(tile, false);
        if (!altered[index] && !showsDebanded_.contains(tile)) continue;
        showsDebanded_.set(tile, altered[index]);
        changed.set(tile, true);
        stale_.set(tile, true);
    }
}

void PixelTexture::read(Rect area, PixelView target) const {
    const int edge = geometry().tilePixels();
    const auto nextEdge = [&](int position) { return (position / edge + 1) * edge; };
    for (int y = area.y; y < area.bottom(); y = nextEdge(y)) {
        const auto isDebanded = [&](int x) {
            return showsDebanded_.contains(y / edge * geometry().tilesX() + x / edge);
        };
        for (int x = area.x, end; x < area.right(); x = end) {
            for (end = nextEdge(x); end < area.right() && isDebanded(end) == isDebanded(x);)
                end += edge;
            const Rect piece = Rect::between(x, y, end, nextEdge(y)).intersected(area);
            view(isDebanded(x) ? debanded_ : expanded_)
                .from(piece.origin())
                .copy(piece.size(), target.from({x - area.x, y - area.y}));
        }
    }
}

TileSet PixelTexture::takeMirrored() {
    TileSet taken = std::exchange(mirrored_, TileSet(geometry()));
    // The window got the expanded pixels, not the debanded ones.
    taken.erase(showsDebanded_);
    return taken;
}

gpu::ImageRef PixelTexture::image(gpu::CommandQueue& commands) {
    if (!image_) {
        image_ = commands.makeImage(VK_FORMAT_B8G8R8A8_UNORM, sizeOf(geometry()), VK_IMAGE_USAGE_SAMPLED_BIT);
        stale_ = TileSet::all(geometry());
    }
    std::vector<gpu::Region> regions;
    std::size_t pixels = 0;
    for (const Rect& rect : stale_.rects()) {
        regions.push_back({rect, pixels * sizeof(std::uint32_t)});
        pixels += pixelCount(rect.size());
    }
    if (regions.empty()) return image_;

    const gpu::Slice staged = commands.stage(pixels * sizeof(std::uint32_t));
    for (const gpu::Region& region : regions)
        read(region.area, {reinterpret_cast<std::uint32_t*>(staged.data() + region.offset), region.area.width});
    commands.copy(staged, image_, regions);
    stale_.clear();
    return image_;
}

} // namespace lumivar::receiver
