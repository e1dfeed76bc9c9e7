#pragma once

#include "Platform/gpu/Adapter.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

/// Which GPU draws the stream. A display is known here only as the built-in panel or another one. Any thread.
namespace lumivar::receiver::GPUChoice {

using GPU = platform::gpu::Adapter;

/// The system's GPUs, the default first. Starts Vulkan, so ask once and keep them. Without any, a log line says why.
std::vector<GPU> gpus();

/// Whether this is a laptop with one GPU that saves power and one that is fast.
bool hasSwitchableGraphics(std::span<const GPU> gpus, std::string_view model);

/// The GPU that the display is plugged into, where that is known.
std::optional<GPU> driving(std::span<const GPU> gpus, bool builtIn);

/// `discrete` is true while streaming. Nothing only when there is no GPU at all.
std::optional<GPU> device(std::span<const GPU> gpus, std::string_view model, bool builtIn, bool discrete);

} // namespace lumivar::receiver::GPUChoice
