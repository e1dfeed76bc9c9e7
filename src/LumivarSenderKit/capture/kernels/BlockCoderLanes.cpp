// The block encoders with one block in each lane of a vector, so that no step has to work across lanes. This file is
// compiled once for each instruction set, which BLOCK_CODER and BLOCK_CODER_SET name. BlockEncoders.glsl is the same
// algorithm.

#include "LumivarSenderKit/capture/kernels/BlockCoder.h"
#include "LumivarSenderKit/capture/kernels/Lanes.h"

namespace lumivar::sender {
namespace {

constexpr int blockPixels = 16;

/// A float that this is added to has no room left for a fraction, so the addition rounds to a whole number.
constexpr float roundingOffset = 0x1.8p23f;

struct Blocks {
    Colors pixels[blockPixels];
};

struct Endpoints {
    Colors low, high;
};

Colors channels(Words pixel) {
    return {toFloats(pixel >> 16 & 255), toFloats(pixel >> 8 & 255), toFloats(pixel & 255)};
}

void load(const PixelStrip& strip, int firstBlock, Blocks& blocks) {
    for (int y = 0; y < 4; ++y) {
        Words row[4];
        __builtin_memcpy(row, &strip.rows[y][4 * firstBlock], sizeof row);
        const Words even[] = {everySecond<0>(row[0], row[1]), everySecond<0>(row[2], row[3])};
        const Words odd[] = {everySecond<1>(row[0], row[1]), everySecond<1>(row[2], row[3])};
        blocks.pixels[4 * y + 0] = channels(everySecond<0>(even[0], even[1]));
        blocks.pixels[4 * y + 1] = channels(everySecond<0>(odd[0], odd[1]));
        blocks.pixels[4 * y + 2] = channels(everySecond<1>(even[0], even[1]));
        blocks.pixels[4 * y + 3] = channels(everySecond<1>(odd[0], odd[1]));
    }
}

/// Lays the words of each lane side by side, block after block.
template <int count>
void store(const Words (&words)[count], int firstBlock, uint8_t* out) {
    uint32_t blocks[lanes][count];
    for (int lane = 0; lane < lanes; ++lane)
        for (int word = 0; word < count; ++word)
            blocks[lane][word] = words[word][lane];
    __builtin_memcpy(out + firstBlock * sizeof blocks[0], blocks, sizeof blocks);
}

/// The direction in which the colours vary most, by power iteration over the columns of their covariance.
Colors principalAxis(const Colors& x, const Colors& y, const Colors& z) {
    const auto product = [&](const Colors& v) { return Colors{dot(x, v), dot(y, v), dot(z, v)}; };
    Colors axis = Colors{} + 0.577f;

    // Colours that vary at right angles to grey (red on blue) leave nothing but rounding in the first product.
    const Colors first = product(axis);
    const Floats trace = x.r + y.g + z.b;
    const Colors widest = select((x.r >= y.g) & (x.r >= z.b), x, select(y.g >= z.b, y, z));
    axis = select(dot(first, first) < trace * trace * 1e-8f, widest, axis);

    for (int step = 0; step < 6; ++step) {
        const Colors next = product(axis);
        const Floats length = sqrt(dot(next, next));
        axis = select(length < 1e-6f, axis, next * (1 / max(length, everyLane(1e-6f))));
    }
    return axis;
}

Endpoints fitEndpoints(const Blocks& blocks) {
    Colors mean{};
    for (const Colors& pixel : blocks.pixels)
        mean = mean + pixel;
    mean = mean * (1.0f / blockPixels);

    Colors x{};
    Floats yy{}, yz{}, zz{};
    for (const Colors& pixel : blocks.pixels) {
        const Colors d = pixel - mean;
        x = x + d * d.r;
        yy += d.g * d.g;
        yz += d.g * d.b;
        zz += d.b * d.b;
    }
    const Colors axis = principalAxis(x, {x.g, yy, yz}, {x.b, yz, zz});

    Floats low{}, high{};
    for (const Colors& pixel : blocks.pixels) {
        const Floats t = dot(pixel - mean, axis);
        low = min(low, t);
        high = max(high, t);
    }
    const auto along = [&](Floats t) {
        const Colors point = mean + axis * t;
        return Colors{clamp(point.r, 0, 255), clamp(point.g, 0, 255), clamp(point.b, 0, 255)};
    };
    return {along(low), along(high)};
}

/// The decoder's blend between two endpoints, ((64 - w) e0 + w e1 + 32) >> 6, exactly and in one multiply-add.
/// The result carries `roundingOffset`.
class Ramp {
public:
    // The nudge is too small to reach the next 64th. It only sends halves up, where the hardware would send them
    // to the even neighbour.
    Ramp(const Colors& e0, const Colors& e1) : start_(e0 + roundingOffset), slope_((e1 - e0) * 0x1p-6f + 0x1p-13f) {}

