#pragma once

#include "Platform/desktop/DesktopSession.h"

#include <string>

namespace lumivar {

/// The Qt platform that shows our windows on the session's desktop: Qt's own Wayland platform on GNOME's Wayland, X11
/// everywhere else that a role runs.
std::string qtPlatform(const platform::DesktopSession& desktop);

/// Starts the toolkit for an app that lives in the tray: closing its last window does not end it. Main thread,
/// before any window or `MainQueue` is made. The application lasts as long as the process; a later call only renames
/// it.
void startTrayApplication(const std::string& name, const platform::DesktopSession& desktop);

} // namespace lumivar
