#pragma once

#include "LumivarCore/wire/RawValue.h"

#include <string>

namespace lumivar::sender {

/// Whose shape the picture takes while mirroring; the other side shows it with bars.
enum class MirrorFit {
    mac,  ///< This computer's main display is streamed as it is.
    iMac, ///< The desktop takes the receiver's shape and resolution.
};

constexpr auto rawTexts(MirrorFit) {
    return std::array{"mac", "imac"};
}

/// The name of the computer whose shape it is.
std::string title(MirrorFit fit, std::string_view mac, std::string_view receiver);

/// Explains both choices with the names of the two computers.
std::string mirrorFitHelp(std::string_view mac, std::string_view receiver);

} // namespace lumivar::sender
