#include "LumivarReceiverKit/app/model/ReceiverDisplay.h"

#include "LumivarReceiverKit/session/display/PanelFacts.h"

#include <fmt/core.h>

#include <algorithm>

namespace lumivar::receiver {

namespace {

std::string keyOf(const platform::DisplayIdentity& monitor) {
    // Monitors that report no serial number can only be told apart by where they are plugged in.
    return monitor.serial != 0 ? fmt::format("{}-{}-{}", monitor.vendor, monitor.model, monitor.serial)
                               : fmt::format("{}-{}-u{}", monitor.vendor, monitor.model, monitor.unit);
}

} // namespace

std::vector<ReceiverDisplay> ReceiverDisplay::connected(const platform::Displays& displays) {
    std::vector<ReceiverDisplay> found;
    for (const auto& info : displays.list()) {
        if (info.mirrors) continue;
        const Size panel = PanelFacts::panelPixels(displays, info.id);
        found.push_back(
            {info.id, keyOf(info.identity), info.name, {panel.width, panel.height}, info.builtIn, info.main});
    }
    return found;
}

std::optional<ReceiverDisplay> DisplayChoice::pick(const std::vector<ReceiverDisplay>& displays,
                                                   const std::optional<std::string>& saved) {
    const auto rank = [&](const ReceiverDisplay& display) {
        return display.key == saved ? 0 : display.builtIn ? 1 : display.main ? 2 : 3;
    };
    if (displays.empty()) return std::nullopt;
    return std::ranges::min(displays, {}, rank);
}

} // namespace lumivar::receiver
