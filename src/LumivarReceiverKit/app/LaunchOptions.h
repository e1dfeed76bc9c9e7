#pragma once

#include "LumivarCore/services/launch/Arguments.h"
#include "LumivarReceiverKit/session/HardwareInfo.h"

namespace lumivar::receiver {

/// The options with which a developer tries the display role out.
struct LaunchOptions {
    /// Streams are shown in an ordinary window.
    bool windowed = false;
    std::optional<PanelOverride> panelOverride{};
    /// Such a launch moves and installs nothing.
    bool oneOff = false;

    static LaunchOptions read(const Arguments& arguments) {
        return {
            .windowed = arguments.has("--windowed"),
            .panelOverride = PanelOverride::parse(arguments.value("--panel").value_or("")),
            .oneOff = arguments.has("--windowed") || arguments.has("--panel"),
        };
    }
};

} // namespace lumivar::receiver
