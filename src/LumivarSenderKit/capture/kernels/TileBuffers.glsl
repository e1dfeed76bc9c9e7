// What the three tile kernels share. Pixels and blocks lie tile after tile, and row by row within a tile.

#extension GL_EXT_control_flow_attributes : require

const uint tileBlocks = 16u;

layout(push_constant) uniform Params {
    uvec2 blocks;
    uint tilesX;
} params;

// Four pixels, one row of a block, to an element.
layout(binding = 0) readonly buffer Pixels { uvec4 pixelRows[]; };
layout(binding = 1) buffer Fresh { uvec4 cur[]; };
layout(binding = 2) buffer Reference { uvec4 ref[]; };

// One thread for each block of a tile; the grid's depth counts the tiles.
layout(local_size_x = 8, local_size_y = 8) in;
#define BLOCK gl_GlobalInvocationID.xy
#define ITEM gl_GlobalInvocationID.z

bool blockExists(uint tile) {
    return all(lessThan(uvec2(tile % params.tilesX, tile / params.tilesX) * tileBlocks + BLOCK, params.blocks));
}

uint blockSlot(uint tile) {
    return (tile * tileBlocks + BLOCK.y) * tileBlocks + BLOCK.x;
}

ivec3[16] blockPixels(uint tile) {
    ivec3 pixels[16];
    [[unroll]] for (uint y = 0u; y < 4u; ++y) {
        uvec4 row = pixelRows[((tile * tileBlocks + BLOCK.y) * 4u + y) * tileBlocks + BLOCK.x];
        [[unroll]] for (uint x = 0u; x < 4u; ++x) pixels[4u * y + x] = ivec3(uvec3(row[x]) >> uvec3(16, 8, 0) & 255u);
    }
    return pixels;
}
