#pragma once

#include "Platform/defaults/Defaults.h"

#include <string>

namespace lumivar {

/// The identity by which peers know this computer again: the one stored under the key, or else a new random UUID,
/// which is stored there at once.
std::string storedDeviceID(platform::Defaults& defaults, const std::string& key = "deviceID");

} // namespace lumivar
