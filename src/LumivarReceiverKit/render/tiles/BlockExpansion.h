#pragma once

#include "LumivarCore/wire/TileRun.h"
#include "LumivarReceiverKit/render/PixelView.h"

namespace lumivar::receiver {

/// Decodes a rectangle of BC7 or BC1 blocks, laid out row by row, to the very colours that a GPU shows for them. The
/// pixels are opaque. Any thread.
void expandBlocks(TileFormat format, const std::uint8_t* blocks, TileRun::Extent extent, PixelView target);

} // namespace lumivar::receiver
