#include "LumivarReceiverKit/render/present/SharedMemoryPresenter.h"

#include "LumivarReceiverKit/render/RenderGeometry.h"
#include "LumivarReceiverKit/render/present/OverlayBlend.h"
#include "LumivarReceiverKit/render/present/Resampler.h"

#include <algorithm>

namespace lumivar::receiver {
namespace {

/// Areas may overlap, and blending is not repeatable, so the threads share the work by rows.
constexpr int bandRows = 64;

bool needsShaders(const Scene& scene) {
    return scene.showsPicture() && !(scene.wave.isStill() && !scene.picture.video && scene.picture.tiles->host());
}

/// Paints an area that lies within the viewport.
void paintPicture(const Scene& scene, Rect area, PixelView drawable) {
    const HostPicture& picture = *scene.picture.tiles->host();
    const PixelView target = drawable.from(area.origin());
    if (scene.isOneToOne())
        return picture.read(area.translated(-int(scene.viewport.x), -int(scene.viewport.y)), target);

    const Size size = scene.picture.size();
    const auto filter = scene.enlarges(size) ? Resampler::Filter::catmullRom : Resampler::Filter::bilinear;
    // Narrow enough for the rows in work to stay in the cache.
    constexpr int stripPixels = 512;
    std::vector<std::uint32_t> texels;
    for (int x = 0; x < area.width; x += stripPixels) {
        const Rect strip = Rect{area.x + x, area.y, stripPixels, area.height}.intersected(area);
        const Resampler resampler(size, scene.viewport, strip, filter);
        const Rect from = resampler.sourceArea();
        texels.resize(pixelCount(from.size()));
        picture.read(from, {texels.data(), from.width});
        resampler.run({texels.data(), from.width}, target.from({x, 0}));
    }
}

/// The parts of the drawable in which the damage shows.
std::vector<Rect> areasOf(const Presenter::Damage& damage, const Scene& scene) {
    if (damage.everything) return {Rect::of(scene.drawable)};
    if (!scene.showsPicture()) return {};
    // The scaling filter reaches two texels far.
    const double reach = scene.isOneToOne() && scene.wave.isStill() ? 0 : 2;
    const double scale = scene.viewport.width / scene.picture.size().width;
    std::vector<Rect> areas;
    for (const Rect& rect : damage.rects) {
        const RectF shown{scene.viewport.x + (rect.x - reach) * scale, scene.viewport.y + (rect.y - reach) * scale,
                          (rect.width + 2 * reach) * scale, (rect.height + 2 * reach) * scale};
        if (const Rect area = RenderGeometry::pixelsTouched(shown, scene.drawable); !area.empty())
            areas.push_back(area);
    }
    return areas;
}

/// Adds where an overlay came, went, moved or faded.
void addOverlayChanges(std::vector<Rect>& areas, const Overlays& before, const Overlays& now, Size drawable) {
    // A mere change of order counts for all of them.
    const bool reordered = before != now && std::ranges::is_permutation(before, now);
    for (const auto& [these, others] : {std::pair(&before, &now), std::pair(&now, &before)}) {
        for (const Overlay& overlay : *these) {
            if (!reordered && std::ranges::count(*others, overlay)) continue;
            const Rect area = RenderGeometry::pixelsTouched(overlay.frame, drawable);
            const auto covers = [&](const Rect& other) { return other.intersected(area) == area; };
            if (!area.empty() && std::ranges::none_of(areas, covers)) areas.push_back(area);
        }
    }
}

} // namespace

SharedMemoryPresenter::SharedMemoryPresenter(RenderDevice& device, std::unique_ptr<platform::PixelSurface> surface)
    : device_(device), surface_(std::move(surface)) {}

/// Only while the server is not reading the last frame any more: blocks are expanded as soon as they come, and waiting
/// for it before, not after, would put that read between the frames of a stream that keeps the receiver busy.
std::optional<PixelView> SharedMemoryPresenter::mirror(const Scene& scene) {
    const Rect shown = RenderGeometry::pixelsCovered(scene.viewport);
    if (target_ || needsShaders(scene) || !scene.showsPicture() || !scene.isOneToOne() ||
        Rect::of(scene.drawable).intersected(shown) != shown || !surface_->isRead())
        return std::nullopt;
    return PixelView{surface_->pixels(scene.drawable), scene.drawable.width}.from(shown.origin());
}

bool SharedMemoryPresenter::isMirrored(const Scene& scene, const TileSet& mirrored, const Overlays& before,
                                       Rect area) const {
    const auto covers = [&](const Overlay& overlay) {
        return !RenderGeometry::pixelsTouched(overlay.frame, scene.drawable).intersected(area).empty();
    };
    if (std::ranges::any_of(before, covers) || std::ranges::any_of(overlays_, covers)) return false;
    const Rect inPicture = area.translated(-int(scene.viewport.x), -int(scene.viewport.y));
    if (Rect::of(sizeOf(mirrored.geometry())).intersected(inPicture) != inPicture) return false;
    const int edge = mirrored.geometry().tilePixels(), tilesX = mirrored.geometry().tilesX();
    for (int y = inPicture.y / edge; y <= (inPicture.bottom() - 1) / edge; ++y)
        for (int x = inPicture.x / edge; x <= (inPicture.right() - 1) / edge; ++x)
            if (!mirrored.contains(std::size_t(y) * tilesX + x)) return false;
    return true;
}

bool SharedMemoryPresenter::present(const Scene& scene, const Damage& damage, const Overlays& overlays) {
    std::vector<Rect> areas = areasOf(damage, scene);
    HostPicture* host = scene.showsPicture() ? scene.picture.tiles->host() : nullptr;
    // Any frame uses up what was mirrored for it; only a still picture shown 1:1 and in part can use it.
    TileSet mirrored = host ? host->takeMirrored() : TileSet();
    const bool anyMirrored =
        !needsShaders(scene) && !damage.everything && scene.isOneToOne() && host && !mirrored.empty();
    if (needsShaders(scene)) {
        shade(scene, areas);
    } else {
        stopShading(scene);
    }
    const Overlays before = std::exchange(overlays_, overlays);
    addOverlayChanges(areas, before, overlays, scene.drawable);
    if (areas.empty()) return true;

    Rect bounds;
    std::size_t pixels = 0;
    for (const Rect& area : areas) {
        bounds = bounds.united(area);
        pixels += pixelCount(area.size());
    }
    const PixelView target{surface_->pixels(scene.drawable), scene.drawable.width};
    forEachPiece((bounds.height + bandRows - 1) / bandRows, pixels, [&](std::size_t index) {
        const Rect band{bounds.x, bounds.y + static_cast<int>(index) * bandRows, bounds.width, bandRows};
        for (const Rect& area : areas)
            if (const Rect piece = area.intersected(band);
                !piece.empty() && !(anyMirrored && isMirrored(scene, mirrored, before, piece)))
                paint(scene, piece, target);
    });
    surface_->show(areas);
    return true;
}

void SharedMemoryPresenter::shade(const Scene& scene, std::span<const Rect> areas) {
    if (areas.empty()) return;
    gpu::CommandQueue& commands = device_.commands();
    if (!target_ || target_->size() != scene.drawable) {
        target_ = commands.makeImage(VK_FORMAT_B8G8R8A8_UNORM, scene.drawable, VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT);
        shaded_ = gpu::Buffer::make(device_.device(), pixelCount(scene.drawable) * sizeof(std::uint32_t),
                                    gpu::Buffer::Access::shared);
    }
    commands.render(target_, areas, scene.clearAlpha, device_.shader().draws(scene, target_->format(), commands));
    // One copy for each area: those of a single copy must not overlap.
    for (const Rect& area : areas) {
        const auto* first = reinterpret_cast<const std::uint8_t*>(shadedPixels().from(area.origin()).pixels);
        const gpu::Region region{area, static_cast<std::size_t>(first - shaded_->data()), scene.drawable.width};
        commands.copy(target_, shaded_, {&region, 1});
    }
    commands.finish();
}

/// Most streams need the shaders only for their opening wave, and what those held comes to five times the picture.
void SharedMemoryPresenter::stopShading(const Scene& scene) {
    if (!std::exchange(target_, nullptr)) return;
    shaded_.reset();
    if (HostPicture* host = scene.picture.tiles ? scene.picture.tiles->host() : nullptr) host->dropImage();
    device_.commands().trim();
}

PixelView SharedMemoryPresenter::shadedPixels() const {
    return {reinterpret_cast<std::uint32_t*>(shaded_->data()), target_->size().width};
}

void SharedMemoryPresenter::paint(const Scene& scene, Rect area, PixelView target) const {
    if (target_) {
        shadedPixels().from(area.origin()).copy(area.size(), target.from(area.origin()));
    } else {
        const Rect shown =
            scene.showsPicture() ? RenderGeometry::pixelsCovered(scene.viewport).intersected(area) : Rect{};
        if (shown != area) target.fill(area, static_cast<std::uint32_t>(scene.clearAlpha * 255 + 0.5f) << 24);
        if (!shown.empty()) paintPicture(scene, shown, target);
    }
    for (const Overlay& overlay : overlays_)
        blendOverlay(overlay, area, target);
}

} // namespace lumivar::receiver
