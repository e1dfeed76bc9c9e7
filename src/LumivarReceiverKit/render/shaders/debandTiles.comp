#version 450

// Smooths the steps of gradients that were drawn in undithered 8-bit levels. DebandFilter.cpp is the same for the CPU.

#include "hash01.glsl"

layout(local_size_x = 16, local_size_y = 16) in;

layout(binding = 0) uniform sampler2D source;
layout(binding = 1, rgb10_a2) uniform writeonly image2D destination;
layout(binding = 2) readonly buffer TileList { uint tiles[]; };

layout(push_constant) uniform DebandGrid {
    uint width;
    uint height;
    uint tilesX;
    uint tilePixels;
    float range;
    bool dither;
} grid;

// In 8-bit levels, and compared as whole numbers: in fractions, rounding would decide the commonest cases.
const int meanLimit = 1;
const int sampleLimit = 3;
const uint iterations = 3u;

// Never filtered, which would mix a little of an edge into the average.
ivec3 levels(ivec2 pixel) {
    ivec2 inside = clamp(pixel, ivec2(0), ivec2(grid.width, grid.height) - 1);
    return ivec3(texelFetch(source, inside, 0).rgb * 255.0 + 0.5);
}

// Averages the pixel with each of three rings of four samples that is nearly its own colour. Edges and text fail that.
vec3 deband(ivec2 pixel) {
    ivec3 colour = levels(pixel);
    ivec3 sum = ivec3(0);
    float count = 1.0;
    for (uint ring = 1u; ring <= iterations; ++ring) {
        float radius = hash01(uvec2(pixel), 2u * ring) * grid.range * float(ring);
        float direction = hash01(uvec2(pixel), 2u * ring + 1u) * 6.2831853;
        ivec2 along = ivec2(round(radius * vec2(cos(direction), sin(direction))));
        ivec2 across = ivec2(-along.y, along.x);

        ivec3 a = levels(pixel + along) - colour;
        ivec3 b = levels(pixel + across) - colour;
        ivec3 c = levels(pixel - along) - colour;
        ivec3 d = levels(pixel - across) - colour;
        ivec3 total = a + b + c + d;
        ivec3 farthest = max(max(abs(a), abs(b)), max(abs(c), abs(d)));
        if (all(lessThanEqual(abs(total), ivec3(4 * meanLimit))) && all(lessThanEqual(farthest, ivec3(sampleLimit)))) {
            sum += total;
            count += 4.0;
        }
    }
    vec3 mean = vec3(colour) + vec3(sum) / count;
    // Merely rounded to eight bits, the mean would fall back onto the very step that it smooths.
    if (grid.dither) mean = floor(mean + 0.01 + 0.98 * hash01(uvec2(pixel), 0u));
    return mean / 255.0;
}

void main() {
    uint tile = tiles[gl_GlobalInvocationID.z];
    uvec2 inTile = gl_GlobalInvocationID.xy;
    uvec2 pixel = uvec2(tile % grid.tilesX, tile / grid.tilesX) * grid.tilePixels + inTile;
    if (max(inTile.x, inTile.y) >= grid.tilePixels || pixel.x >= grid.width || pixel.y >= grid.height) return;
    imageStore(destination, ivec2(pixel), vec4(deband(ivec2(pixel)), 1.0));
}
