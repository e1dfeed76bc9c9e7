#pragma once

#include "LumivarCore/services/AppRole.h"
#include "LumivarCore/services/install/Installation.h"

/// The choice between the two roles, as the settings of both show it.
namespace lumivar::AppRoles {

std::string title(AppRole role);
std::string sectionTitle();
std::string explanation();

/// Stores the role and has the app opened again once this process has ended. Throws `std::runtime_error`; a role that
/// was stored stays stored.
void switchTo(AppRole role, const Installation& installation);

/// Asks, and switches. When this answers true the app must quit.
[[nodiscard]] bool offerSwitch(AppRole role, const Installation& installation);

} // namespace lumivar::AppRoles
