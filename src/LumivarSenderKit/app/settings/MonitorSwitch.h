#pragma once

#include "LumivarCore/wire/RawValue.h"
#include "Platform/defaults/Defaults.h"

namespace lumivar::sender {

/// What makes a receiver behave like a monitor with a keyboard, a microphone and a camera. Each is stored under its
/// own text.
enum class MonitorSwitch { tilesOnly, forwardInput, forwardMicrophone, forwardCamera };

constexpr auto rawTexts(MonitorSwitch) {
    return std::array{"tilesOnly", "forwardInput", "forwardMicrophone", "forwardCamera"};
}

/// Only a stored false turns a switch off.
inline bool isOn(MonitorSwitch which, const platform::Defaults& defaults) {
    return defaults.flag(std::string(rawValue(which))).value_or(true);
}

} // namespace lumivar::sender
