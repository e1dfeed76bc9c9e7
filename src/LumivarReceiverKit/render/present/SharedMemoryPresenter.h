#pragma once

#include "LumivarReceiverKit/render/RenderDevice.h"
#include "LumivarReceiverKit/render/present/Presenter.h"
#include "Platform/surface/PixelSurface.h"

namespace lumivar::receiver {

/// Hands the window only the rectangles that changed. A picture in main memory is copied or scaled there without the
/// device; video and the effects go through the shaders, but again only where they changed.
class SharedMemoryPresenter final : public Presenter {
public:
    SharedMemoryPresenter(RenderDevice& device, std::unique_ptr<platform::PixelSurface> surface);

    bool present(const Scene& scene, const Damage& damage, const Overlays& overlays) override;
    std::optional<PixelView> mirror(const Scene& scene) override;
    bool isTenBit() const override { return false; }
    Duration overlayInterval() const override { return 2ms; }

private:
    void shade(const Scene& scene, std::span<const Rect> areas);
    void stopShading(const Scene& scene);
    void paint(const Scene& scene, Rect area, PixelView target) const;
    /// Whether the window's memory holds the area as `paint` would leave it.
    bool isMirrored(const Scene& scene, const TileSet& mirrored, const Overlays& before, Rect area) const;
    PixelView shadedPixels() const;

    RenderDevice& device_;
    std::unique_ptr<platform::PixelSurface> surface_;
    Overlays overlays_;
    /// While the shaders draw: their target, and its pixels, which an overlay that moves needs again.
    gpu::ImageRef target_;
    gpu::BufferRef shaded_;
};

} // namespace lumivar::receiver
