#include "LumivarReceiverKit/render/present/SwapchainPresenter.h"

#include "shaders/overlayFragment.h"
#include "shaders/overlayQuad.h"

#include <array>

namespace lumivar::receiver {
namespace {

/// The overlay shaders' push constants: the part of the image that the viewport shows, in its uv, and the opacity.
struct Part {
    std::array<float, 2> first, last;
    float opacity;
};

} // namespace

SwapchainPresenter::SwapchainPresenter(RenderDevice& device, const platform::NativeWindow& window)
    : device_(device), swapchain_(device.device(), window),
      overlayPipeline_(gpu::Pipeline::quad(device.device(), shaders::overlayQuad, shaders::overlayFragment,
                                           {{gpu::Pipeline::Binding::sampledImage}}, swapchain_.format(),
                                           gpu::Pipeline::Blend::premultiplied)) {}

/// Commands that were left unsent by a failure may still name one of the swapchain's images.
SwapchainPresenter::~SwapchainPresenter() {
    try {
        device_.commands().finish();
    } catch (const gpu::Error&) {
    }
}

Duration SwapchainPresenter::overlayInterval() const {
    // In a queue, a frame for the cursor alone would take the refresh that the stream's next frame needs, and that
    // frame brings the cursor along anyway.
    return swapchain_.queuesFrames() ? 18ms : 4ms;
}

gpu::ImageRef SwapchainPresenter::upload(const OverlayImage& image) {
    gpu::CommandQueue& commands = device_.commands();
    const auto texture = commands.makeImage(VK_FORMAT_B8G8R8A8_UNORM, image.size, VK_IMAGE_USAGE_SAMPLED_BIT);
    const gpu::Region whole{Rect::of(image.size)};
    commands.copy(commands.stage(std::span(image.pixels)), texture, {&whole, 1});
    return texture;
}

bool SwapchainPresenter::present(const Scene& scene, const Damage&, const Overlays& overlays) {
    gpu::CommandQueue& commands = device_.commands();
    const gpu::ImageRef target = swapchain_.acquire(commands, scene.drawable);
    if (!target) return false;

    std::vector<gpu::Draw> draws = device_.shader().draws(scene, target->format(), commands);
    Textures used;
    const RectF window{0, 0, double(target->size().width), double(target->size().height)};
    for (const Overlay& overlay : overlays) {
        // Only the part inside the window is drawn: on Mesa 25's software device, a viewport that starts left of or
        // above the window loses the draws that come after it.
        const RectF& frame = overlay.frame;
        const RectF inside = frame.intersected(window);
        if (inside.empty()) continue;
        gpu::ImageRef& texture = textures_[overlay.image];
        if (!texture) texture = upload(*overlay.image);
        used[overlay.image] = texture;
        const auto uv = [&](double x, double y) {
            return std::array{float((x - frame.x) / frame.width), float((y - frame.y) / frame.height)};
        };
        const Part part{uv(inside.x, inside.y), uv(inside.right(), inside.bottom()), overlay.opacity};
        draws.push_back({{overlayPipeline_, {texture}, part}, inside});
    }
    textures_ = std::move(used);

    const Rect whole = Rect::of(target->size());
    commands.render(target, {&whole, 1}, scene.clearAlpha, draws);
    swapchain_.present(commands);
    return true;
}

} // namespace lumivar::receiver
