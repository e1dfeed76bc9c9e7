#include "LumivarCore/services/install/AppRelaunch.h"

#include "LumivarCore/services/launch/KeepAliveAgent.h"
#include "Platform/bundle/Bundle.h"
#include "Platform/posix/Process.h"

#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <system_error>

namespace lumivar::AppRelaunch {
namespace {

/// A process that has ended keeps its id until its parent asks after it, but has no executable any more.
constexpr const char* awaitEnd = R"(while [ -e "/proc/$1/exe" ]; do sleep 0.2; done; shift; )";

/// A scope of its own takes the new copy out of the agent's control group, where systemd would take it for a left-over.
constexpr const char* openInOwnScope =
    R"(systemd-run --user --scope --quiet true && exec systemd-run --user --scope --quiet -- "$@"; exec "$@")";

/// The app's program and its options, for either script. Throws when there is no program to start.
std::vector<std::string> commandOf(const platform::Path& app, const std::vector<std::string>& options) {
    const platform::Path executable = platform::Bundle(app).executable().value_or("");
    if (access(executable.c_str(), X_OK) != 0) throw std::system_error(errno, std::generic_category(), app.string());
    std::vector<std::string> command = options;
    command.insert(command.begin(), executable);
    return command;
}

/// Only a process that the agent started is in the agent's control group.
const char* opener() {
    return std::getenv(KeepAliveAgent::labelVariable) ? openInOwnScope : R"(exec "$@")";
}

} // namespace

void openWhenThisEnds(const platform::Path& app, const std::vector<std::string>& options) {
    runWhenThisEnds(opener(), commandOf(app, options));
}

void openNow(const platform::Path& app) {
    platform::Command shell{{"/bin/sh", "-c", opener(), "sh"}, {{KeepAliveAgent::labelVariable, std::nullopt}}};
    std::ranges::move(commandOf(app, {}), std::back_inserter(shell.arguments));
    platform::startDetached(shell);
}

void runWhenThisEnds(const std::string& script, const std::vector<std::string>& parameters) {
    platform::Command shell{{"/bin/sh", "-c", awaitEnd + script, "sh", std::to_string(getpid())},
                            {{KeepAliveAgent::labelVariable, std::nullopt}}};
    shell.arguments.insert(shell.arguments.end(), parameters.begin(), parameters.end());
    platform::startDetached(shell);
}

} // namespace lumivar::AppRelaunch
