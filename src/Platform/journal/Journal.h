#pragma once

#include <string>
#include <string_view>

namespace lumivar::platform {

/// Writes one line to the system log, where `journalctl -t SUBSYSTEM` finds it. Control characters are escaped. Without
/// a journal the line is dropped. Any thread.
void systemLog(const std::string& subsystem, const std::string& category, std::string_view line);

} // namespace lumivar::platform