    Colors at(Floats weight) const { return slope_ * weight + start_; }

private:
    Colors start_, slope_;
};

/// Palette indices are counted in these, so that one fits behind the point of a whole number.
constexpr float indexStep = 0x1p-4f;

/// A squared distance plus an index: the smallest of several is the nearest entry, the first on a tie.
Floats rank(const Colors& entry, const Colors& pixel, Floats index) {
    const Colors d = entry - pixel;
    return index + d.r * d.r + d.g * d.g + d.b * d.b;
}

/// The distance above a four-bit index.
Words rankBits(Floats rank) {
    return toWords(rank / indexStep);
}

/// The seven upper bits of a BC7 endpoint's channels, and the lowest bit that they share.
struct Mode6Endpoint {
    Words r, g, b, p;

    static Mode6Endpoint nearest(const Colors& color, uint32_t p) {
        const Colors half = (color + -float(p)) * 0.5f;
        return {roundClamped(half.r, 127), roundClamped(half.g, 127), roundClamped(half.b, 127), Words{} + p};
    }

    Colors color() const { return {toFloats(2 * r + p), toFloats(2 * g + p), toFloats(2 * b + p)}; }
};

Mode6Endpoint select(Ints condition, const Mode6Endpoint& x, const Mode6Endpoint& y) {
    return {condition ? x.r : y.r, condition ? x.g : y.g, condition ? x.b : y.b, condition ? x.p : y.p};
}

/// A colour's two nearest endpoints, the even and the odd one, and which of them is the nearer.
struct Mode6Roundings {
    Mode6Endpoint even, odd;
    Ints oddIsNearer;

    explicit Mode6Roundings(const Colors& color)
        : even(Mode6Endpoint::nearest(color, 0)), odd(Mode6Endpoint::nearest(color, 1)) {
        const Colors toEven = even.color() - color, toOdd = odd.color() - color;
        oddIsNearer = dot(toOdd, toOdd) < dot(toEven, toEven);
    }

