#version 450

#include "LumivarSenderKit/capture/kernels/TileBuffers.glsl"
#include "LumivarSenderKit/capture/kernels/BlockEncoders.glsl"

// As in TileKernels.h.
const uint fresh = 0u, settle = 1u, bc1 = 2u, referenceOnly = 3u;

struct TileEntry {
    uint tile;
    uint outBase;
    uint runWidth;
    uint mode;
};

layout(binding = 3) readonly buffer Table { TileEntry table[]; };
layout(binding = 4) writeonly buffer Output { uvec2 units[]; };

void main() {
    TileEntry entry = table[ITEM];
    if (!blockExists(entry.tile)) return;

    uint slot = blockSlot(entry.tile);
    uvec4 block = entry.mode == settle ? ref[slot] : cur[slot];
    ref[slot] = block;

    uint place = BLOCK.y * entry.runWidth + BLOCK.x;
    if (entry.mode == bc1) {
        units[entry.outBase + place] = encodeBC1(blockPixels(entry.tile));
    } else if (entry.mode != referenceOnly) {
        units[entry.outBase + 2u * place] = block.xy;
        units[entry.outBase + 2u * place + 1u] = block.zw;
    }
}
