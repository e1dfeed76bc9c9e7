#pragma once

#include "LumivarCore/wire/PixelSize.h"
#include "Platform/displays/Displays.h"

#include <optional>
#include <string>
#include <vector>

namespace lumivar::receiver {

/// One display of this computer, as a place for the stream.
struct ReceiverDisplay {
    platform::DisplayID id = 0;
    /// The same for one monitor across restarts, which `id` is not.
    std::string key{};
    std::string name{};
    /// The panel's own.
    PixelSize pixels{};
    bool builtIn = false;
    bool main = false;

    /// Main queue.
    static std::vector<ReceiverDisplay> connected(const platform::Displays& displays);

    bool operator==(const ReceiverDisplay&) const = default;
};

namespace DisplayChoice {

/// The saved display while it is attached; otherwise the built-in panel, the main display, or the first.
std::optional<ReceiverDisplay> pick(const std::vector<ReceiverDisplay>& displays,
                                    const std::optional<std::string>& saved);

} // namespace DisplayChoice

} // namespace lumivar::receiver
