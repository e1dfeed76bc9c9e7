// The block encoders: fast, single-pass and of fixed cost. BlockCoderLanes.cpp is the same algorithm.

#include "LumivarCore/wire/BC7.glsl"

#define EACH_PIXEL(i) [[unroll]] for (int i = 0; i < 16; ++i)

// `round` may send halves either way.
ivec3 roundClamped(vec3 value, vec3 high) {
    return ivec3(clamp(value + 0.5, vec3(0), high));
}

// The direction in which the colours vary most, by power iteration.
vec3 principalAxis(mat3 covariance) {
    vec3 axis = vec3(0.577);

    // Colours that vary at right angles to grey (red on blue) leave nothing but rounding in the first product.
    vec3 spread = vec3(covariance[0][0], covariance[1][1], covariance[2][2]);
    if (length(covariance * axis) < dot(spread, vec3(1e-4))) {
        axis = spread.g >= spread.b ? covariance[1] : covariance[2];
        if (spread.r >= max(spread.g, spread.b)) axis = covariance[0];
    }

    [[unroll]] for (int step = 0; step < 6; ++step) {
        vec3 next = covariance * axis;
        float size = length(next);
        if (size >= 1e-6) axis = next / size;
    }
    return axis;
}

void fitEndpoints(ivec3 pixels[16], out vec3 low, out vec3 high) {
    vec3 mean = vec3(0);
    EACH_PIXEL(i) mean += pixels[i];
    mean /= 16.0;

    mat3 covariance = mat3(0);
    EACH_PIXEL(i) covariance += outerProduct(pixels[i] - mean, pixels[i] - mean);
    vec3 axis = principalAxis(covariance);

    float least = 0.0, most = 0.0;
    EACH_PIXEL(i) {
        float t = dot(pixels[i] - mean, axis);
        least = min(least, t);
        most = max(most, t);
    }
    low = clamp(mean + axis * least, 0.0, 255.0);
    high = clamp(mean + axis * most, 0.0, 255.0);
}

// A squared distance above a four-bit index: the smallest of several is the nearest entry, the first on a tie.
uint rank(ivec3 entry, ivec3 pixel, int index) {
    return sq(entry - pixel) << 4 | uint(index);
}

uint rankAt(ivec3 e0, ivec3 e1, ivec3 pixel, int index) {
    // The same as kWeights[index], without a lookup that differs from thread to thread.
    return rank(interp(e0, e1, (index * 273 + 32) >> 6), pixel, index);
}

// Answers the total error.
uint fitIndices(ivec3 pixels[16], ivec3 e0, ivec3 e1, out uint indices[16]) {
    vec3 toIndex = vec3(e1 - e0) * (15.0 / float(max(sq(e1 - e0), 1u)));
    uint error = 0u;
    EACH_PIXEL(i) {
        // The two indices on either side of the pixel's place along the line.
        int below = int(clamp(dot(vec3(pixels[i] - e0), toIndex), 0.0, 14.0));
        uint best = min(rankAt(e0, e1, pixels[i], below), rankAt(e0, e1, pixels[i], below + 1));
        indices[i] = best & 15u;
        error += best >> 4;
    }
    return error;
}

// The seven upper bits of the endpoint nearest a colour whose lowest bits are `p`.
ivec3 nearestEndpoint(vec3 color, int p) {
    return roundClamped((color - p) * 0.5, vec3(127));
}

// 1 where the odd endpoint nearest a colour is nearer than the even one.
int nearerPBit(vec3 color) {
    vec3 toEven = vec3(2 * nearestEndpoint(color, 0)) - color, toOdd = vec3(2 * nearestEndpoint(color, 1) + 1) - color;
    return dot(toOdd, toOdd) < dot(toEven, toEven) ? 1 : 0;
}

uvec4 encodeBC7(ivec3 pixels[16]) {
    vec3 low, high;
    fitEndpoints(pixels, low, high);

    // The pair of nearer endpoints, and that pair with one of them turned; both turned is seldom better.
    int nearer0 = nearerPBit(low), nearer1 = nearerPBit(high);
    uvec4 best;
    uint leastError = ~0u;
    [[dont_unroll]] for (int pair = 0; pair < 3; ++pair) {
        int p0 = nearer0 ^ int(pair == 1), p1 = nearer1 ^ int(pair == 2);
        ivec3 q0 = nearestEndpoint(low, p0), q1 = nearestEndpoint(high, p1);
        uint indices[16];
        uint error = fitIndices(pixels, 2 * q0 + p0, 2 * q1 + p1, indices);
        if (error < leastError) {
            leastError = error;
            best = packMode6(q0, q1, p0, p1, indices);
        }
    }
    return best;
}

struct BC1 {
    uint colors;
    uint indices;
    uint error;
};

uint pack565(vec3 color) {
    const vec3 levels = vec3(31, 63, 31);
    ivec3 c = roundClamped(color * (levels / 255.0), levels);
    return uint(c.r << 11 | c.g << 5 | c.b);
}

BC1 fitBC1(ivec3 pixels[16], vec3 one, vec3 other) {
    uint c0 = max(pack565(one), pack565(other)), c1 = min(pack565(one), pack565(other));
    ivec3 e0 = unpack565(c0), e1 = unpack565(c1), near0 = interp(e0, e1, 21), near1 = interp(e0, e1, 43);

    BC1 fit = BC1(c0 | c1 << 16, 0u, 0u);
    EACH_PIXEL(i) {
        uint best = min(min(rank(e0, pixels[i], 0), rank(e1, pixels[i], 1)),
                        min(rank(near0, pixels[i], 2), rank(near1, pixels[i], 3)));
        fit.indices |= (best & 3u) << 2 * i;
        fit.error += best >> 4;
    }
    return fit;
}

uvec2 encodeBC1(ivec3 pixels[16]) {
    vec3 low, high;
    fitEndpoints(pixels, low, high);
    BC1 best = fitBC1(pixels, high, low);

    // Moves the endpoints to where they serve the chosen indices best (least squares), and keeps that if it is better.
    const uint weightsByIndex = 0 | 64 << 8 | 21 << 16 | 43 << 24;
    float aa = 0.0, ab = 0.0, bb = 0.0;
    vec3 ax = vec3(0), bx = vec3(0);
    EACH_PIXEL(i) {
        float b = float(weightsByIndex >> 8 * (best.indices >> 2 * i & 3u) & 255u) / 64.0, a = 1.0 - b;
        aa += a * a;
        ab += a * b;
        bb += b * b;
        ax += a * pixels[i];
        bx += b * pixels[i];
    }
    float det = aa * bb - ab * ab;
    if (det >= 0.001) {
        BC1 second = fitBC1(pixels, (ax * bb - bx * ab) / det, (bx * aa - ax * ab) / det);
        bool oneColor = second.colors >> 16 == (second.colors & 0xFFFFu);
        if (!oneColor && second.error < best.error) best = second;
    }
    return uvec2(best.colors, best.indices);
}
