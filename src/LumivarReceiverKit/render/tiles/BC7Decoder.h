#pragma once

#include <cstdint>
#include <span>

namespace lumivar::receiver {

/// Decodes one BC7 block of any of its eight modes to the colours that a GPU shows for it, as opaque 0xAARRGGBB pixels
/// in raster order. A block of the reserved mode is black, as a GPU's transparent black looks when shown opaque. Our
/// senders write mode 6 alone, which the block expansion decodes faster on its own; every other mode is valid BC7 that
/// a peer may send, and comes here. Any thread.
void decodeBC7(std::span<const std::uint8_t, 16> block, std::span<std::uint32_t, 16> pixels);

} // namespace lumivar::receiver
