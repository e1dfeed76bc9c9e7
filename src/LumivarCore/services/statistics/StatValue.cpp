#include "LumivarCore/services/statistics/StatValue.h"

#include "LumivarCore/transport/Format.h"
#include "LumivarCore/wire/TileGeometry.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

namespace lumivar::StatValue {
namespace {

/// Far beyond any panel, and small enough for the tile arithmetic.
int side(std::int64_t pixels) {
    return static_cast<int>(std::clamp<std::int64_t>(pixels, 0, 1 << 20));
}

} // namespace

std::string capacity(std::optional<double> gbps) {
    return gbps ? Format::gbps(*gbps * 1e9 / 8) : dash;
}

std::string latency(std::optional<double> milliseconds) {
    if (!milliseconds) return dash;
    return *milliseconds < 1 ? "<1 ms" : fmt::format("{:.0f} ms", *milliseconds);
}

std::string encode(double milliseconds) {
    return milliseconds > 0 ? Format::ms(milliseconds) : dash;
}

std::string retransmits(double percent) {
    return fmt::format("{:.2f}%", percent);
}

std::string quality(std::optional<std::int64_t> score) {
    return score ? fmt::format("{} / 100", *score) : dash;
}

std::string blocks(double percent, PixelSize frame) {
    const int total = TileGeometry{side(frame.width), side(frame.height)}.tileCount();
    const bool any = std::isfinite(percent) && percent > 0;
    return fmt::format("{}/{}", any ? std::max(1L, std::lround(std::min(percent, 100.0) * total / 100)) : 0, total);
}

std::string compression(double ratio) {
    return ratio > 0 ? fmt::format("{:.1f}×", ratio) : dash;
}

std::string resolution(PixelSize size) {
    return fmt::format("{}×{}", size.width, size.height);
}

std::string usage(double cpuPercent, std::uint64_t memoryBytes, double gpuPercent) {
    return Format::percent(cpuPercent) + " · " + Format::bytes(memoryBytes) + " · " + Format::percent(gpuPercent);
}

std::string upload(double milliseconds, double decompressMilliseconds) {
    return Format::ms(milliseconds) + " · " + Format::ms(decompressMilliseconds);
}

} // namespace lumivar::StatValue
