#pragma once

#include <string>

namespace lumivar {

/// Starts the toolkit for an app that lives in the tray: closing its last window does not end it. Main thread, once,
/// before any window or `MainQueue` is made. The application lasts as long as the process.
void startTrayApplication(const std::string& name);

} // namespace lumivar
