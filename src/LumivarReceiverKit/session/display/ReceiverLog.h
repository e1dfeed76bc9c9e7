#pragma once

#include <string_view>

namespace lumivar::receiver {

// Both escape control characters, so a peer's text may go in as it is. Any thread.

/// One line of the role's log file.
void receiverLog(std::string_view text);
/// One line of the system log.
void sessionLog(std::string_view text);
/// One line of both: the camera's and microphone's recorders tell of themselves in each.
void recorderLog(std::string_view text);

} // namespace lumivar::receiver
