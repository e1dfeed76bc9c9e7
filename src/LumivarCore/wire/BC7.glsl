// The block layouts that the sender's encoder and the receiver's converter must agree on bit for bit.
// BC7.h states the same in C++.
#ifndef LUMIVAR_BC7_GLSL
#define LUMIVAR_BC7_GLSL

// The weight of endpoint 1, in 64ths, for each 4-bit index.
const int kWeights[16] = int[16](0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64);

// Appends v, which must fit n bits, to a 128-bit block.
void putBits(inout uvec4 b, inout uint pos, uint v, uint n) {
    uint word = pos >> 5;
    uint shift = pos & 31u;
    b[word] |= v << shift;
    if (shift + n > 32u) b[word + 1u] |= v >> (32u - shift);
    pos += n;
}

ivec3 interp(ivec3 e0, ivec3 e1, int w) {
    return ((64 - w) * e0 + w * e1 + 32) >> 6;
}

uint sq(ivec3 c) {
    return uint(c.x * c.x + c.y * c.y + c.z * c.z);
}

// Widens the RGB 5:6:5 colour in the low 16 bits by repeating each channel's top bits.
ivec3 unpack565(uint v) {
    uvec3 c = uvec3(v >> 11, v >> 5, v) & uvec3(31u, 63u, 31u);
    return ivec3(c << uvec3(3u, 2u, 3u) | c >> uvec3(2u, 4u, 2u));
}

// A mode 6 block from 7-bit endpoints, their p-bits and 16 indices of 4 bits. Alpha carries nothing.
uvec4 packMode6(ivec3 q0, ivec3 q1, uint p0, uint p1, uint idx[16]) {
    // The first index has no room for its top bit. Swapping the endpoints and mirroring the indices clears that bit and
    // keeps the palette, because the weights are symmetric.
    bool swap = idx[0] >= 8u;
    uvec3 first = uvec3(swap ? q1 : q0);
    uvec3 second = uvec3(swap ? q0 : q1);
    uint mirror = swap ? 15u : 0u;

    // No loops: with every position a constant, the calls fold into a few shifts on any driver.
    uvec4 b = uvec4(0u);
    uint pos = 0u;
    putBits(b, pos, 0x40u, 7u);
    putBits(b, pos, first.r | second.r << 7, 14u);
    putBits(b, pos, first.g | second.g << 7, 14u);
    putBits(b, pos, first.b | second.b << 7, 14u);
    putBits(b, pos, 127u | 127u << 7, 14u);
    putBits(b, pos, swap ? p1 : p0, 1u);
    putBits(b, pos, swap ? p0 : p1, 1u);
    putBits(b, pos, idx[0] ^ mirror, 3u);
    putBits(b, pos, (idx[1] | idx[2] << 4 | idx[3] << 8) ^ mirror * 0x111u, 12u);
    putBits(b, pos, (idx[4] | idx[5] << 4 | idx[6] << 8 | idx[7] << 12) ^ mirror * 0x1111u, 16u);
    putBits(b, pos, (idx[8] | idx[9] << 4 | idx[10] << 8 | idx[11] << 12) ^ mirror * 0x1111u, 16u);
    putBits(b, pos, (idx[12] | idx[13] << 4 | idx[14] << 8 | idx[15] << 12) ^ mirror * 0x1111u, 16u);
    return b;
}

#endif
