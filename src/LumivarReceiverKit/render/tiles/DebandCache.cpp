/*
 * Runs a compute shader over the tiles that changed and keeps its output in an image of ten bits a
 * channel. Marks gather until `encode` finds debanding on, and they are cleared only once a pass
 * has been recorded.
 */
#include "LumivarReceiverKit/render/tiles/DebandCache.h"

#include "shaders/debandTiles.h"

namespace lumivar::receiver {
namespace {

using Binding = gpu::Pipeline::Binding;

constexpr VkFormat format = VK_FORMAT_A2B10G10R10_UNORM_PACK32;
constexpr int groupEdge = 16;

struct DebandGrid {
    std::int32_t width;
    std::int32_t height;
    std::int32_t tilesX;
    std::int32_t tilePixels;
    float range;
    VkBool32 dither;
};

} // namespace

gpu::PipelineRef DebandCache::makeKernel(const gpu::DeviceRef& device) {
    // Without a kernel `encode` does nothing, `image` stays null and the caller shows its source.
    if (!device->supports(format, VK_FORMAT_FEATURE_STORAGE_IMAGE_BIT)) return nullptr;
    try {
        return gpu::Pipeline::compute(device, shaders::debandTiles,
                                      {{Binding::sampledImage, Binding::storageImage, Binding::buffer}});
    } catch (const gpu::Error&) {
        return nullptr;
    }
}

DebandCache::DebandCache(gpu::PipelineRef kernel, const TileGeometry& geometry)
    : kernel_(std::move(kernel)), marks_(geometry) {}

void DebandCache::encode(const gpu::ImageRef& source, Debanding debanding, gpu::CommandQueue& commands,
                         TileSet& changed) {
    if (!kernel_) return;
    // New settings make every tile out of date, and turning the filter off changes the whole
    // picture too.
    if (std::exchange(debanding_, debanding) != debanding) changed = marks_ = TileSet::all(marks_.geometry());
    if (debanding.range <= 0) return image_.reset();
    try {
        renew(source, commands, changed);
    } catch (const gpu::Error&) {
        // A picture with bands, or a moment out of date, is better than none.
    }
}

void DebandCache::renew(const gpu::ImageRef& source, gpu::CommandQueue& commands, TileSet& changed) {
    // A pixel samples up to this far away, so a change also alters the output of tiles around it.
    const TileSet reached = marks_.widened(TileTexture::debandRings * debanding_.range);
    const std::vector<std::uint32_t> list = reached.indices();
    if (list.empty()) return;

    // Held in a local until the dispatch is recorded: if staging throws, `image_` does not become
    // an image that nothing has written.
    const gpu::ImageRef target =
        image_ ? image_
               : commands.makeImage(format, source->size(), VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_STORAGE_BIT);
    const TileGeometry& geometry = marks_.geometry();
    const DebandGrid grid{geometry.width,        geometry.height,  geometry.tilesX(),
                          geometry.tilePixels(), debanding_.range, !debanding_.tenBit};
    // Groups along one edge of a tile, rounded up: 40 pixels take 3. The third dimension of the
    // dispatch is the index into the list of tiles.
    const auto groups = static_cast<std::uint32_t>((geometry.tilePixels() + groupEdge - 1) / groupEdge);
    commands.dispatch({kernel_, {source, target, commands.stage(std::span(list))}, grid}, groups, groups,
                      static_cast<std::uint32_t>(list.size()));
    image_ = target;
    marks_.clear();
    changed.insert(reached);
}

} // namespace lumivar::receiver
