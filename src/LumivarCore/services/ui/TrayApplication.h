#pragma once

#include "Platform/desktop/DesktopSession.h"

#include <optional>
#include <string>
#include <vector>

namespace lumivar {

/// The Qt platform that shows our windows on the session's desktop: Qt's own Wayland platform on GNOME's Wayland, X11
/// everywhere else that a role runs.
std::string qtPlatform(const platform::DesktopSession& desktop);

/// One line for the log and the terminal when Qt's plugin for `qtPlatform` is in none of `folders` (each a folder of
/// platform plugins), naming the package that brings it; absent when it is there. Without it Qt aborts as it starts.
std::optional<std::string> missingQtPlatform(const platform::DesktopSession& desktop,
                                             const std::vector<std::string>& folders);
/// The same over the folders where Qt looks for its platform plugins. Safe before the toolkit starts.
std::optional<std::string> missingQtPlatform(const platform::DesktopSession& desktop);

/// Starts the toolkit for an app that lives in the tray: closing its last window does not end it, and it asks no
/// session manager to start it at the next login. Main thread, before any window or `MainQueue` is made. The
/// application lasts as long as the process; a later call only renames it.
void startTrayApplication(const std::string& name, const platform::DesktopSession& desktop);

} // namespace lumivar
