// What the two fragment shaders of the stream share: their inputs, the scaling filter and the effects.

#include "hash01.glsl"

// Settled when the pipeline is made, because a software device runs every branch that is left in a shader.
layout(constant_id = 0) const bool hasEffects = true;
layout(constant_id = 1) const bool oneToOne = false;
layout(constant_id = 2) const bool scalingUp = false;
layout(constant_id = 3) const bool videoScalingUp = false;

layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 colour;

layout(binding = 0) uniform sampler2D tiles;
// For each tile, when it last arrived as a tile, as a refinement and as video.
layout(binding = 1) readonly buffer FlashTimes { vec4 flashTimes[]; };

struct Wave {
    float progress;
    float isActive;
    float closing;
    float tilePixels;
    vec2 size;
    float grey;
    float breathing;
    float time;
    float reviving;
    float motion;
    float flash;
    float flashNow;
    float reveal;
};

struct VideoRange {
    float black;
    float lumaScale;
    float chromaMiddle;
    float chromaScale;
};

layout(push_constant) uniform Frame {
    Wave wave;
    VideoRange range;
};

const float pi = 3.14159265;
// The share of the wave's progress that one tile's own movement takes; the rest spreads the tiles' starts.
const float waveTile = 0.32;
const float flashFadeSeconds = 0.5;
const uint bayer[16] = uint[16](0u, 8u, 2u, 10u, 12u, 4u, 14u, 6u, 3u, 11u, 1u, 9u, 15u, 7u, 13u, 5u);

#define saturate(value) clamp(value, 0.0, 1.0)

vec4 linear(sampler2D image, vec2 at) {
    return textureLod(image, at, 0.0);
}

// Nine bilinear samples in place of sixteen texels: the two middle weights have one sign, so one sample carries both.
// No sample reaches beyond lo and hi.
vec4 catmullRom(sampler2D image, vec2 at, vec2 lo, vec2 hi) {
    vec2 size = vec2(textureSize(image, 0));
    vec2 position = at * size;
    vec2 t1 = floor(position - 0.5) + 0.5;
    vec2 f = position - t1;

    vec2 w0 = f * (-0.5 + f * (1.0 - 0.5 * f));
    vec2 w1 = 1.0 + f * f * (-2.5 + 1.5 * f);
    vec2 w2 = f * (0.5 + f * (2.0 - 1.5 * f));
    vec2 w3 = f * f * (-0.5 + 0.5 * f);
    vec2 w12 = w1 + w2;

    vec2 a = lo + 0.5 / size;
    vec2 b = hi - 0.5 / size;
    vec2 p0 = clamp((t1 - 1.0) / size, a, b);
    vec2 p12 = clamp((t1 + w2 / w12) / size, a, b);
    vec2 p3 = clamp((t1 + 2.0) / size, a, b);

#define ROW(y) \
    (linear(image, vec2(p0.x, y)) * w0.x + linear(image, vec2(p12.x, y)) * w12.x + linear(image, vec2(p3.x, y)) * w3.x)
    return saturate(ROW(p0.y) * w0.y + ROW(p12.y) * w12.y + ROW(p3.y) * w3.y);
#undef ROW
}

vec3 picture(vec2 at, vec2 lo, vec2 hi) {
    if (scalingUp) return catmullRom(tiles, at, lo, hi).rgb;
    if (oneToOne) return texelFetch(tiles, min(ivec2(at * wave.size), ivec2(wave.size) - 1), 0).rgb;
    return linear(tiles, at).rgb;
}

vec2 tileGrid() {
    return ceil(wave.size / wave.tilePixels);
}

vec2 tileAt(vec2 at) {
    return clamp(floor(at * wave.size / wave.tilePixels), vec2(0.0), tileGrid() - 1.0);
}

// A tile's place in the wave: 0 at the centre and 1 at the corners, with a little jitter.
float waveDistance(vec2 tile) {
    vec2 fromCentre = (tile + 0.5) / tileGrid() - 0.5;
    vec2 shape = vec2(wave.size.x / wave.size.y, 1.0);
    return saturate(length(fromCentre * shape) / length(0.5 * shape) * 0.92 + hash01(uvec2(tile), 7u) * 0.08);
}

