#pragma once

#include "LumivarCore/services/launch/Arguments.h"
#include "LumivarSenderKit/session/SessionEnvironment.h"
#include "Platform/defaults/Defaults.h"

#include <optional>
#include <string>

namespace lumivar::sender {

/// What the command line, and the stored switches behind it, ask of this run.
struct LaunchOptions {
    /// A scripted run. It goes beside the user's own copy, and leaves the agent, the lock and updates alone.
    bool oneOff = false;
    bool logStats = false;
    bool tilesOnly = true;
    SessionSwitches switches;
    /// When present it replaces the stored choice, also with the automatic one.
    std::optional<std::optional<LinkKind>> link;
    std::optional<platform::Path> pairCodeFile;
    /// Part of the name of the receiver to connect to, or to test, as soon as it is found; "*" is any.
    std::optional<std::string> connect;
    std::optional<std::string> test;

    static LaunchOptions read(const Arguments& arguments, const platform::Defaults& defaults);
};

} // namespace lumivar::sender
