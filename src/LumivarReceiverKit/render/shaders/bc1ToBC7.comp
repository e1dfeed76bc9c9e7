#version 450

// Widens BC1 blocks to BC7 mode 6, so that one texture can hold the tiles of both formats.

#include "LumivarCore/wire/BC7.glsl"

layout(local_size_x = 64) in;

layout(binding = 0) readonly buffer Source { uvec2 source[]; };
layout(binding = 1) writeonly buffer Target { uvec4 target[]; };

// In blocks. A buffer cannot be bound at just any offset.
layout(push_constant) uniform Span {
    uint first;
    uint count;
} span;

// The mode 6 indices whose weights are BC1's four points: 0, 64, 21 and 43 sixty-fourths.
const uint kBC1Index[4] = uint[4](0u, 15u, 5u, 10u);

// The three channels share their lowest bit, the p-bit. A tie keeps it 0.
ivec3 quantise(ivec3 colour, out uint pBit) {
    ivec3 even = clamp((colour + 1) >> 1, 0, 127);
    ivec3 odd = clamp((colour - 1) >> 1, 0, 127);
    ivec3 gain = abs(2 * even - colour) - abs(2 * odd + 1 - colour);
    pBit = gain.r + gain.g + gain.b > 0 ? 1u : 0u;
    return pBit == 1u ? odd : even;
}

void main() {
    uint index = gl_GlobalInvocationID.x;
    if (index >= span.count) return;
    uvec2 block = source[span.first + index];

    uint p0, p1;
    ivec3 q0 = quantise(unpack565(block.x), p0);
    ivec3 q1 = quantise(unpack565(block.x >> 16), p1);
    uint indices[16];
    for (uint pixel = 0u; pixel < 16u; ++pixel) indices[pixel] = kBC1Index[block.y >> 2u * pixel & 3u];
    target[index] = packMode6(q0, q1, p0, p1, indices);
}
