#include "LumivarCore/services/statistics/StreamLabels.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/statistics/StatValue.h"

#include <fmt/core.h>

namespace lumivar {
namespace {

std::string tenBit() {
    return L10n::t("10-bit", "10비트");
}

const char* mark(bool able) {
    return able ? "✓" : "✗";
}

} // namespace

std::string MotionLabel::text(const StreamConfig& config, std::optional<std::int64_t> videoBitrate,
                              std::int64_t lossyTiles) {
    if (videoBitrate && config.video) return video(*config.video);
    if (lossyTiles == 0) return L10n::t("BC7, sharp", "BC7 (선명)");
    return L10n::t(fmt::format("BC1 on {} tiles", lossyTiles), fmt::format("BC1 · 타일 {}개", lossyTiles));
}

std::string MotionLabel::video(const VideoLayer& layer) {
    return fmt::format("{}{} · {}", layer.codec == VideoCodec::hevc ? "HEVC" : "H264",
                       layer.tenBit ? " " + tenBit() : "", StatValue::resolution(layer.pixels));
}

std::optional<std::string> MotionLabel::target(const StreamConfig& config, std::optional<std::int64_t> videoBitrate) {
    if (!videoBitrate || !config.video) return std::nullopt;
    return fmt::format("{} Mbps", *videoBitrate / 1'000'000);
}

std::string HardwareDecodeLabel::text(const Welcome& welcome) {
    const std::string depth =
        welcome.hevcDecode ? fmt::format(" ({} {})", tenBit(), mark(welcome.hevcMain10Decode)) : "";
    return fmt::format("HEVC {}{} · H.264 {}", mark(welcome.hevcDecode), depth, mark(welcome.h264Decode));
}

std::string DebandLabel::name(Deband level) {
    switch (level) {
    case Deband::weak: return L10n::t("Low", "약하게");
    case Deband::normal: return L10n::t("Medium", "보통");
    case Deband::strong: return L10n::t("High", "강하게");
    case Deband::off: break;
    }
    return L10n::t("Off", "끄기");
}

} // namespace lumivar
