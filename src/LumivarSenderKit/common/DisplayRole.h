#pragma once

#include "LumivarCore/wire/RawValue.h"

#include <string>

namespace lumivar::sender {

/// What the receiver's panel is to this computer: a display of its own, or a copy of the main display.
enum class DisplayRole { extend, mirror };

constexpr auto rawTexts(DisplayRole) {
    return std::array{"extend", "mirror"};
}

std::string title(DisplayRole role);

/// Explains both roles with the names of the two computers.
std::string displayRoleHelp(std::string_view mac, std::string_view receiver);

} // namespace lumivar::sender
