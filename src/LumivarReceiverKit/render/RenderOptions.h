#pragma once

#include "Platform/folders/Folders.h"

#include <filesystem>
#include <optional>

namespace lumivar::receiver {

/// What turns blocks into pixels and debands them.
enum class Kernels { gpu, cpu };

/// How frames reach the window.
enum class Presentation { swapchain, sharedMemory };

/// What is left open follows from the device: a GPU runs the kernels and presents, and in place of software Vulkan the
/// CPU does.
struct RenderOptions {
    std::optional<Kernels> kernels;
    std::optional<Presentation> presentation;
    /// Where asked-for snapshots go: the user's own runtime folder, since they show what the screen shows.
    std::filesystem::path snapshotFolder = platform::Folders::current().runtime;
    /// Logs once a second how long the frames' debanding and presenting took.
    bool logStages = false;
};

} // namespace lumivar::receiver
