#pragma once

#include "LumivarCore/wire/RawValue.h"
#include "Platform/machine/Machine.h"

namespace lumivar {

/// The computer, which adds a display and streams it, or the display, which shows the stream.
enum class AppRole { sender, receiver };

constexpr auto rawTexts(AppRole) {
    return std::array{"sender", "receiver"};
}

namespace AppRoles {

/// Where the launcher finds the role in the user defaults.
constexpr const char* key = "role";

constexpr platform::SystemVersion senderMinimum{14, 2, 0};

constexpr bool senderRuns(platform::SystemVersion system = platform::SystemVersion::current()) {
    return system >= senderMinimum;
}

} // namespace AppRoles
} // namespace lumivar
