/*
 * Chooses the GPU that draws from a list the caller passes in. device() prefers the one that
 * drives the display, and weighs the integrated against the discrete one only on a laptop that has
 * both.
 */
#include "LumivarReceiverKit/render/GPUChoice.h"

#include "Base/Log.h"
#include "Platform/gpu/Instance.h"

#include <algorithm>

namespace lumivar::receiver::GPUChoice {
namespace {

template <class Test>
std::optional<GPU> first(std::span<const GPU> gpus, Test test) {
    const auto found = std::ranges::find_if(gpus, test);
    return found == gpus.end() ? std::nullopt : std::optional(*found);
}

/// One that belongs to the computer and can drive a display.
std::optional<GPU> fitted(std::span<const GPU> gpus, GPU::Kind kind) {
    return first(gpus, [&](const GPU& gpu) { return gpu.kind == kind && !gpu.headless && !gpu.removable; });
}

} // namespace

std::vector<GPU> gpus() {
    // Stays the logged cause when Vulkan starts but lists no GPU; an error replaces it.
    std::string cause = "no Vulkan device (install mesa-vulkan-drivers)";
    try {
        if (auto found = platform::gpu::Instance::make()->adapters(); !found.empty()) return found;
    } catch (const platform::gpu::Error& error) {
        cause = error.what();
    }
    logLine("[receiver] No GPU to draw on: " + cause);
    return {};
}

bool hasSwitchableGraphics(std::span<const GPU> gpus, std::string_view model) {
    return model.starts_with("MacBookPro") && fitted(gpus, GPU::Kind::integrated) && fitted(gpus, GPU::Kind::discrete);
}

std::optional<GPU> driving(std::span<const GPU> gpus, bool builtIn) {
    return first(gpus, builtIn ? &GPU::drivesBuiltInPanel : &GPU::drivesExternalDisplay);
}

std::optional<GPU> device(std::span<const GPU> gpus, std::string_view model, bool builtIn, bool discrete) {
    if (gpus.empty()) return std::nullopt;
    const auto current = driving(gpus, builtIn);
    // Without switchable graphics `discrete` has no effect, and the first GPU stands in when none
    // is known to drive the display.
    if (!hasSwitchableGraphics(gpus, model)) return current.value_or(gpus.front());
    // From here on fitted() finds either kind, because hasSwitchableGraphics() has just required
    // both.
    if (discrete && builtIn) return fitted(gpus, GPU::Kind::discrete);
    // While streaming, an external display stays on the GPU that drives it; when idle, or with
    // that GPU unknown, the integrated one draws.
    return discrete && current ? current : fitted(gpus, GPU::Kind::integrated);
}

} // namespace lumivar::receiver::GPUChoice
