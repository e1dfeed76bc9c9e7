#include "LumivarReceiverKit/session/display/PanelFacts.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

namespace lumivar::receiver::PanelFacts {

using platform::DisplayMode;

Size panelPixels(const platform::Displays& displays, platform::DisplayID display) {
    const auto info = displays.find(display);
    if (!info) return {};

    // A scaled mode may have more pixels than the panel, so without the panel's word only unscaled ones count.
    auto candidates = displays.modes(display);
    const bool namesItsOwn = std::ranges::any_of(candidates, &DisplayMode::native);
    std::erase_if(candidates, [&](const DisplayMode& mode) { return namesItsOwn ? !mode.native : mode.scale != 1; });
    if (info->mode.scale == 1 || candidates.empty()) candidates.push_back(info->mode);

    const auto area = [](const DisplayMode& mode) { return std::int64_t{mode.pixels.width} * mode.pixels.height; };
    return std::ranges::max(candidates, {}, area).pixels;
}

std::optional<DisplayMode> nativeMode(const platform::Displays& displays, platform::DisplayID display) {
    const auto info = displays.find(display);
    const Size native = panelPixels(displays, display);
    if (!info || info->mode.pixels == native) return std::nullopt;

    auto candidates = displays.modes(display);
    std::erase_if(candidates, [&](const DisplayMode& mode) { return mode.pixels != native; });
    if (candidates.empty()) return std::nullopt;

    const auto merit = [&](const DisplayMode& mode) {
        return std::tuple(mode.scale == 2, mode.refreshRate == info->mode.refreshRate, mode.refreshRate);
    };
    return std::ranges::max(candidates, {}, merit);
}

} // namespace lumivar::receiver::PanelFacts