// How far the movement of a tile at that place has come.
float tileProgress(float place) {
    return saturate((wave.progress - place * (1.0 - waveTile)) / waveTile);
}

float revived(vec2 tile) {
    return tileProgress(waveDistance(tile));
}

// Where to sample a tile that is scaled about its own centre. Around a shrunken tile there is no light.
vec2 blockUV(vec2 tile, float scale, inout float light) {
    vec2 origin = tile * wave.tilePixels;
    vec2 cell = min(vec2(wave.tilePixels), wave.size - origin);
    vec2 inCell = ((uv * wave.size - origin) / cell - 0.5) / scale + 0.5;
    if (inCell == saturate(inCell)) return (origin + inCell * cell) / wave.size;
    light = 0.0;
    return uv;
}

vec2 waveUV(inout float light) {
    vec2 tile = tileAt(uv);
    if (wave.reviving > 0.0 && wave.motion > 0.0) return blockUV(tile, 1.0 - 0.08 * sin(pi * revived(tile)), light);
    if (wave.isActive == 0.0) return uv;

    float place = waveDistance(tile);
    float open = wave.closing > 0.0 ? 1.0 - tileProgress(1.0 - place) : tileProgress(place);
    // The light eases out; the size eases out with a slight overshoot.
    float x = open - 1.0;
    light = 1.0 - x * x;
    return blockUV(tile, mix(0.6, 1.0, 1.0 + 2.2 * x * x * x + 1.2 * x * x), light);
}

// A ten-bit drawable has two bits of alpha, so a tile's cover is dithered to thirds.
float coverage(float light) {
    uvec2 cell = uvec2(gl_FragCoord.xy) & 3u;
    return floor(3.0 * light + (float(bayer[4u * cell.y + cell.x]) + 0.5) / 16.0) / 3.0;
}

// Where this pixel takes its colour from, and how much of that colour it shows.
vec2 place(out float light) {
    light = 1.0;
    if (!hasEffects) return uv;
    vec2 at = waveUV(light);
    if (wave.reveal > 0.0) light = coverage(light);
    return at;
}

vec3 waitTint(vec3 rgb) {
    if (wave.grey <= 0.0) return rgb;
    vec2 tile = tileAt(uv);
    float left = wave.reviving > 0.0 ? 1.0 - revived(tile) : 1.0;
    float period = 2.0 + 2.0 * hash01(uvec2(tile), 3u);
    // Whole turns are dropped: a GPU's sine is poor far from zero.
    float turn = fract(wave.time / period + hash01(uvec2(tile), 5u));
    float breath = 1.0 + wave.breathing * left * 0.04 * sin(2.0 * pi * turn);
    float luma = dot(rgb, vec3(0.2126, 0.7152, 0.0722));
    return mix(rgb, vec3(luma), wave.grey * left) * breath;
}

// Blue for video, yellow for refinements, red for tiles.
vec3 flashTint(vec3 rgb) {
    if (wave.flash <= 0.0) return rgb;
    vec2 tile = tileAt(uv);
    vec3 age = wave.flashNow - flashTimes[uint(tile.y) * uint(tileGrid().x) + uint(tile.x)].xyz;
    vec3 strength = saturate(1.0 - age / flashFadeSeconds) * vec3(0.55, 0.45, 0.35);
    rgb = mix(rgb, vec3(0.25, 0.55, 1.0), strength.z);
    rgb = mix(rgb, vec3(1.0, 0.85, 0.1), strength.y);
    return mix(rgb, vec3(1.0, 0.12, 0.08), strength.x);
}

// Premultiplied: over the desktop, a tile's light is also its cover.
vec4 lit(vec3 rgb, float light) {
    if (!hasEffects) return vec4(rgb, 1.0);
    return vec4(flashTint(waitTint(rgb)) * light, mix(1.0, light, wave.reveal));
}
