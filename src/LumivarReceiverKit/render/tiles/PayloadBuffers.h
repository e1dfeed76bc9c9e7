#pragma once

#include "Base/Guarded.h"
#include "LumivarCore/wire/BufferPool.h"
#include "LumivarCore/wire/TileFrame.h"
#include "Platform/gpu/Buffer.h"

#include <map>

namespace lumivar::receiver {

/// Lets the GPU read a received frame where it lies. Importing memory is slow, so each of the pool's buffers is
/// imported once, for as long as the pool keeps it. Any thread.
class PayloadBuffers {
public:
    PayloadBuffers(platform::gpu::DeviceRef device, BufferPool& pool);

    /// The frame's raw block stream, which keeps its payload out of the pool. Nothing when the frame is packed, its
    /// payload is not the pool's, or the device takes no memory of ours.
    std::optional<platform::gpu::Slice> blocksOf(const TileFrame& frame);

private:
    /// Null for a buffer that the device refused.
    using Wraps = Guarded<std::map<const void*, platform::gpu::BufferRef>>;

    platform::gpu::DeviceRef device_;
    BufferPool& pool_;
    std::shared_ptr<Wraps> wraps_ = std::make_shared<Wraps>();
};

} // namespace lumivar::receiver
