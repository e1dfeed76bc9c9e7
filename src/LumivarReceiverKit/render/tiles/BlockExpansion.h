#pragma once

#include "LumivarCore/wire/TileRun.h"
#include "LumivarReceiverKit/render/PixelView.h"

namespace lumivar::receiver {

/// Decodes a rectangle of BC7 or BC1 blocks, laid out row by row, to the very colours that a GPU shows for them. The
/// pixels are opaque. With a `mirror`, they go there as well, which costs less than copying them afterwards: they are
/// written while they are still in the processor's registers. Any thread.
void expandBlocks(TileFormat format, const std::uint8_t* blocks, TileRun::Extent extent, PixelView target,
                  PixelView mirror = {});

} // namespace lumivar::receiver
