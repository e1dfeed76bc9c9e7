/*
 * Paints a night backdrop in two layers. `setTime` works out the aurora as a coarse grid of light,
 * one sample for 4 by 4 pixels; `draw` enlarges two neighbouring rows of that grid into a full
 * line and puts the stars on top at full size. The stars are placed once, by hashing the cells of
 * a grid, so equal layouts get equal stars. `setTime` must not overlap a `draw`, since it rewrites
 * the grid that `draw` reads.
 */
#include "LumivarSenderKit/capture/pattern/NightSky.h"

#include "Base/WorkerPool.h"
#include "LumivarSenderKit/capture/pattern/Noise.h"

#include <array>

namespace lumivar::sender {
namespace {

constexpr int shrink = 4;
constexpr float starCellsPerUnit = 160;
constexpr float litStarCells = 0.014f;

/// One band of the aurora, column by column.
struct Curtain {
    std::vector<float> edge, brightness;
};

/// Where a sample of the aurora lies in the picture, in units.
float position(int sample, float unit) {
    // Sample 1 lies at 2, the middle of the first four pixels, and sample 0 at -2, outside the
    // picture, where only the interpolation needs it.
    return (float(sample) - 0.5f) * shrink / unit;
}

Curtain curtain(int band, int samples, float unit, float time) {
    Curtain result;
    const auto k = float(band);
    for (int i = 0; i < samples; ++i) {
        const float x = position(i, unit);
        // The factor of the time is 0.45, 0.15 and -0.15 for the three bands, so the folds of the
        // last one drift the other way.
        const float fold = 0.07f * std::sin(x * (2.1f + k) + time * (0.45f - 0.3f * k) + 2 * k);
        result.edge.push_back(0.3f + 0.19f * k + fold + 0.12f * noise(x * 2.5f + time * 0.3f, band));
        const float rays = 0.55f + 0.45f * noise(x * 55 + fold * 90 + time * 1.5f, 10 + band);
        result.brightness.push_back(rays * (0.15f + 0.7f * noise(x * 1.7f + time * 0.2f, 20 + band)));
    }
    return result;
}

LUMIVAR_ROW_LOOP void addCurtain(const Curtain& curtain, float y, Scanline& line) {
    constexpr RGB green{40, 215, 140}, violet{130, 60, 220};
#pragma GCC ivdep
    for (int x = 0; x < line.width(); ++x) {
        const float above = curtain.edge[x] - y;
        // Close to an exponential fade, and it vectorises.
        float fade = 1 / (1 + std::max(above, 0.0f) * 2.6f);
        fade *= fade, fade *= fade;
        const float rise = clampToUnit(1 + above * 30);
        const float light = rise * rise * fade * curtain.brightness[x];
        line.set(x, line.at(x) + mix(green, violet, clampToUnit(above * 5)) * light);
    }
}

/// One channel of a row that lies `share` of the way between two rows of samples, bilinearly.
LUMIVAR_ROW_LOOP void enlarge(const float* upper, const float* lower, float share, std::span<float> row) {
    const auto sample = [&](int i) { return upper[i] + (lower[i] - upper[i]) * share; };
    const int whole = int(row.size()) / shrink;
#pragma GCC ivdep
    for (int i = 0; i < whole; ++i) {
        const float left = sample(i), centre = sample(i + 1), right = sample(i + 2);
        // The pixel centres 0.5, 1.5, 2.5 and 3.5 lie 1.5 or 0.5 pixels from the middle sample at
        // 2, and neighbouring samples are 4 apart: hence 1.5 / 4 = 0.375 and 0.5 / 4 = 0.125.
        row[shrink * i + 0] = centre + (left - centre) * 0.375f;
        row[shrink * i + 1] = centre + (left - centre) * 0.125f;
        row[shrink * i + 2] = centre + (right - centre) * 0.125f;
        row[shrink * i + 3] = centre + (right - centre) * 0.375f;
    }
    // Columns left over by a width that is no multiple of 4 share one sample: 1366 pixels make 341
    // whole blocks, and the last two columns take sample 342.
    std::fill(row.begin() + shrink * whole, row.end(), sample(whole + 1));
}

} // namespace

NightSky::NightSky(const PatternLayout& layout) : unit_(float(layout.unit)) {
    const auto samples = [](int pixels) { return (pixels + shrink - 1) / shrink + 2; };
    aurora_.assign(samples(layout.size.height), Scanline(samples(layout.size.width)));

    const float cell = unit_ / starCellsPerUnit;
    stars_.resize(std::size_t(float(layout.size.height) / cell) + 1);
    for (int row = 0; row < std::ssize(stars_); ++row) {
        const float fade = 1 - float(row) / float(stars_.size());
        for (int column = 0; float(column) * cell < float(layout.size.width); ++column) {
            if (latticeValue(column, row) >= litStarCells) continue;
            // Swapped and complemented coordinates give a second value. The first is below 0.014
            // for every cell that gets here, too narrow a range to vary the stars' looks.
            const float look = latticeValue(row, ~column);
            stars_[row].push_back(
                {(float(column) + 0.5f) * cell, (float(row) + 0.5f) * cell, fade * (0.4f + 0.6f * look), 100 * look});
        }
    }
}

void NightSky::setTime(float seconds) {
    // `time_` is empty until the first call, so even a sky that stands at 0 is worked out once.
    if (time_ == seconds) return;
    time_ = seconds;

    std::array<Curtain, 3> curtains;
    for (int band = 0; band < std::ssize(curtains); ++band)
        curtains[band] = curtain(band, aurora_.front().width(), unit_, seconds);

    WorkerPool::shared().forEach(aurora_.size(), [&](std::size_t row) {
        Scanline& line = aurora_[row];
        const RGB night = mix({6, 9, 28}, {30, 20, 62}, float(row) / float(aurora_.size()));
        std::ranges::fill(line.r, night.r);
        std::ranges::fill(line.g, night.g);
        std::ranges::fill(line.b, night.b);
        for (const Curtain& band : curtains)
            addCurtain(band, position(int(row), unit_), line);
    });
}

void NightSky::draw(int y, Scanline& line) const {
    // Row 0 gives 0.625: its centre, 0.5, lies 2.5 of the 4 pixels from sample row 0, at -2,
    // towards sample row 1, at 2.
    const float place = (float(y) + 0.5f) / shrink + 0.5f, share = place - std::floor(place);
    const Scanline &upper = aurora_[std::size_t(place)], &lower = aurora_[std::size_t(place) + 1];
    // This replaces the whole line, whatever it held, so the sky has to be the first layer.
    for (const auto channel : {&Scanline::r, &Scanline::g, &Scanline::b})
        enlarge((upper.*channel).data(), (lower.*channel).data(), share, line.*channel);
    drawStars(y, line);
}

void NightSky::drawStars(int y, Scanline& line) const {
    const float cell = unit_ / starCellsPerUnit, reach = 0.3f * cell;
    // A star sits in the middle of its cell and reaches 0.3 of a cell, so it keeps to its own grid
    // row and one row of stars is enough.
    for (const Star& star : stars_[std::size_t(float(y) / cell)]) {
        const float twinkle = star.brightness * (0.7f + 0.3f * std::sin(time_.value_or(0) * 3 + star.phase));
        for (int x = int(star.x - reach); float(x) < star.x + reach; ++x) {
            const float distance = std::hypot(float(x) + 0.5f - star.x, float(y) + 0.5f - star.y);
            line.blend(x, {235, 240, 255}, twinkle * smoothStep(1 - distance / reach));
        }
    }
}

} // namespace lumivar::sender
