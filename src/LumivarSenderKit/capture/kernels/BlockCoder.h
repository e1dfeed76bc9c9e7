#pragma once

#include <cstdint>
#include <vector>

namespace lumivar::sender {

/// One row of a tile's blocks: 64 by 4 pixels, each 0xFFRRGGBB.
struct alignas(64) PixelStrip {
    static constexpr int blocks = 16;
    static constexpr int width = 4 * blocks;
    static constexpr int height = 4;

    uint32_t rows[height][width];
};

/// The block encoders, built for one instruction set. They are pure, so any thread may call them.
///
/// Each coder always turns the same pixels into the same blocks, but two coders may round differently. A stream
/// therefore keeps to one.
struct BlockCoder {
    const char* instructionSet;
    /// Writes the strip's 16 blocks, 16 bytes each.
    void (*encodeBC7)(const PixelStrip& strip, uint8_t* blocks);
    /// Writes the strip's 16 blocks, 8 bytes each.
    void (*encodeBC1)(const PixelStrip& strip, uint8_t* blocks);

    /// The coders that this processor can run, widest first. Never empty.
    static std::vector<BlockCoder> supported();
};

} // namespace lumivar::sender