    Mode6Endpoint nearer(Ints turned = Ints{}) const { return select(oddIsNearer ^ turned, odd, even); }
};

struct Mode6 {
    Mode6Endpoint e0, e1;
    /// Four bits a pixel, eight pixels a word.
    Words indices[2];
    Ints error;
};

Mode6 fitMode6(const Blocks& blocks, const Mode6Endpoint& q0, const Mode6Endpoint& q1) {
    constexpr float lastIndex = 15;
    const Colors e0 = q0.color(), d = q1.color() - e0;
    const Ramp ramp(e0, q1.color());
    const Colors toIndex = d * (lastIndex / max(dot(d, d), everyLane(1)));
    const Floats origin = dot(e0, toIndex);

    // Three short loops, because the processor cannot overlap the rounds of one long one. Each pixel tries the two
    // indices on either side of its place along the line. A third, one further on, is seldom the nearer for the
    // rounding of the palette, and by little: leaving it out cost 0.03 dB on the test pattern, under 0.01 on a smooth
    // gradient and nothing measurable on a photograph.
    Floats below[blockPixels], ranks[blockPixels];
    for (int i = 0; i < blockPixels; ++i) {
        const Floats along = clamp(dot(blocks.pixels[i], toIndex) - origin, 0, lastIndex - 1);
        below[i] = toFloats(toWords(along));
    }
    for (int i = 0; i < blockPixels; ++i) {
        const Colors pixel = blocks.pixels[i] + roundingOffset;
        const auto tryIndex = [&](Floats index) {
            // BC7's sixteen weights are the fifteenths of 64, rounded.
            return rank(ramp.at(index * (64 / lastIndex) + roundingOffset - roundingOffset), pixel, index * indexStep);
        };
        ranks[i] = min(tryIndex(below[i]), tryIndex(below[i] + 1));
    }
    Mode6 fit{q0, q1, {}, Ints{}};
    for (int i = 0; i < blockPixels; ++i) {
        fit.indices[i / 8] |= (rankBits(ranks[i]) & 15) << 4 * (i % 8);
        fit.error += Ints(rankBits(ranks[i]) >> 4);
    }
    return fit;
}

void storeMode6(const Mode6& block, int firstBlock, uint8_t* out) {
    // The first index has no room for its top bit, so a block that needs it is turned round.
    const Ints turn = (block.indices[0] & 8) != 0;
    const Mode6Endpoint e0 = select(turn, block.e1, block.e0), e1 = select(turn, block.e0, block.e1);
    const Words front = block.indices[0] ^ Words(turn), back = block.indices[1] ^ Words(turn);
    constexpr uint32_t mode = 0x40, opaque = 127;
    const Words words[] = {mode | e0.r << 7 | e1.r << 14 | e0.g << 21 | e1.g << 28,
                           e1.g >> 4 | e0.b << 3 | e1.b << 10 | opaque << 17 | opaque << 24 | e0.p << 31,
                           e1.p | (front & 7) << 1 | (front & ~15u), back};
    store(words, firstBlock, out);
}

void encodeBC7(const PixelStrip& strip, uint8_t* out) {
    for (int first = 0; first < PixelStrip::blocks; first += lanes) {
        Blocks blocks;
        load(strip, first, blocks);
        const Endpoints ends = fitEndpoints(blocks);

        // Of the four pairs of p-bits, the pair of nearer endpoints and that pair with one of them turned. With both
        // turned, each endpoint is as far from its fit as it can be: that pair was the best in about one block of
        // twenty of a photograph and by little (0.03 dB), for a quarter of the work.
        const Mode6Roundings low(ends.low), high(ends.high);
        Mode6 best{{}, {}, {}, Ints{} + INT32_MAX};
        for (int pair = 0; pair < 3; ++pair) {
            const Mode6 fit = fitMode6(blocks, low.nearer(Ints{} - (pair == 1)), high.nearer(Ints{} - (pair == 2)));
            const Ints better = fit.error < best.error;
            best = {select(better, fit.e0, best.e0),
                    select(better, fit.e1, best.e1),
                    {better ? fit.indices[0] : best.indices[0], better ? fit.indices[1] : best.indices[1]},
                    better ? fit.error : best.error};
        }
        storeMode6(best, first, out);
    }
}

struct BC1 {
    Words colors, indices;
    Ints error;
    /// Both endpoints are the same colour.
    Ints flat;
};

Words pack565(const Colors& color) {
    return roundClamped(color.r * (31.0f / 255), 31) << 11 | roundClamped(color.g * (63.0f / 255), 63) << 5 |
           roundClamped(color.b * (31.0f / 255), 31);
}

Colors unpack565(Words color) {
    const Words r = color >> 11, g = color >> 5 & 63, b = color & 31;
    return {toFloats(r << 3 | r >> 2), toFloats(g << 2 | g >> 4), toFloats(b << 3 | b >> 2)};
}

BC1 fitBC1(const Blocks& blocks, const Colors& one, const Colors& other) {
    const Words a = pack565(one), b = pack565(other);
    const Words c0 = a > b ? a : b, c1 = a > b ? b : a;
    const Colors e0 = unpack565(c0), e1 = unpack565(c1);
    const Ramp ramp(e0, e1);
    const Colors near0 = ramp.at(everyLane(21)) + -roundingOffset, near1 = ramp.at(everyLane(43)) + -roundingOffset;

    BC1 fit{c0 | c1 << 16, Words{}, Ints{}, c0 == c1};
    for (int i = blockPixels - 1; i >= 0; --i) {
        const auto tryEntry = [&](const Colors& entry, int index) {
            return rank(entry, blocks.pixels[i], everyLane(index * indexStep));
        };
        const Words best =
            rankBits(min(min(tryEntry(e0, 0), tryEntry(e1, 1)), min(tryEntry(near0, 2), tryEntry(near1, 3))));
        fit.indices = fit.indices << 2 | (best & 3);
        fit.error += Ints(best >> 4);
    }
    return fit;
}

/// Moves the endpoints to where they serve the chosen indices best (least squares), and keeps that if it is better.
BC1 refitBC1(const Blocks& blocks, const BC1& first) {
    constexpr uint32_t weightsByIndex = 0 | 64 << 8 | 21 << 16 | 43 << 24;
    Floats aa{}, ab{}, bb{};
    Colors ax{}, bx{};
    for (int i = 0; i < blockPixels; ++i) {
        const Words index = first.indices >> 2 * i & 3;
        const Floats b = toFloats(weightsByIndex >> 8 * index & 255) * 0x1p-6f, a = 1 - b;
        aa += a * a;
        ab += a * b;
        bb += b * b;
        ax = ax + blocks.pixels[i] * a;
        bx = bx + blocks.pixels[i] * b;
    }
    const Floats determinant = aa * bb - ab * ab;
    const Floats scale = 1 / max(determinant, everyLane(0.001f));
    const BC1 second = fitBC1(blocks, (ax * bb - bx * ab) * scale, (bx * aa - ax * ab) * scale);

    const Ints better = (determinant >= 0.001f) & ~second.flat & (second.error < first.error);
    return {better ? second.colors : first.colors, better ? second.indices : first.indices,
            better ? second.error : first.error, first.flat};
}

void encodeBC1(const PixelStrip& strip, uint8_t* out) {
    for (int first = 0; first < PixelStrip::blocks; first += lanes) {
        Blocks blocks;
        load(strip, first, blocks);
        const Endpoints ends = fitEndpoints(blocks);
        const BC1 block = refitBC1(blocks, fitBC1(blocks, ends.high, ends.low));
        const Words words[] = {block.colors, block.indices};
        store(words, first, out);
    }
}

} // namespace

extern const BlockCoder BLOCK_CODER{BLOCK_CODER_SET, encodeBC7, encodeBC1};

} // namespace lumivar::sender
