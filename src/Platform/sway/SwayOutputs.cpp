/*
 * Turns sway's JSON list of outputs into SwayOutput records, and builds the place and the command
 * text for outputs that the app sizes itself. parse distrusts the answer: each number passes
 * through whole and each string through text, so a missing or mistyped one becomes 0 or an empty
 * string, and entries left without a name or a picture size are dropped. The functions share no
 * state and do no input or output.
 */
#include "Platform/sway/SwayOutputs.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace lumivar::platform::SwayOutputs {
namespace {

/// A peer's number, here sway's, is clamped before it becomes an integer.
int whole(const nlohmann::json& value) {
    // Out of int's range the cast would be undefined, hence the clamp: 2e12 becomes 1000000.
    if (!value.is_number()) return 0;
    return static_cast<int>(std::clamp(value.get<double>(), -1e6, 1e6));
}

std::string text(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

/// sway tells refresh rates in millihertz.
DisplayMode modeOf(const nlohmann::json& mode, int scale, std::uint32_t id) {
    // value() throws on JSON that is not an object. A refresh of 59951 becomes 59.951 Hz.
    if (!mode.is_object()) return {};
    return {.id = id,
            .pixels = {whole(mode.value("width", nlohmann::json())), whole(mode.value("height", nlohmann::json()))},
            .scale = scale,
            .refreshRate = whole(mode.value("refresh", nlohmann::json())) / 1000.0};
}

} // namespace

std::vector<SwayOutput> parse(const nlohmann::json& answer) {
    std::vector<SwayOutput> outputs;
    if (!answer.is_array()) return outputs;
    for (const nlohmann::json& entry : answer) {
        if (!entry.is_object() || !entry.value("active", false)) continue;
        SwayOutput output{.name = text(entry, "name"),
                          .make = text(entry, "make"),
                          .model = text(entry, "model"),
                          .serial = text(entry, "serial")};
        const nlohmann::json rect = entry.value("rect", nlohmann::json());
        if (output.name.empty() || !rect.is_object()) continue;
        output.rect = {whole(rect.value("x", nlohmann::json())), whole(rect.value("y", nlohmann::json())),
                       whole(rect.value("width", nlohmann::json())), whole(rect.value("height", nlohmann::json()))};
        const nlohmann::json scale = entry.value("scale", nlohmann::json(1.0));
        // Fractional scales are rounded and kept within 1 to 8: 1.5 gives 2, 1.25 gives 1, 0.5
        // gives 1.
        const int wholeScale =
            scale.is_number() ? static_cast<int>(std::lround(std::clamp(scale.get<double>(), 1.0, 8.0))) : 1;
        output.mode = modeOf(entry.value("current_mode", nlohmann::json()), wholeScale, 0);
        if (output.mode.pixels.empty()) continue;
        const nlohmann::json modes = entry.value("modes", nlohmann::json::array());
        for (const nlohmann::json& mode : modes.is_array() ? modes : nlohmann::json::array()) {
            // Ids count the modes kept, from 1, so a skipped entry leaves no gap; 0 stays on a
            // current mode that the list lacks.
            DisplayMode offered = modeOf(mode, wholeScale, static_cast<std::uint32_t>(output.modes.size() + 1));
            if (offered.pixels.empty()) continue;
            // Comparing doubles exactly works here, as both rates come from the same division of a
            // whole number.
            if (offered.pixels == output.mode.pixels && offered.refreshRate == output.mode.refreshRate)
                output.mode.id = offered.id;
            output.modes.push_back(offered);
        }
        outputs.push_back(std::move(output));
    }
    return outputs;
}

Point rightOf(const std::vector<SwayOutput>& outputs) {
    if (outputs.empty()) return {};
    // Outputs spanning x 0 to 1920 at y 0 and x 1920 to 4480 at y -200 give (4480, -200).
    Point place{outputs.front().rect.right(), outputs.front().rect.y};
    for (const SwayOutput& output : outputs) {
        place.x = std::max(place.x, output.rect.right());
        place.y = std::min(place.y, output.rect.y);
    }
    return place;
}

std::string modeCommand(const std::string& output, const DisplayMode& mode, bool custom) {
    const double refresh = mode.refreshRate > 0 ? mode.refreshRate : 60;
    return fmt::format("output {} mode {}{}x{}@{:.3f}Hz scale {}", output, custom ? "--custom " : "", mode.pixels.width,
                       mode.pixels.height, refresh, mode.scale);
}

} // namespace lumivar::platform::SwayOutputs
