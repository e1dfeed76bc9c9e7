#pragma once

#include <string>

namespace lumivar {

/// Starts the toolkit for an app that lives in the tray: closing its last window does not end it. Main thread,
/// before any window or `MainQueue` is made. The application lasts as long as the process; a later call only renames
/// it.
void startTrayApplication(const std::string& name);

} // namespace lumivar
