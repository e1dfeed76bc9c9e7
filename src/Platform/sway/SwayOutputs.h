#pragma once

#include "Base/Geometry.h"
#include "Platform/displays/DisplayInfo.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace lumivar::platform {

/// One output as sway lists it.
struct SwayOutput {
    std::string name;
    std::string make;
    std::string model;
    std::string serial;
    /// Its place in sway's layout, whose units are pixels over the output's scale.
    Rect rect;
    /// The mode that it shows, with its scale rounded to a whole number.
    DisplayMode mode;
    /// The modes that its monitor offers; none for a headless output, which takes any size.
    std::vector<DisplayMode> modes;

    friend bool operator==(const SwayOutput&, const SwayOutput&) = default;
};

namespace SwayOutputs {

/// The outputs that are switched on, from sway's answer to get_outputs; entries that are not outputs, or that lack
/// what an output has, are passed over.
std::vector<SwayOutput> parse(const nlohmann::json& answer);

/// Where an output goes that is added to the right of all these, top edges aligned.
Point rightOf(const std::vector<SwayOutput>& outputs);

/// The command that sizes an output to `mode`: a headless output is given it as a mode of its own.
std::string modeCommand(const std::string& output, const DisplayMode& mode, bool custom);

} // namespace SwayOutputs
} // namespace lumivar::platform
