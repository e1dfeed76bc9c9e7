#pragma once

#include "LumivarCore/services/launch/Arguments.h"
#include "LumivarCore/services/launch/KeepAliveAgent.h"

namespace lumivar {

/// Carries out `--self-test` or `--install-agent`, which both roles answer alike, without a display or a bus. Answers
/// the status to exit with, or nothing when the launch goes on.
std::optional<int> runOneOffMode(const Arguments& arguments, const KeepAliveAgent& agent);

/// Stops the process unless it is called on the main thread, where a role must start.
void requireMainThread();

/// Ends the process with its output written. Static destructors do not run, because other queues still do.
[[noreturn]] void endProcess(int status);

} // namespace lumivar
