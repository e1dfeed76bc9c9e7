/*
 * Smooths bands by averaging each pixel with samples on rings around it. A ring counts only if its
 * samples are close to the pixel, which spares edges and texture. `debandArea` cuts rows into
 * spans, and `debandSpan` places, fetches and judges the samples of a span before it rounds the
 * means with dither. All randomness is hashed from the position in the picture, so a pixel comes
 * out the same however the picture is divided into areas.
 */
#include "LumivarReceiverKit/render/tiles/DebandFilter.h"

#include "LumivarReceiverKit/render/Vectorised.h"
#include "LumivarReceiverKit/render/tiles/TileTexture.h"

#include <array>
#include <numbers>

namespace lumivar::receiver {
namespace {

constexpr int meanLimit = 1;
// In eight-bit levels: how far a single sample may lie from the pixel, where `meanLimit` bounds
// the average of the four.
constexpr int sampleLimit = 3;
constexpr int channels = 3;
constexpr int ringSamples = 4;

/// Each step of the filter is a plain loop over this many pixels of a row, which the compiler turns into vectors.
constexpr int spanPixels = 64;
template <class Value>
using Span = std::array<Value, spanPixels>;

// `i` tells apart the values drawn for one pixel: 0 is the dither, and ring r takes 2r and 2r + 1.
[[gnu::always_inline]] inline std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t i) {
    std::uint32_t h = x * 0x8da6b343 ^ y * 0xd8163841 ^ i * 0xcb1ab31f;
    h = (h ^ h >> 16) * 0x7feb352d;
    h = (h ^ h >> 15) * 0x846ca68b;
    return h ^ h >> 16;
}

[[gnu::always_inline]] inline float fraction(std::uint32_t bits) {
    // A float holds 24 bits exactly, so the result stays below 1. All 32 bits could round up to
    // it.
    return static_cast<float>(static_cast<int>(bits >> 8)) * 0x1p-24f;
}

/// Within 2e-6, from 0 to a right angle.
[[gnu::always_inline]] inline float sine(float angle) {
    const float square = angle * angle;
    return angle * (0.9999966f + square * (-0.16664824f + square * (0.00830629f + square * -0.00018363f)));
}

/// The way from a pixel to the first sample of a ring. The others follow at right angles, so whole quarter turns of the
/// direction make no difference and are shifted out.
[[gnu::always_inline]] inline Point ringOffset(int x, int y, int ring, float range) {
    constexpr float rightAngle = std::numbers::pi_v<float> / 2;
    const float radius = fraction(hash(x, y, 2 * ring)) * range * static_cast<float>(ring);
    const float angle = fraction(hash(x, y, 2 * ring + 1) << 2) * rightAngle;
    // The cosine is taken as the sine of the complement, which stays within the range that `sine`
    // covers. Neither part is negative, so adding a half and truncating rounds to nearest.
    return {static_cast<int>(radius * sine(rightAngle - angle) + 0.5f), static_cast<int>(radius * sine(angle) + 0.5f)};
}

[[gnu::always_inline]] inline int level(std::uint32_t pixel, int channel) {
    return static_cast<int>(pixel >> 8 * channel & 0xff);
}

LUMIVAR_VECTORISED bool debandSpan(PixelView source, Size size, Point start, int count, float range,
                                   std::uint32_t* __restrict target) {
    const std::uint32_t* const own = source.from(start).pixels;
    const int stride = static_cast<int>(source.stride);
    // Of the accepted samples: how many there are, and how far they lie from the pixel in all.
    Span<int> accepted{};
    std::array<Span<int>, channels> drift{};

    for (int ring = 1; ring <= TileTexture::debandRings; ++ring) {
        std::array<Span<int>, ringSamples> places;
        for (int i = 0; i < count; ++i) {
            const auto place = [&](int dx, int dy) __attribute__((always_inline)) {
                // Clamped to the picture, so a sample beyond an edge reads the border pixel: at
                // width 100, x = 98 with dx = 5 reads column 99.
                return std::min(std::max(start.y + dy, 0), size.height - 1) * stride +
                       std::min(std::max(start.x + i + dx, 0), size.width - 1);
            };
            const auto [dx, dy] = ringOffset(start.x + i, start.y, ring, range);
            // Quarter turns of one offset: (3, 1) gives (3, 1), (-1, 3), (-3, -1) and (1, -3).
            // Opposite samples cancel out on an even slope, which therefore passes unchanged.
            places[0][i] = place(dx, dy);
            places[1][i] = place(-dy, dx);
            places[2][i] = place(-dx, -dy);
            places[3][i] = place(dy, -dx);
        }

        std::array<Span<std::uint32_t>, ringSamples> samples;
        for (int sample = 0; sample < ringSamples; ++sample)
            for (int i = 0; i < count; ++i)
                samples[sample][i] = source.pixels[places[sample][i]];

        for (int i = 0; i < count; ++i) {
            std::array<int, channels> total{};
            int farthest = 0;
            int farthestTotal = 0;
            for (int channel = 0; channel < channels; ++channel) {
                for (int sample = 0; sample < ringSamples; ++sample) {
                    const int difference = level(samples[sample][i], channel) - level(own[i], channel);
                    total[channel] += difference;
                    // Taken over all channels, so one channel that strays rejects the ring for the
                    // others too.
                    farthest = std::max(farthest, std::abs(difference));
                }
                farthestTotal = std::max(farthestTotal, std::abs(total[channel]));
            }
            // All ones or zero, to serve as a mask without a branch. Differences of 3, 0, 0 and 1
            // add up to 4 and pass; 1, 1, 2 and 1 add up to 5 and fail.
            const int accept = -((farthest <= sampleLimit) & (farthestTotal <= ringSamples * meanLimit));
            accepted[i] += accept & ringSamples;
            for (int channel = 0; channel < channels; ++channel)
                drift[channel][i] += accept & total[channel];
        }
    }

    std::uint32_t altered = 0;
    for (int i = 0; i < count; ++i) {
        // The pixel itself counts as one more sample, so with no ring accepted it keeps its level.
        // At level 100, two rings with totals 4 and 2 give 100 + 6/9.
        const float share = 1 / static_cast<float>(accepted[i] + 1);
        // Kept clear of 0 and 1, so that a whole mean truncates to itself despite rounding errors,
        // and 255 cannot overflow into the next channel.
        const float dither = 0.01f + 0.98f * fraction(hash(start.x + i, start.y, 0));
        std::uint32_t pixel = opaqueBlack;
        for (int channel = 0; channel < channels; ++channel) {
            const float mean =
                static_cast<float>(level(own[i], channel)) + static_cast<float>(drift[channel][i]) * share;
            pixel |= static_cast<std::uint32_t>(static_cast<int>(mean + dither)) << 8 * channel;
        }
        // Alpha is compared too, so the source has to be opaque for an unchanged pixel to count as
        // such.
        altered |= pixel ^ own[i];
        target[i] = pixel;
    }
    return altered != 0;
}

} // namespace

bool debandArea(PixelView source, Size size, Rect area, float range, PixelView target) {
    bool altered = false;
    // Each span is filtered and written even after an earlier one has altered something. A width
    // of 150 is cut into 64, 64 and 22.
    for (int y = area.y; y < area.bottom(); ++y)
        for (int x = area.x; x < area.right(); x += spanPixels)
            altered |=
                debandSpan(source, size, {x, y}, std::min(spanPixels, area.right() - x), range, target.row(y) + x);
    return altered;
}

} // namespace lumivar::receiver
