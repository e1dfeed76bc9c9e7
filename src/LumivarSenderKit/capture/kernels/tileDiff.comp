#version 450

#include "LumivarSenderKit/capture/kernels/TileBuffers.glsl"

layout(binding = 3) readonly buffer Candidates { uint candidates[]; };
// One for each tile, cleared beforehand.
layout(binding = 4) buffer Marks { uint marks[]; };

void main() {
    uint tile = candidates[ITEM];
    if (cur[blockSlot(tile)] != ref[blockSlot(tile)]) atomicOr(marks[tile], 1u);
}
