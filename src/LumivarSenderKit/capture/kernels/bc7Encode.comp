#version 450

#include "LumivarSenderKit/capture/kernels/TileBuffers.glsl"
#include "LumivarSenderKit/capture/kernels/BlockEncoders.glsl"

layout(binding = 3) readonly buffer Candidates { uint candidates[]; };

void main() {
    uint tile = candidates[ITEM];
    if (blockExists(tile)) cur[blockSlot(tile)] = encodeBC7(blockPixels(tile));
}
