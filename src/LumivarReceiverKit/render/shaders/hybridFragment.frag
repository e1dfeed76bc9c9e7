#version 450

// Video in the tiles that the mask names, and the tile picture in the others.

#include "stream.glsl"

layout(binding = 2) uniform sampler2D luma;
layout(binding = 3) uniform sampler2D chromaBlue;
layout(binding = 4) uniform sampler2D chromaRed;
// One byte for each tile.
layout(binding = 5) readonly buffer Mask { uint mask[]; };

bool videoTile(ivec2 tile) {
    ivec2 grid = ivec2(tileGrid());
    if (tile != clamp(tile, ivec2(0), grid - 1)) return false;
    int index = tile.y * grid.x + tile.x;
    return bitfieldExtract(mask[index >> 2], 8 * (index & 3), 8) != 0u;
}

// Under a video tile lie stale texels, which the enlarging filter of a neighbour must not reach. Only the pixels within
// two texels of a side look across it, and those in a corner across the corner too.
void bc7Bounds(ivec2 tile, vec2 at, inout vec2 lo, inout vec2 hi) {
    vec2 origin = vec2(tile) * wave.tilePixels;
    vec2 inTile = at * wave.size - origin;
    ivec2 side = ivec2(greaterThan(inTile, vec2(wave.tilePixels - 2.0))) - ivec2(lessThan(inTile, vec2(2.0)));
    if (side == ivec2(0)) return;

    bool corner = side.x != 0 && side.y != 0 && videoTile(tile + side);
    ivec2 blocked = side * ivec2(corner || videoTile(tile + ivec2(side.x, 0)),
                                 corner || videoTile(tile + ivec2(0, side.y)));
    lo = mix(lo, origin / wave.size, lessThan(blocked, ivec2(0)));
    hi = mix(hi, min((origin + wave.tilePixels) / wave.size, 1.0), greaterThan(blocked, ivec2(0)));
}

// The encoder scales from each texel's top left source pixel: half a texel of the plane on, half a stream pixel back.
vec2 inPlane(sampler2D plane, vec2 at) {
    return at + 0.5 / vec2(textureSize(plane, 0)) - 0.5 / wave.size;
}

// BT.709. Luma carries the detail, so chroma stays bilinear.
vec3 video(vec2 at) {
    vec2 lumaAt = inPlane(luma, at);
    vec2 chromaAt = inPlane(chromaBlue, at);
    float y = videoScalingUp ? catmullRom(luma, lumaAt, vec2(0.0), vec2(1.0)).r : linear(luma, lumaAt).r;
    y = (y - range.black) * range.lumaScale;
    vec2 c = vec2(linear(chromaBlue, chromaAt).r, linear(chromaRed, chromaAt).r);
    c = (c - range.chromaMiddle) * range.chromaScale;
    return saturate(vec3(y + 1.5748 * c.y, y - 0.1873 * c.x - 0.4681 * c.y, y + 1.8556 * c.x));
}

void main() {
    float light;
    vec2 at = place(light);
    ivec2 tile = ivec2(tileAt(at));
    vec3 rgb;
    if (videoTile(tile)) {
        rgb = video(at);
    } else {
        vec2 lo = vec2(0.0), hi = vec2(1.0);
        if (scalingUp) bc7Bounds(tile, at, lo, hi);
        rgb = picture(at, lo, hi);
    }
    colour = lit(rgb, light);
}
