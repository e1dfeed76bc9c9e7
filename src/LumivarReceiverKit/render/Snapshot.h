#pragma once

#include "Base/Queue.h"
#include "LumivarCore/wire/StreamConfig.h"
#include "LumivarReceiverKit/render/RenderDevice.h"

#include <filesystem>

namespace lumivar::receiver {

/// Draws the scene twice more, at the stream's size and as the window shows it, and has `writer` save both as 16-bit
/// PNG files that are named for the time. An image that cannot be drawn is left out. Under the renderer's drawing lock.
void saveSnapshot(const Scene& scene, StreamColor color, RenderDevice& device, const std::filesystem::path& folder,
                  Queue& writer);

} // namespace lumivar::receiver
