#pragma once

#include "Platform/gpu/Instance.h"

#include <gtest/gtest.h>

namespace lumivar::test {

/// The software Vulkan device, under the validation layer: whatever that objects to fails the running test.
inline platform::gpu::Adapter validatedGPU() {
    const auto instance = platform::gpu::Instance::make([](std::string_view complaint) { ADD_FAILURE() << complaint; });
    for (const auto& adapter : instance->adapters())
        if (adapter.isCPU()) return adapter;
    throw platform::gpu::Error("no software Vulkan device (install mesa-vulkan-drivers)");
}

} // namespace lumivar::test
