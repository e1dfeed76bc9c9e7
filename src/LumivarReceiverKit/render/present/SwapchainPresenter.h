#pragma once

#include "LumivarReceiverKit/render/RenderDevice.h"
#include "LumivarReceiverKit/render/present/Presenter.h"
#include "Platform/gpu/Swapchain.h"

namespace lumivar::receiver {

/// Draws every frame whole, in one render pass, which on a GPU is cheaper than finding out what changed.
class SwapchainPresenter final : public Presenter {
public:
    SwapchainPresenter(RenderDevice& device, const platform::NativeWindow& window);
    ~SwapchainPresenter() override;

    bool present(const Scene& scene, const Damage& damage, const Overlays& overlays) override;
    bool isTenBit() const override { return swapchain_.isTenBit(); }
    Duration overlayInterval() const override;

private:
    using Textures = std::map<std::shared_ptr<const OverlayImage>, gpu::ImageRef>;

    gpu::ImageRef upload(const OverlayImage& image);

    RenderDevice& device_;
    gpu::Swapchain swapchain_;
    gpu::PipelineRef overlayPipeline_;
    /// Of the last frame's overlays.
    Textures textures_;
};

} // namespace lumivar::receiver
