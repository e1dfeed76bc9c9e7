#pragma once

#include <string_view>

// The computer role's log. Any thread.
namespace lumivar::sender {

/// Whether statistics and diagnostics go to the log file. Off at first.
bool logStats();
void setLogStats(bool on);

/// An event worth keeping: always in the system log, and in the log file while `logStats` is on.
void senderLog(std::string_view text);

/// A diagnostic: in the log file only, and only while `logStats` is on.
void logDetail(std::string_view text);

} // namespace lumivar::sender
