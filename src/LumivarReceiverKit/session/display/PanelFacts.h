#pragma once

#include "Platform/displays/Displays.h"

#include <optional>

/// What a panel can do, read from its modes. Main queue.
namespace lumivar::receiver::PanelFacts {

/// The panel's own pixels, whatever mode it is in. Empty for a display that is not there.
Size panelPixels(const platform::Displays& displays, platform::DisplayID display);

/// The mode that shows those pixels one to one; nothing when the panel does so already, or cannot.
std::optional<platform::DisplayMode> nativeMode(const platform::Displays& displays, platform::DisplayID display);

} // namespace lumivar::receiver::PanelFacts
