#pragma once

#include <map>
#include <string>

namespace lumivar::platform {

/// The keys and values of a DNS-SD text record. A value from the network is arbitrary bytes.
using TextRecord = std::map<std::string, std::string>;

} // namespace lumivar::platform
