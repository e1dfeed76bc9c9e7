#pragma once

#include <string>
#include <string_view>

namespace lumivar {

/// Writes one line to standard error, which each role points at its log file. Control characters are escaped, so
/// whatever a peer put into the text cannot forge a second line. Any thread.
void logLine(std::string_view line);

/// The text with control characters and line separators written as escapes, such as `\n` and `\x1b`.
std::string printable(std::string_view text);

} // namespace lumivar
