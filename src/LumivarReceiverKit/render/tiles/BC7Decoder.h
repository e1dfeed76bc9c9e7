#pragma once

#include <array>
#include <cstdint>

namespace lumivar::receiver {

/// Decodes one BC7 block, 16 bytes, of any of its eight modes to the colours that a GPU shows for it, as opaque
/// 0xAARRGGBB pixels in raster order. A block of the reserved mode is black, as a GPU's transparent black looks when
/// shown opaque. Our senders write mode 6 alone, which the block expansion decodes faster on its own; every other mode
/// is valid BC7 that a peer may send, and comes here. Any thread.
std::array<std::uint32_t, 16> decodeBC7(const std::uint8_t* block);

} // namespace lumivar::receiver
