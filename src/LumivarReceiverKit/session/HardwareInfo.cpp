/*
 * Builds the welcome that describes this computer to a sender, from the display's data, the
 * decoders and the GPU names. `welcome` picks a mode and a pixel size, each with a fallback, and
 * derives the size in points from pixels and scale. A panel override, parsed from text with the
 * helpers here, replaces the pixels and, where it names one, the scale.
 */
#include "LumivarReceiverKit/session/HardwareInfo.h"

#include "LumivarCore/services/AppVersion.h"
#include "LumivarCore/services/MachineFacts.h"
#include "LumivarCore/wire/LumivarProtocol.h"
#include "LumivarReceiverKit/session/display/PanelFacts.h"
#include "Platform/machine/Machine.h"

#include <fmt/core.h>

#include <algorithm>
#include <charconv>

namespace lumivar::receiver {

namespace {

/// Without the empty ones.
std::vector<std::string_view> pieces(std::string_view text, char separator) {
    std::vector<std::string_view> found;
    while (!text.empty()) {
        const auto piece = text.substr(0, text.find(separator));
        if (!piece.empty()) found.push_back(piece);
        // The last piece has no separator behind it: in `5120x2880` the second round has 4
        // characters left and would remove 5, hence the bound.
        text.remove_prefix(std::min(piece.size() + 1, text.size()));
    }
    return found;
}

std::optional<std::int64_t> integer(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.begin(), text.end(), value);
    // The number must fill the whole text: `2x` stops before the end and yields nothing, as does a
    // value too large for 64 bits.
    return error == std::errc() && end == text.end() ? std::optional(value) : std::nullopt;
}

PixelSize pixelSize(Size size) {
    return {size.width, size.height};
}

PixelSize points(PixelSize panel, std::int64_t scale) {
    // A scale below 1 counts as 1, so that nothing is divided by zero; 5120x2880 at scale 2 gives
    // 2560x1440.
    scale = std::max<std::int64_t>(scale, 1);
    return {panel.width / scale, panel.height / scale};
}

} // namespace

std::optional<PanelOverride> PanelOverride::parse(std::string_view text) {
    const auto halves = pieces(text, '@');
    if (halves.empty()) return std::nullopt;
    std::vector<std::int64_t> sides;
    for (const auto piece : pieces(halves[0], 'x'))
        if (const auto side = integer(piece)) sides.push_back(*side);
    if (sides.size() != 2) return std::nullopt;
    // A missing or unreadable scale does not spoil the override: it stays empty, and `welcome`
    // then takes the scale of the current mode.
    return PanelOverride{{sides[0], sides[1]}, halves.size() > 1 ? integer(halves[1]) : std::nullopt};
}

Welcome HardwareInfo::welcome(std::string name, platform::DisplayID display, bool switching) const {
    const auto info = displays.find(display).value_or(platform::DisplayInfo{});
    const auto mode = (switching ? PanelFacts::nativeMode(displays, display) : std::nullopt).value_or(info.mode);
    // A native mode without a rate borrows that of the current mode; if that is zero too, the
    // welcome carries no rate.
    const double refreshRate = mode.refreshRate > 0 ? mode.refreshRate : info.mode.refreshRate;
    const PixelSize pixels =
        panelOverride ? panelOverride->pixels : pixelSize(PanelFacts::panelPixels(displays, display));
    const std::int64_t scale = panelOverride ? panelOverride->scale.value_or(info.mode.scale) : mode.scale;
    const std::string model = HardwareModel::identifier();
    constexpr auto system = platform::SystemVersion::current();

    return {
        .protocolVersion = LumivarProtocol::version,
        .name = std::move(name),
        .modelID = model,
        .marketingName = MacModels::name(model),
        .osVersion = fmt::format("{}.{}.{}", system.major, system.minor, system.patch),
        .gpuNames = gpuNames.empty() ? std::vector<std::string>{"Unknown GPU"} : gpuNames,
        .panelPixels = pixels,
        .panelPoints = points(pixels, scale),
        .hevcDecode = decoders.hevc,
        .h264Decode = decoders.h264,
        .bc7 = true,
        .hevcMain10Decode = decoders.hevcMain10,
        .audioPlayback = true,
        .panelMillimeters = info.millimeters.empty() ? std::nullopt : std::optional(pixelSize(info.millimeters)),
        .refreshHz = refreshRate > 0 ? std::optional(refreshRate) : std::nullopt,
        .appVersion = AppVersion::current(),
    };
}

} // namespace lumivar::receiver
