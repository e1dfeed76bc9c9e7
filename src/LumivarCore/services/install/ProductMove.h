#pragma once

#include "LumivarCore/services/AppRole.h"
#include "LumivarCore/services/install/Installation.h"
#include "LumivarCore/services/launch/KeepAliveAgent.h"

namespace lumivar::ProductMove {

/// Takes over, once, what the product left behind under its earlier identifier: its settings and its opening at login.
/// Answers the lines to log.
std::vector<std::string> atLaunch(AppRole role, const KeepAliveAgent& agent, bool oneOff,
                                  const Installation& installation);

} // namespace lumivar::ProductMove
