#pragma once

#include "LumivarCore/wire/Welcome.h"
#include "Platform/displays/Displays.h"
#include "Platform/video/DecoderSupport.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumivar::receiver {

/// A panel to report in place of the real one, as `--panel 5120x2880@2` asks.
struct PanelOverride {
    PixelSize pixels;
    std::optional<std::int64_t> scale{};

    static std::optional<PanelOverride> parse(std::string_view text);

    bool operator==(const PanelOverride&) const = default;
};

/// What this computer tells a sender about itself. Main queue.
struct HardwareInfo {
    const platform::Displays& displays;
    std::vector<std::string> gpuNames{};
    platform::DecoderSupport decoders{};
    std::optional<PanelOverride> panelOverride{};

    /// All of the welcome that does not belong to one session. With `switching` the panel is described as it will be
    /// once the stream has put it into its native mode.
    Welcome welcome(std::string name, platform::DisplayID display, bool switching) const;
};

} // namespace lumivar::receiver
