/*
 * Scales an image in two passes, first across the columns and then down the rows. The constructor
 * works out for every target column and row which four texels it mixes and with what weights. The
 * run then filters source rows into a small ring of buffers, so that neighbouring target rows can
 * share them, and mixes four of those into each row of output.
 */
#include "LumivarReceiverKit/render/present/Resampler.h"

#include "LumivarReceiverKit/render/Vectorised.h"

#include <cmath>
#include <memory>
#include <span>
#include <utility>

namespace lumivar::receiver {
namespace {

using Taps = Resampler::Taps;

constexpr int channels = 4;
/// The channels of one pixel.
using Color = float __attribute__((vector_size(channels * sizeof(float))));

std::vector<Taps> tapsOf(int first, int count, double origin, double length, int texels, Resampler::Filter filter) {
    std::vector<Taps> all(count);
    const double step = texels / length;
    for (int pixel = first; Taps & taps : all) {
        // Pixel centres are mapped to texel centres, hence the two halves. With 4 texels over a
        // length of 8 from origin 0, pixel 3 lies at 3.5 * 0.5 - 0.5 = 1.25: its taps are texels 0
        // to 3 and `f` is 0.25.
        const double position = (pixel++ + 0.5 - origin) * step - 0.5;
        const double before = std::floor(position);
        // Taps beyond the image repeat its edge texel, so pixel 0 of that example takes texels 0,
        // 0, 0 and 1.
        for (int tap = 0; tap < 4; ++tap)
            taps.texels[tap] = std::clamp(static_cast<int>(before) + tap - 1, 0, texels - 1);
        const auto f = static_cast<float>(position - before);
        if (filter == Resampler::Filter::bilinear) {
            // The outer taps weigh nothing, but keeping them lets both passes treat the two
            // filters alike.
            taps.weights = {0, 1 - f, f, 0};
        } else {
            // The weights add up to 1; for `f` = 0.5 they are -1/16, 9/16, 9/16 and -1/16.
            taps.weights = {f * (-0.5f + f * (1 - 0.5f * f)), 1 + f * f * (-2.5f + 1.5f * f),
                            f * (0.5f + f * (2 - 1.5f * f)), f * f * (-0.5f + 0.5f * f)};
        }
    }
    return all;
}

LUMIVAR_VECTORISED void filterAcross(const std::uint32_t* pixels, std::span<Color> texels,
                                     std::span<const Taps> columns, Color* __restrict filtered) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pixels);
    std::copy_n(bytes, texels.size() * channels, reinterpret_cast<float*>(texels.data()));
    // Taps count from the image's edge but `texels` from the leftmost one needed, which is the
    // first tap of the first column.
    const int left = columns.front().texels.front();
    for (const auto& [at, weights] : columns)
        *filtered++ = texels[at[0] - left] * weights[0] + texels[at[1] - left] * weights[1] +
                      texels[at[2] - left] * weights[2] + texels[at[3] - left] * weights[3];
}

LUMIVAR_VECTORISED void filterDown(std::array<const float*, 4> rows, std::array<float, 4> weights, std::size_t count,
                                   std::uint8_t* __restrict bytes) {
    for (std::size_t i = 0; i < count; ++i) {
        const float value =
            rows[0][i] * weights[0] + rows[1][i] * weights[1] + rows[2][i] * weights[2] + rows[3][i] * weights[3];
        // Negative weights can take a value below 0 or above 255, so it is clamped before it is
        // narrowed to a byte.
        bytes[i] = static_cast<std::uint8_t>(std::min(std::max(static_cast<int>(value + 0.5f), 0), 255));
    }
}

} // namespace

Resampler::Resampler(Size source, RectF frame, Rect area, Filter filter)
    : columns_(tapsOf(area.x, area.width, frame.x, frame.width, source.width, filter)),
      rows_(tapsOf(area.y, area.height, frame.y, frame.height, source.height, filter)) {}

Rect Resampler::sourceArea() const {
    // Taps rise along each axis, so the first and the last one bound the area; the 1 makes the far
    // edge exclusive. Both lists must hold something.
    return Rect::between(columns_.front().texels.front(), rows_.front().texels.front(),
                         columns_.back().texels.back() + 1, rows_.back().texels.back() + 1);
}

void Resampler::run(ConstPixelView source, PixelView target) const {
    const Rect from = sourceArea();
    const std::size_t width = columns_.size();
    // Four filtered rows, followed by room for one source row as floats. It starts uninitialised,
    // as each part is written before it is read.
    const auto memory = std::make_unique_for_overwrite<Color[]>(4 * width + from.width);
    const std::span texels(&memory[4 * width], from.width);
    // Four neighbouring rows of the source, filtered across. Each has its slot until the fourth after it takes that.
    std::array<int, 4> held{-1, -1, -1, -1};

    for (int y = 0; const Taps& taps : rows_) {
        std::array<const float*, 4> rows;
        for (int tap = 0; tap < 4; ++tap) {
            const int row = taps.texels[tap];
            // Four rows in succession never share a slot: rows 5 to 8 take slots 1, 2, 3 and 0.
            // When the next target row needs 6 to 9, only row 9 is filtered, into the slot of row
            // 5.
            Color* const slot = &memory[row % 4 * width];
            if (std::exchange(held[row % 4], row) != row)
                filterAcross(source.row(row - from.y), texels, columns_, slot);
            // Ordered by tap rather than by slot, to line up with the weights.
            rows[tap] = reinterpret_cast<const float*>(slot);
        }
        filterDown(rows, taps.weights, width * channels, reinterpret_cast<std::uint8_t*>(target.row(y++)));
    }
}

} // namespace lumivar::receiver
