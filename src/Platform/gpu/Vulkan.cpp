/*
 * Turns Vulkan's result codes into exceptions whose text joins the failed operation with a
 * readable cause, or with the bare number where no wording exists.
 */
#include "Platform/gpu/Vulkan.h"

#include <fmt/core.h>

namespace lumivar::platform::gpu {
namespace {

std::string describe(VkResult result) {
    switch (result) {
    case VK_ERROR_OUT_OF_HOST_MEMORY: return "out of memory";
    case VK_ERROR_OUT_OF_DEVICE_MEMORY: return "out of GPU memory";
    case VK_ERROR_DEVICE_LOST: return "the GPU was lost";
    case VK_ERROR_SURFACE_LOST_KHR: return "the window was lost";
    case VK_ERROR_INCOMPATIBLE_DRIVER: return "no Vulkan driver (install mesa-vulkan-drivers)";
    case VK_ERROR_LAYER_NOT_PRESENT: return "no validation layer (install vulkan-validationlayers)";
    default: return fmt::format("Vulkan error {}", static_cast<int>(result));
    }
}

} // namespace

void check(VkResult result, std::string_view operation) {
    // Vulkan's errors are negative. Positive codes such as VK_TIMEOUT and VK_SUBOPTIMAL_KHR pass,
    // so a caller that cares must look at the result itself.
    if (result < VK_SUCCESS) throw Error(fmt::format("{}: {}", operation, describe(result)));
}

} // namespace lumivar::platform::gpu
