/*
 * Turns a scene into at most one GPU draw, picking a pipeline by what the frame needs and building
 * it at first use. Pipelines are kept in a guarded map, as drawing and the warm-up thread both ask
 * for them. Drawing settles the variant and the resources together, because the two have to agree
 * on whether video planes are bound.
 */
#include "LumivarReceiverKit/render/StreamShader.h"

#include "Base/ThreadedQueue.h"
#include "shaders/hybridFragment.h"
#include "shaders/screenQuad.h"
#include "shaders/tileFragment.h"

namespace lumivar::receiver {
namespace {

using Binding = gpu::Pipeline::Binding;

struct FrameConstants {
    WaveUniform wave;
    VideoPlanes::Range range;
};

} // namespace

StreamShader::StreamShader(gpu::DeviceRef device) : device_(std::move(device)) {
    // Building two variants here, one with each fragment shader, lets a device that cannot compile
    // them fail at construction rather than in a frame.
    pipeline({.hasEffects = true});
    pipeline({.hybrid = true, .oneToOne = true});
    // `warming_` is the last member, so it is destroyed first: its thread is stopped and joined
    // while the map and the device still exist.
    if (device_->adapter().isCPU()) warming_ = std::jthread([this](const std::stop_token& stop) { warmUp(stop); });
}

gpu::PipelineRef StreamShader::pipeline(const Variant& variant) {
    return pipelines_.with([&](auto& pipelines) {
        gpu::PipelineRef& pipeline = pipelines[variant];
        // A build that throws leaves an empty entry behind, which this test treats as missing, so
        // the next request tries again.
        if (pipeline) return pipeline;

        gpu::Pipeline::Interface interface {
            {Binding::sampledImage, Binding::buffer}, {
                variant.hasEffects, variant.oneToOne, variant.scalingUp, variant.videoScalingUp
            }
        };
        gpu::Pipeline::Code fragment = shaders::tileFragment;
        if (variant.hybrid) {
            fragment = shaders::hybridFragment;
            // The order matches that in which `draws` appends its resources: three planes, then
            // the video mask.
            interface.bindings.insert(interface.bindings.end(), {Binding::sampledImage, Binding::sampledImage,
                                                                 Binding::sampledImage, Binding::buffer});
        }
        return pipeline = gpu::Pipeline::quad(device_, shaders::screenQuad, fragment, interface, variant.target);
    });
}

/// A software device compiles a shader at its first draw, which would otherwise eat most of the opening wave.
void StreamShader::warmUp(const std::stop_token& stop) try {
    nameThisThread("lumivar.warmup");
    // No power of two, for which the device would compile a sampler that no stream uses.
    constexpr Rect area{0, 0, 12, 12};
    gpu::CommandQueue commands(device_);
    const auto source = commands.makeImage(VK_FORMAT_B8G8R8A8_UNORM, area.size(), VK_IMAGE_USAGE_SAMPLED_BIT);
    const auto target = commands.makeImage(VK_FORMAT_B8G8R8A8_UNORM, area.size(), VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT);
    for (const bool scalingUp : {false, true}) {
        // Checked before each variant, so destruction waits for no more than the one in work.
        if (stop.stop_requested()) return;
        const gpu::Draw draw{{pipeline({.hasEffects = true, .scalingUp = scalingUp}),
                              {source, commands.stage(ByteSpan())},
                              FrameConstants{}},
                             {0, 0, area.width, area.height}};
        commands.render(target, {&area, 1}, 1, {&draw, 1});
        commands.finish();
    }
} catch (const gpu::Error&) {
    // The first frame will meet the same failure, and report it.
}

std::vector<gpu::Draw> StreamShader::draws(const Scene& scene, VkFormat target, gpu::CommandQueue& commands) {
    if (!scene.showsPicture()) return {};
    const Picture& picture = scene.picture;
    Variant variant{.target = target,
                    .hasEffects = !scene.wave.isStill(),
                    .oneToOne = scene.wave.isStill() && scene.isOneToOne(),
                    .scalingUp = scene.enlarges(picture.size())};
    FrameConstants constants{scene.wave};
    gpu::Call call{.resources = {picture.tiles->image(commands), commands.stage(std::span(scene.flashTimes))}};

    if (picture.video) {
        try {
            const auto& [luma, blue, red] = picture.video->images(commands);
            // If the planes or the mask cannot be had, nothing has been appended yet and `hybrid`
            // is still false, so the call remains a valid one for the tiles alone.
            call.resources.insert(call.resources.end(), {luma, blue, red, commands.stage(picture.videoMask.bytes())});
            constants.range = picture.video->range();
            variant.hybrid = true;
            variant.videoScalingUp = scene.enlarges(picture.video->size());
        } catch (const gpu::Error&) {
            // The tiles alone are drawn.
        }
    }
    // Looked up only now, since the video's outcome decides between the tile and the hybrid
    // shader.
    call.pipeline = pipeline(variant);
    call.constants = constants;
    return {{std::move(call), scene.viewport}};
}

} // namespace lumivar::receiver
