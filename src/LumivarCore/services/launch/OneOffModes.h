#pragma once

#include "LumivarCore/services/launch/Arguments.h"
#include "LumivarCore/services/launch/KeepAliveAgent.h"

namespace lumivar {

/// Carries out `--self-test` or `--install-agent`, which both roles answer alike, without a display or a bus. Answers
/// the status to exit with, or nothing when the launch goes on.
std::optional<int> runOneOffMode(const Arguments& arguments, const KeepAliveAgent& agent);

/// What `--install-agent` does: answers why the agent does not start this executable now, or nothing when it does,
/// whether it was written now or before.
std::optional<std::string>
installAgent(const KeepAliveAgent& agent, const std::optional<platform::Path>& executable,
             const std::function<bool(const platform::Path&)>& stable = AppLocation::isStable);

/// Stops the process unless it is called on the main thread, where a role must start.
void requireMainThread();

/// Ends the process with its output written. Static destructors do not run, because other queues still do.
[[noreturn]] void endProcess(int status);

} // namespace lumivar
